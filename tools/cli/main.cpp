// tsurane-cli: program entry. Arguments reach cli::Run as UTF-16.
#include <iostream>
#include <string>
#include <vector>

#include "tools/cli/Cli.h"
#include "tsurane/platform/Platform.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <sstream>

namespace {

// Messages are UTF-8 inside; a console shows them as UTF-16, a redirected
// stream gets the ANSI code page, as other Windows tools write.
void Emit(DWORD which, FILE* stream, const std::string& utf8) {
  if (utf8.empty()) return;
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  HANDLE h = GetStdHandle(which);
  DWORD mode = 0, written = 0;
  if (h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode)) {
    WriteConsoleW(h, w.data(), static_cast<DWORD>(w.size()), &written, nullptr);
    return;
  }
  const int m = WideCharToMultiByte(CP_ACP, 0, w.data(), n, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(m), '\0');
  WideCharToMultiByte(CP_ACP, 0, w.data(), n, ansi.data(), m, nullptr, nullptr);
  std::fwrite(ansi.data(), 1, ansi.size(), stream);
  std::fflush(stream);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) {
    const std::wstring w(argv[i]);
    args.emplace_back(w.begin(), w.end());
  }
  platform::RemoveTemporaryFilesOnInterrupt();
  std::ostringstream out, err;
  const int status = cli::Run(args, out, err);
  Emit(STD_OUTPUT_HANDLE, stdout, out.str());
  Emit(STD_ERROR_HANDLE, stderr, err.str());
  return status;
}
#else
#include <csignal>

int main(int argc, char** argv) {
  // File names are bytes here: one that is not UTF-8 still names its file.
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.push_back(platform::PathFromBytes(argv[i]));
  platform::RemoveTemporaryFilesOnInterrupt();
  // A closed pipe on standard output is a write error to report, not a
  // death that would leave the temporary files.
  std::signal(SIGPIPE, SIG_IGN);
  return cli::Run(args, std::cout, std::cerr);
}
#endif
