// tsurane-cli run in the test's process, with what it printed.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tools/cli/Cli.h"

namespace testutil {

// How a run of the command line ended: its exit status and its two streams.
struct TCliResult {
  int status;
  std::string out, err;
};

// Runs the command line with args (the program's name not included).
inline TCliResult RunCli(const std::vector<std::u16string>& args) {
  std::ostringstream out, err;
  const int status = cli::Run(args, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace testutil
