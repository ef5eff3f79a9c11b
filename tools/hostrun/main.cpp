// tsurane-hostrun: runs a tool's BAT as the host runs it and says what the
// host would do with the answer (HostRun.h has the steps).
#include <tsurane/platform/Platform.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "HostRun.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace fs = std::filesystem;

namespace {

// Goes to stdout for --help, and to stderr with status 2 when ParseArgs refuses the command line.
// The exit statuses at its end are the ones main returns, so the two have to change together.
constexpr const char* kUsage =
    "usage: tsurane-hostrun [options] BAT [FILE] [X,Y ...]\n"
    "\n"
    "Runs a tool's BAT as the host runs it: checks the BAT's directives, lays FILE\n"
    "beside the tool as JWC_TEMP.TXT (with an hpN record for each point X,Y given\n"
    "where the BAT asks for point N), runs the BAT's program in that folder, and\n"
    "says what the host would then do with the file the tool left.\n"
    "\n"
    "The program is the one the BAT's run line names, found beside the BAT. A\n"
    "program NAME.exe runs under Wine (wine cmd /c BAT, as the host's cmd runs it)\n"
    "unless a native NAME lies beside it; on Windows the BAT runs under cmd.\n"
    "\n"
    "  --check         check the BAT only\n"
    "  --no-file       lay no JWC_TEMP.TXT (the host's file missing)\n"
    "  --tool PATH     run PATH in place of the program the BAT names\n"
    "  --wine CMD      the Wine to run a .exe with (default: wine)\n"
    "  --dir DIR       lay the files in DIR (emptied first) and keep them there\n"
    "  --keep          keep the temporary folder and say where it is\n"
    "  --expect FILE   the answer must be exactly FILE's bytes\n"
    "  --tool-exit N   the tool must exit with status N\n"
    "  --tool-says T   what the tool prints must hold the text T\n"
    "  --not-executed  the host must not execute the transform (exit status 0 then)\n"
    "\n"
    "Exit status: 0 the host would replace the selection (\"hd\"), 3 it would not\n"
    "execute the transform, 1 the BAT is wrong, the run failed or an expectation\n"
    "did not hold, 2 a bad command line.\n";

// The prefix sets these messages apart from the tool's own output, which main prints behind a "  |
// ".
void Say(const std::string& s) { std::printf("tsurane-hostrun: %s\n", s.c_str()); }

// Binary mode keeps CR LF pairs as they are on disk, which the BAT check and the byte comparison
// of --expect depend on. An empty file is a success with empty bytes; a file that cannot be opened
// gives false and leaves out untouched.
bool ReadAll(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// There is no separate test for a failed open: writing to such a stream does nothing, and the
// state returned at the end reports it.
bool WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

#ifndef _WIN32
// One word for sh, whatever it holds.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  // A single quote cannot stand inside single quotes, so each one closes the word, adds an escaped
  // quote and opens the word again: it's becomes 'it'\''s'.
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
#endif

#ifdef _WIN32
// Runs command (cmd /c BAT, in the current folder) as the host starts it, with
// what it prints on one pipe; its exit status, or -1 (failure set) when it
// could not be started. Straight through CreateProcessW rather than _popen,
// whose failures say nothing of why.
int RunCaptured(std::wstring command, std::string& printed, std::string& failure) {
  // Handles have to be inheritable for the child to write to the pipe; this makes both ends so,
  // and the read end is taken out again below.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    failure = "no pipe (error " + std::to_string(GetLastError()) + ")";
    return -1;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = writeEnd;
  si.hStdError = writeEnd;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line it is given, hence the by-value string and its
  // mutable data().
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  // Read at once, because the CloseHandle calls that follow could replace the error code.
  const DWORD startError = GetLastError();
  // The child has its own copy of the write end. While this one stayed open, ReadFile would never
  // see the end of the pipe and the loop below would hang.
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    failure = "cmd could not be started (error " + std::to_string(startError) + ")";
    return -1;
  }
  // The pipe is drained before the process is waited for. The other way round, a tool that prints
  // more than the pipe holds would block on its write while this side waits for it to exit.
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(readEnd, buf, sizeof buf, &n, nullptr) && n > 0) printed.append(buf, n);
  CloseHandle(readEnd);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  const BOOL known = GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  if (!known) {
    failure = "its exit status is unknown (error " + std::to_string(GetLastError()) + ")";
    return -1;
  }
  return static_cast<int>(code);
}
#else
// Takes the raw status of pclose. A normal exit with 3 gives 3; a failed pclose or a process ended
// by a signal gives -1.
int ExitStatusOf(int rc) { return rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1; }
#endif

