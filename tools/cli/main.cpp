// tsurane-cli: program entry. Arguments reach cli::Run as UTF-16.
#include <iostream>
#include <string>
#include <vector>

#include "tools/cli/Cli.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) {
    const std::wstring w(argv[i]);
    args.emplace_back(w.begin(), w.end());
  }
  return cli::Run(args, std::cout, std::cerr);
}
#else
#include <filesystem>

int main(int argc, char** argv) {
  std::vector<std::u16string> args;
  // The command line is UTF-8, as the path type takes narrow names here.
  for (int i = 1; i < argc; ++i) {
    try {
      args.push_back(std::filesystem::path(argv[i]).u16string());
    } catch (const std::exception&) {
      std::cerr << "tsurane-cli: argument " << i << " is not UTF-8\n";
      return 2;
    }
  }
  return cli::Run(args, std::cout, std::cerr);
}
#endif
