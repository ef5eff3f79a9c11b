// Cli: tsurane-cli, the window's job without a window: the same job
// (app/Job.h) as the window's OK, with the command line's policy (refusals,
// --force) and its own places to read from and write to.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace cli {

// Runs the command line args (without the program name). Paths are UTF-16.
// Messages go to out (help) and err (one line per problem). Each FILE is
// handled as a run on it alone would be. Returns the exit status: 0 done, 1 a
// file could not be read or written or was refused, 2 a bad command line;
// with several FILEs the worst of theirs.
int Run(const std::vector<std::u16string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