fs::path NewFolder() {
  std::random_device rd;
  for (int i = 0; i < 100; ++i) {
    const fs::path p = fs::temp_directory_path() / ("tsurane-hostrun-" + std::to_string(rd()));
    std::error_code ec;
    // create_directory is false for a folder that already exists, so a name in use leads to
    // another try and the folder returned is new. After 100 failures the empty path tells main
    // there is none.
    if (fs::create_directory(p, ec)) return p;
  }
  return {};
}

struct TOptions {
  fs::path bat, file, tool, dir, expect;
  std::string wine = "wine";
  std::vector<hostrun::TPoint> points;
  bool check = false, noFile = false, keep = false;
  // Tells --tool-exit 0 from no --tool-exit, since toolExit is 0 in both cases.
  bool toolExitGiven = false;
  bool notExecuted = false;
  std::string says;
  int toolExit = 0;
};

// Options may stand anywhere, so the plain arguments are only gathered in the loop and given their
// meaning after it, when --no-file and --check are known.
bool ParseArgs(int argc, char** argv, TOptions& o) {
  std::vector<std::string> plain;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i past the value, so the loop does not take it for an argument of its own.
    const auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--check") {
      o.check = true;
    } else if (a == "--no-file") {
      o.noFile = true;
    } else if (a == "--keep") {
      o.keep = true;
    } else if (a == "--tool" && value(v)) {
      o.tool = v;
    } else if (a == "--wine" && value(v)) {
      o.wine = v;
    } else if (a == "--dir" && value(v)) {
      o.dir = v;
    } else if (a == "--expect" && value(v)) {
      o.expect = v;
    } else if (a == "--not-executed") {
      o.notExecuted = true;
    } else if (a == "--tool-says" && value(v)) {
      o.says = v;
    } else if (a == "--tool-exit" && value(v)) {
      o.toolExitGiven = true;
      o.toolExit = std::atoi(v.c_str());
    } else if (a.starts_with("--")) {
      // A known option at the end of the line lands here too, as value() fails and its branch is
      // passed over. A point like -5,3 has a single dash and counts as plain.
      std::fprintf(stderr, "tsurane-hostrun: unknown option or missing value: %s\n", a.c_str());
      return false;
    } else {
      plain.push_back(a);
    }
  }
  if (plain.empty()) return false;
  o.bat = plain[0];
  // Index of the first point: 1 straight after the BAT, or 2 when a FILE stands between them.
  size_t k = 1;
  if (!o.noFile && !o.check) {
    if (plain.size() < 2) return false;
    o.file = plain[1];
    k = 2;
  }
  for (; k < plain.size(); ++k) {
    const size_t comma = plain[k].find(',');
    if (comma == std::string::npos) {
      std::fprintf(stderr, "tsurane-hostrun: a point is X,Y: %s\n", plain[k].c_str());
      return false;
    }
    // Split at the first comma and kept as text: 10,20 gives x "10" and y "20". Whether they are
    // numbers is left to LayFile.
    o.points.push_back({plain[k].substr(0, comma), plain[k].substr(comma + 1)});
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions o;
  // Only as the sole argument; beside others, --help is refused as an unknown option.
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!ParseArgs(argc, argv, o)) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  // 1. The BAT.
  std::string batBytes;
  if (!ReadAll(o.bat, batBytes)) {
    Say(o.bat.string() + ": cannot be read");
    return 1;
  }
  const hostrun::TBatCheck c = hostrun::CheckBat(batBytes);
  const std::string batName = o.bat.filename().string();
  for (const std::string& e : c.errors) Say(batName + ": " + e);
  for (const std::string& n : c.notes) Say(batName + ": note: " + n);
  std::string points = c.points.empty() ? "no points" : std::to_string(c.points.size()) + " point(s)";
  Say(batName + ": memo \"" + c.memo + "\", range mode " + (c.mode.empty() ? "none" : "#" + c.mode) + ", " + points +
      ", runs " + (c.program.empty() ? "nothing" : c.program));
  for (size_t i = 0; i < c.points.size() && !o.check; ++i) {
    const bool given = i < o.points.size();
    Say("point " + std::to_string(i + 1) + " (\"" + c.points[i] +
        "\"): " + (given ? o.points[i].x + ", " + o.points[i].y : "not given"));
  }
  // Errors in the BAT do not stop the run. They are remembered here, and the exit status becomes 1
  // at the end whatever the answer is.
  bool wrong = !c.errors.empty();
  if (o.check) return wrong ? 1 : 0;
  if (o.points.size() < c.points.size()) {
    Say(batName + ": the BAT asks for " + std::to_string(c.points.size()) + " point(s), " +
        std::to_string(o.points.size()) + " given: pass X,Y for each after FILE");
    wrong = true;
  } else if (o.points.size() > c.points.size()) {
    Say("note: " + std::to_string(o.points.size() - c.points.size()) + " point(s) more than the BAT asks for");
  }
  if (c.program.empty()) return 1;

  // 2. The folder, as the host leaves it before the run.
  const fs::path batDir = o.bat.has_parent_path() ? o.bat.parent_path() : fs::path(".");
  fs::path program = o.tool.empty() ? batDir / c.program : o.tool;
  bool wine = false;
