// tsurane-cli as a process on a hostile system: calls that misbehave (through
// the LD_PRELOAD shim misbehave_shim.cpp), a file-size limit, signals that come
// twice, links that another user planted, two runs on one file. Every case
// ends with an exit status that tells the truth, the reason on stderr, and no
// temporary file left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/testutil.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testutil::ReadBytes;
using testutil::WriteBytes;

// An exchange file from the host with two texts to align and enough circles
// that its answer is some kilobytes long.
std::string ExchangeFile() {
  std::string s = "hq\r\nhp1 100 200\r\nch 1 2 3 0 \"abc\r\nch 4 5 3 0 \"def\r\n";
  for (int i = 0; i < 400; ++i) s += "ci " + std::to_string(i) + " 0.5 12.75\r\n";
  return s;
}

// The save's temporary files ("~tsr" ...) in folder.
std::vector<std::string> Leftovers(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with("~tsr")) found.push_back(name);
  }
  return found;
}

// How a run ended.
struct TEnd {
  bool signaled = false;
  int code = -1;  // the exit status, or the signal that ended it
  std::string err;
};

// One tsurane-cli process: its environment is this one's and extra, stderr
// goes to a file, a file-size limit when fileSizeLimit > 0.
class TCli {
 public:
  TCli(const std::vector<std::string>& args, const std::vector<std::string>& extra, const fs::path& errFile,
       rlim_t fileSizeLimit = 0)
      : errFile_(errFile) {
    std::vector<std::string> argv = {JW_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    // An instrumented CLI accepts a preloaded library beside its runtime.
    env.emplace_back("ASAN_OPTIONS=verify_asan_link_order=0");
    env.insert(env.end(), extra.begin(), extra.end());
    pid_ = ::fork();
    if (pid_ != 0) return;
    const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) ::_exit(126);
    if (fileSizeLimit > 0) {
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> a, e;
    for (std::string& s : argv) a.push_back(s.data());
    for (std::string& s : env) e.push_back(s.data());
    a.push_back(nullptr);
    e.push_back(nullptr);
    ::execve(a[0], a.data(), e.data());
    ::_exit(127);
  }
  ~TCli() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  TCli(const TCli&) = delete;
  TCli& operator=(const TCli&) = delete;

  void Signal(int sig) const { ::kill(pid_, sig); }

  // Waits at most limit for the end; a run still going then is killed and
  // reported as ended by SIGKILL.
  TEnd Wait(std::chrono::seconds limit = std::chrono::seconds(20)) {
    TEnd end;
    int status = 0;
    const auto deadline = Clock::now() + limit;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reaped_ = true;
    end.signaled = WIFSIGNALED(status);
    end.code = end.signaled ? WTERMSIG(status) : WEXITSTATUS(status);
    end.err = ReadBytes(errFile_);
    return end;
  }

 private:
  fs::path errFile_;
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// Waits until the shim's notes hold line; false after 10 s.
bool AwaitNote(const fs::path& notes, const std::string& line) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    // Appended, not "\n" + ...: GCC 12's -Wrestrict misreads that operator+ on a temporary.
    std::string text = "\n", wanted = "\n";
    text += ReadBytes(notes);
    wanted += line;
    wanted += '\n';
    if (text.find(wanted) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

class HostileSystem : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(tmp_);
    WriteBytes(file_, ExchangeFile());
  }
  // The CLI's environment: its own temporary folder, to look for leftovers.
  std::vector<std::string> Env(std::vector<std::string> extra) const {
    extra.push_back("TMPDIR=" + tmp_.string());
    return extra;
  }
  void ExpectNothingLeft() const {
    EXPECT_EQ(std::vector<std::string>{}, Leftovers(dir_.path()));
    EXPECT_EQ(std::vector<std::string>{}, Leftovers(tmp_));
  }

  testutil::TempDir dir_;
  const fs::path tmp_ = dir_.FilePath("tmp");
  const fs::path file_ = dir_.FilePath("JWC_TEMP.TXT");
  const fs::path err_ = dir_.FilePath("err.txt");
};

// A write that takes nothing (a device, a FUSE file system) and a file-size
// limit: each a write error with its reason, FILE as it was.
TEST_F(HostileSystem, WritesThatCannotAdvanceFailTheSave) {
  struct TRow {
    const char* name;
    std::vector<std::string> env;
    rlim_t fileSizeLimit;
    std::string reason;
  };
  const TRow rows[] = {
      {"write returns 0", {"LD_PRELOAD=" JW_SHIM, "TSR_SHIM_WRITE_ZERO=1"}, 0, "No space left on device"},
      {"ulimit -f", {}, 2048, "File too large"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    TCli cli({"--horizontal", file_.string()}, Env(r.env), err_, r.fileSizeLimit);
    const TEnd end = cli.Wait();
    EXPECT_FALSE(end.signaled) << "ended by signal " << end.code;
    EXPECT_EQ(1, end.code);
    EXPECT_EQ("tsurane-cli: " + file_.string() + ": cannot be written: " + r.reason + "\n", end.err);
    EXPECT_EQ(ExchangeFile(), ReadBytes(file_));
    ExpectNothingLeft();
  }
}

// Two interrupts in quick succession, the second while the handler of the
// first is removing the temporary files (the shim holds each removal for
// 300 ms): the files still go, and the first signal ends the run.
TEST_F(HostileSystem, SecondInterruptWaitsForTheCleanup) {
  struct TRow {
    int first, second;
  };
  for (const TRow r : {TRow{SIGTERM, SIGTERM}, TRow{SIGINT, SIGTERM}, TRow{SIGHUP, SIGINT}}) {
    SCOPED_TRACE(std::string(strsignal(r.first)) + ", then " + strsignal(r.second));
    const fs::path notes = dir_.FilePath("notes");
    fs::remove(notes);
    TCli cli({"--horizontal", file_.string()},
             Env({"LD_PRELOAD=" JW_SHIM, "TSR_SHIM_NOTES=" + notes.string(), "TSR_SHIM_FSYNC_WAIT_MS=20000",
                  "TSR_SHIM_UNLINK_WAIT_MS=300"}),
             err_);
    ASSERT_TRUE(AwaitNote(notes, "fsync"));  // the temporary file is written and being flushed
    cli.Signal(r.first);
    ASSERT_TRUE(AwaitNote(notes, "unlink"));  // the handler is at work
    cli.Signal(r.second);
    const TEnd end = cli.Wait();
    EXPECT_TRUE(end.signaled);
    EXPECT_EQ(r.first, end.code);
    EXPECT_EQ(ExchangeFile(), ReadBytes(file_));
    ExpectNothingLeft();
  }
}

// Two runs on one file in place, started together, 20 times: one answers
// FILE, the other waits for it and then refuses the answer as no file from
// the host; the exit statuses say which, and FILE holds the answer of the
// one that says 0.
TEST_F(HostileSystem, TwoRunsOnOneFileLoseNoAnswer) {
  std::string answer[2];
  for (int choice : {0, 1}) {
    WriteBytes(file_, ExchangeFile());
    TCli alone({choice == 0 ? "--horizontal" : "--vertical", file_.string()}, Env({}), err_);
    ASSERT_EQ(0, alone.Wait().code);
    answer[choice] = ReadBytes(file_);
  }
  ASSERT_NE(answer[0], answer[1]);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    WriteBytes(file_, ExchangeFile());
    TCli horizontal({"--horizontal", file_.string()}, Env({}), dir_.FilePath("err0.txt"));
    TCli vertical({"--vertical", file_.string()}, Env({}), dir_.FilePath("err1.txt"));
    const TEnd ends[2] = {horizontal.Wait(), vertical.Wait()};
    ASSERT_FALSE(ends[0].signaled || ends[1].signaled);
    ASSERT_EQ(1, ends[0].code + ends[1].code) << ends[0].err << ends[1].err;
    const int winner = ends[0].code == 0 ? 0 : 1;
    EXPECT_EQ(answer[winner], ReadBytes(file_));
    EXPECT_EQ("", ends[winner].err);
    const std::string& refusal = ends[1 - winner].err;
    EXPECT_TRUE(refusal.starts_with("tsurane-cli: " + file_.string() + ": ")) << refusal;
    EXPECT_TRUE(refusal.ends_with(" (--force goes ahead)\n")) << refusal;
    ExpectNothingLeft();
  }
}

}  // namespace
