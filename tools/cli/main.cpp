// tsurane-cli: program entry. Arguments reach cli::Run as UTF-16.
#include <iostream>
#include <string>
#include <vector>

#include "tools/cli/Cli.h"
#include "tsurane/platform/Platform.h"

#ifdef _WIN32
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

// Messages are UTF-8 inside; a console shows them as UTF-16, a redirected
// stream gets the ANSI code page, as other Windows tools write. False when
// the stream cannot be written.
bool Emit(DWORD which, FILE* stream, const std::string& utf8) {
  if (utf8.empty()) return true;
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  HANDLE h = GetStdHandle(which);
  DWORD mode = 0, written = 0;
  if (h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode)) {
    return WriteConsoleW(h, w.data(), static_cast<DWORD>(w.size()), &written, nullptr) != 0;
  }
  const int m = WideCharToMultiByte(CP_ACP, 0, w.data(), n, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(m), '\0');
  WideCharToMultiByte(CP_ACP, 0, w.data(), n, ansi.data(), m, nullptr, nullptr);
  return std::fwrite(ansi.data(), 1, ansi.size(), stream) == ansi.size() && std::fflush(stream) == 0;
}

// Standard error, each line emitted when it ends: a message written while
// the run waits (for a lock) is seen while it waits.
class TLineEmitter : public std::stringbuf {
 protected:
  int sync() override {
    const std::string text = str();
    const size_t end = text.rfind('\n');
    if (end != std::string::npos) {
      Emit(STD_ERROR_HANDLE, stderr, text.substr(0, end + 1));
      str(text.substr(end + 1));
    }
    return 0;
  }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) {
    const std::wstring w(argv[i]);
    args.emplace_back(w.begin(), w.end());
  }
  platform::RemoveTemporaryFilesOnInterrupt();
  std::ostringstream out;
  TLineEmitter errLines;
  std::ostream err(&errLines);
  int status = cli::Run(args, out, err);
  errno = 0;
  if (!Emit(STD_OUTPUT_HANDLE, stdout, out.str())) {
    err << "tsurane-cli: standard output: cannot be written" << (errno != 0 ? ": " : "")
        << (errno != 0 ? std::strerror(errno) : "") << "\n";
    status = 1;
  }
  err << std::flush;
  Emit(STD_ERROR_HANDLE, stderr, errLines.str());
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