#ifndef _WIN32
  // For tool.exe a plain file named tool beside it is preferred, and Wine is the fallback. A
  // program given with --tool skips this and is started directly.
  if (o.tool.empty() && program.extension() == ".exe") {
    fs::path native = program;
    native.replace_extension();
    if (fs::is_regular_file(native)) {
      program = native;
    } else {
      wine = true;
    }
  }
#endif
  if (!fs::is_regular_file(program)) {
    Say(program.string() + ": no such program beside the BAT");
    return 1;
  }
  std::error_code ec;
  fs::path dir = o.dir;
  if (dir.empty()) {
    dir = NewFolder();
  } else {
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
  }
  if (dir.empty() || !fs::is_directory(dir)) {
    Say("no folder to lay the files in");
    return 1;
  }
  // The command changes into this folder first, and the Wine path puts a drive before it, so a
  // relative path would not do for either.
  dir = fs::absolute(dir);
  fs::copy_file(o.bat, dir / batName, fs::copy_options::overwrite_existing, ec);
  fs::copy_file(program, dir / program.filename(), fs::copy_options::overwrite_existing, ec);
  if (ec) {
    Say("cannot copy the BAT and the program into " + dir.string() + ": " + ec.message());
    return 1;
  }
  std::string laid;
  if (!o.noFile) {
    std::string file;
    if (!ReadAll(o.file, file)) {
      Say(o.file.string() + ": cannot be read");
      return 1;
    }
    std::string reason;
    // WriteAll gives no reason, so an empty one means that the write failed, not LayFile.
    if (!hostrun::LayFile(file, o.points, laid, reason) || !WriteAll(dir / "JWC_TEMP.TXT", laid)) {
      Say(reason.empty() ? "cannot write JWC_TEMP.TXT" : reason);
      return 1;
    }
  }

  // 3. The run.
#ifdef _WIN32
  fs::current_path(dir, ec);
#else
  std::string command;
  if (wine) {
    // Wine maps drive Z: to the root by default, so /tmp/a/t.bat becomes Z:\tmp\a\t.bat.
    std::string winPath = "Z:" + (dir / batName).string();
    for (char& ch : winPath)
      if (ch == '/') ch = '\\';
    command = "cd " + Quoted(dir.string()) + " && " + o.wine + " cmd /c " + Quoted(winPath);
  } else {
    // A native program is started without the BAT, so the arguments of its run line are passed
    // here, each quoted as one word.
    command = "cd " + Quoted(dir.string()) + " && ./" + Quoted(program.filename().string());
    for (const std::string& a : c.args) command += " " + Quoted(a);
  }
#endif
  // What the tool prints is shown, and kept for --tool-says.
  std::fflush(stdout);
  std::string printed;
  int status = -1;
  std::string failure;
#ifdef _WIN32
  status = RunCaptured(L"cmd.exe /c \"" + o.bat.filename().wstring() + L"\"", printed, failure);
#else
  // popen catches stdout only; the redirection adds stderr, so --tool-says searches both.
  if (FILE* run = popen((command + " 2>&1").c_str(), "r")) {
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, run)) > 0) printed.append(buf, n);
    status = ExitStatusOf(pclose(run));
  } else {
    failure = "the shell could not be started";
  }
#endif
  // The last line needs no line feed. With "a\r\nb" the first pass prints a and moves to 3, the
  // second prints b and moves to 5, past the size of 4.
  for (size_t at = 0; at < printed.size();) {
    size_t end = printed.find('\n', at);
    if (end == std::string::npos) end = printed.size();
    std::string line = printed.substr(at, end - at);
    if (line.ends_with('\r')) line.pop_back();
    std::printf("  | %s\n", line.c_str());
    at = end + 1;
  }
  Say(std::string("ran ") + program.filename().string() + (wine ? " under Wine" : "") + " in " + dir.string() +
      ": exit status " + std::to_string(status) + (failure.empty() ? "" : ": " + failure));

  // 4. What the host makes of it.
  const fs::path answerPath = dir / "JWC_TEMP.TXT";
  std::string answer;
  const bool exists = fs::exists(answerPath);
  const bool readable = exists && ReadAll(answerPath, answer);
  const hostrun::TVerdict v = hostrun::Judge(laid, exists, readable, answer);
  Say(v.summary);
  for (const std::string& line : v.lines) std::printf("  %s\n", line.c_str());

  // Without --tool-exit the tool's status is only shown and does not affect the result.
  if (o.toolExitGiven && status != o.toolExit) {
    Say("the tool exited with " + std::to_string(status) + ", not " + std::to_string(o.toolExit));
    wrong = true;
  }
  if (!o.says.empty() && printed.find(o.says) == std::string::npos) {
    Say("the tool did not say \"" + o.says + "\"");
    wrong = true;
  }
  if (o.notExecuted && v.executed) {
    Say("the host would execute the transform, where it must not");
    wrong = true;
  }
  if (!o.expect.empty()) {
    std::string want;
    if (!ReadAll(o.expect, want)) {
      Say(o.expect.string() + ": cannot be read");
      wrong = true;
    } else if (want != answer) {
      Say("the answer differs from " + o.expect.string());
      wrong = true;
    } else {
      Say("the answer is exactly " + o.expect.filename().string());
    }
  }
  if (o.keep && o.dir.empty()) Say("the files stay in " + dir.string());
  if (!o.keep && o.dir.empty()) {
#ifdef _WIN32
    // Windows does not remove a folder that is a process's current one, so it is left first.
    fs::current_path(fs::temp_directory_path(), ec);
#endif
    fs::remove_all(dir, ec);
  }
  // A failed expectation outranks the verdict. With --not-executed, reaching the next line means
  // that the host refused as wanted, hence 0 and not 3.
  if (wrong) return 1;
  if (o.notExecuted) return 0;
  return v.executed ? 0 : 3;
}
