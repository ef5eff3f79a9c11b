// Crash safety of the save: a process killed with SIGKILL at any moment
// leaves JWC_TEMP.TXT either exactly as it was or exactly as the complete
// save makes it, never anything in between. A kill may leave the temporary
// file of the save beside it (nothing runs after SIGKILL to remove it); the
// next save uses a name of its own and is not disturbed by it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/testutil.h"
#include "tsurane/platform/Platform.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testutil::Names;
using testutil::ReadBytes;
using testutil::WriteBytes;

// A drawing large enough that its save takes a measurable while: many
// circles and lines, a few texts to align, and indicated point 1.
std::string BigExchangeFile(int records) {
  std::string s = "hq\r\nhk 30\r\nhp1 100 200\r\nlg1\r\nly2\r\nlc3\r\n";
  for (int i = 0; i < records; ++i) {
    const std::string k = std::to_string(i);
    s += "ci " + k + ".25 -" + k + ".5 12.75\r\n";
    s += k + " 0 " + k + ".125 1e-7\r\n";
    // "テキスト" in code page 932, as the host writes it.
    if (i % 1000 == 0) s += "ch " + k + " 5 10 0 \"\x83\x65\x83\x4C\x83\x58\x83\x67 " + k + "\r\n";
  }
  return s;
}

struct TRun {
  bool exited = false;                       // ended by itself (not by the kill)
  int status = -1;                           // its exit status then
  std::chrono::microseconds afterMarker{0};  // from its first line to its end
};

// Starts argv[0] with the arguments after it, its stream `fd` (stdout or
// stderr) into a pipe; returns the process and sets `from` to the pipe's
// reading end, or returns -1.
pid_t Spawn(const std::vector<std::string>& argv, int fd, int& from) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], fd);
    ::close(fds[0]);
    ::close(fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return -1;
  }
  from = fds[0];
  return pid;
}

// Starts program with args; when markerFirst, waits for its first line on
// stdout before the delay. Kills it with SIGKILL after delay (or lets it end
// when delay is negative) and reaps it.
TRun RunAndKill(const std::vector<std::string>& argv, bool markerFirst, std::chrono::microseconds delay) {
  int out = -1;
  const pid_t pid = Spawn(argv, STDOUT_FILENO, out);
  if (pid < 0) return {};
  if (markerFirst) {
    char c = 0;
    while (::read(out, &c, 1) == 1 && c != '\n') {
    }
  }
  const auto marked = Clock::now();
  if (delay.count() >= 0) {
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(out);
  TRun r;
  r.exited = WIFEXITED(status);
  r.status = r.exited ? WEXITSTATUS(status) : -1;
  r.afterMarker = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - marked);
  return r;
}

// Temporary files a kill may leave: the atomic save's and the command line's
// staging file, both "~tsr" with 8 hex digits and ".tmp".
bool IsSaveLeftover(const std::string& name) {
  return name.size() == 16 && name.starts_with("~tsr") && name.ends_with(".tmp");
}

struct TProgram {
  const char* name;
  std::vector<std::string> args;  // the file's path is appended
  bool marker;                    // announces the save on stdout
};

std::vector<TProgram> Programs() {
  std::vector<TProgram> p = {{"read and save", {JW_SAVE_DRIVER}, true}};
#ifdef JW_CLI
  p.push_back({"tsurane-cli --horizontal", {JW_CLI, "--horizontal"}, false});
#endif
  return p;
}

TEST(CrashSafety, KillAtRandomMomentsLeavesOldOrNewFile) {
  testutil::TempDir dir;
  const fs::path file = dir.FilePath("JWC_TEMP.TXT");
  // About half a second per run: 150,000 records natively, fewer where the
  // build is slower (sanitizers), so that the test stays within a minute.
  std::string oldBytes = BigExchangeFile(150000);
  {
    WriteBytes(file, oldBytes);
    const auto t0 = Clock::now();
    RunAndKill({JW_SAVE_DRIVER, file.string()}, false, std::chrono::microseconds(-1));
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (ms > 700) oldBytes = BigExchangeFile(std::max(20000, static_cast<int>(150000 * 500 / ms)));
  }
  // TSURANE_CRASH_SEED repeats the delays of an earlier run.
  const char* seedText = std::getenv("TSURANE_CRASH_SEED");
  const unsigned seed =
      seedText != nullptr ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : std::random_device{}();
  std::cout << "[ seed     ] TSURANE_CRASH_SEED=" << seed << "\n";
  std::mt19937 rng(seed);

  for (const TProgram& prog : Programs()) {
    SCOPED_TRACE(prog.name);
    std::vector<std::string> argv = prog.args;
    argv.push_back(file.string());

    // One complete run: what the new file is, and how long a run and its
    // save take.
    WriteBytes(file, oldBytes);
    const auto t0 = Clock::now();
    TRun full = RunAndKill(argv, false, std::chrono::microseconds(-1));
    const auto total = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0);
    ASSERT_TRUE(full.exited);
    ASSERT_EQ(0, full.status);
    const std::string newBytes = ReadBytes(file);
    ASSERT_NE(oldBytes, newBytes);
    ASSERT_EQ(std::set<std::string>{"JWC_TEMP.TXT"}, Names(dir.path()));
    std::chrono::microseconds save{0};
    if (prog.marker) {
      WriteBytes(file, oldBytes);
      save = RunAndKill(argv, true, std::chrono::microseconds(-1)).afterMarker;
    }

    // As many kills as fit in about 12 s, at least 10 and at most 60: half
    // anywhere in the run, half (where the save is announced) inside the
    // save. The delays grow through the run, each at a random point of its
    // slice.
    const int kills = static_cast<int>(std::clamp(12e6 / (0.7 * static_cast<double>(total.count()) + 2e4), 10.0, 60.0));
    int sawOld = 0, sawNew = 0, ended = 0, leftovers = 0;
    std::uniform_real_distribution<double> jitter(0.0, 1.0);
    for (int k = 0; k < kills; ++k) {
      SCOPED_TRACE(k);
      WriteBytes(file, oldBytes);
      const bool inSave = prog.marker && k % 2 == 1;
      const double span = static_cast<double>((inSave ? save : total).count()) * 1.1;
      const int slice = inSave ? k / 2 : (prog.marker ? k / 2 : k);
      const int slices = prog.marker ? (kills + 1) / 2 : kills;
      const auto delay = std::chrono::microseconds(static_cast<long long>(span * (slice + jitter(rng)) / slices));
      const TRun r = RunAndKill(argv, inSave, delay);

      const std::string now = ReadBytes(file);
      const bool isOld = now == oldBytes, isNew = now == newBytes;
      EXPECT_TRUE(isOld || isNew) << "after a kill at " << delay.count() << " us the file has " << now.size()
                                  << " bytes, neither the old " << oldBytes.size() << " nor the new "
                                  << newBytes.size();
      sawOld += isOld;
      sawNew += isNew;
      if (r.exited) {
        ++ended;
        EXPECT_EQ(0, r.status);
        EXPECT_TRUE(isNew);
      }
      for (const std::string& name : Names(dir.path())) {
        if (name == "JWC_TEMP.TXT") continue;
        EXPECT_TRUE(IsSaveLeftover(name)) << "stray file " << name;
        EXPECT_FALSE(r.exited) << "a complete run left " << name;
        ++leftovers;
        std::error_code ec;
        fs::remove(dir.path() / name, ec);
      }
    }
    std::cout << "[ kills    ] " << prog.name << ": " << kills << " runs of " << total.count() / 1000 << " ms (save "
              << save.count() / 1000 << " ms): old " << sawOld << ", new " << sawNew << " (ended by itself " << ended
              << "), temporary files left " << leftovers << "\n";

    // A temporary file left by a kill does not stop the next save.
    WriteBytes(file, oldBytes);
    WriteBytes(dir.path() / "~tsr00000000.tmp", oldBytes.substr(0, 1000));
    const TRun after = RunAndKill(argv, false, std::chrono::microseconds(-1));
    EXPECT_TRUE(after.exited && after.status == 0);
    EXPECT_TRUE(ReadBytes(file) == newBytes);
    std::error_code ec;
    fs::remove(dir.path() / "~tsr00000000.tmp", ec);
  }
}

// A file of several names (hard links) is written in place, which no write
// order makes atomic: its first bytes go last. A kill right after each step
// of that write, or at a random moment of the save, leaves the host either
// a file it takes as "not executed" (its first line still "hq") or the whole
// answer, never an answer ("hd") over stale records; a kill before the end
// leaves the complete answer beside it, in the one staging file that
// StagingLeftovers names.
TEST(CrashSafety, HardLinkedFileIsOldStateOrWholeAnswerAfterAKill) {
  testutil::TempDir dir;
  const fs::path file = dir.FilePath("JWC_TEMP.TXT"), other = dir.FilePath("linked.txt");
  const std::string oldBytes = BigExchangeFile(30000);
  WriteBytes(file, oldBytes);
  std::error_code ec;
  fs::create_hard_link(file, other, ec);
  if (ec) GTEST_SKIP() << "no hard links here: " << ec.message();
  const TRun full = RunAndKill({JW_SAVE_DRIVER, file.string()}, true, std::chrono::microseconds(-1));
  ASSERT_TRUE(full.exited && full.status == 0);
  const std::string newBytes = ReadBytes(other);
  ASSERT_TRUE(newBytes.starts_with("hd\r\n"));
  enum TSeen { kNotExecuted, kWholeAnswer, kTorn };
  const auto hostSees = [&] {
    const std::string now = ReadBytes(other);
    if (now == newBytes) return kWholeAnswer;
    return now.starts_with("hq\r\n") ? kNotExecuted : kTorn;
  };
  // The staging file left beside the file, which must be the whole answer;
  // removed for the next run.
  const auto checkLeftover = [&](bool complete) {
    const std::vector<std::u16string> left = platform::StagingLeftovers(dir.path().u16string());
    ASSERT_EQ(1u, left.size());
    if (complete) {
      EXPECT_TRUE(ReadBytes(dir.path() / left[0]) == newBytes) << "the staged copy is not the whole answer";
    }
    fs::remove(dir.path() / left[0]);
  };

  struct TStop {
    const char* step;
    TSeen seen;
  };
  for (const TStop& stop :
       {TStop{"body-written", kNotExecuted}, TStop{"body-on-disk", kNotExecuted}, TStop{"committed", kWholeAnswer}}) {
    SCOPED_TRACE(stop.step);
    WriteBytes(file, oldBytes);
    const TRun r = RunAndKill({JW_SAVE_DRIVER, file.string(), stop.step}, false, std::chrono::microseconds(-1));
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(stop.seen, hostSees());
    EXPECT_TRUE(fs::equivalent(file, other));
    checkLeftover(true);
  }

  const TRun timed = RunAndKill({JW_SAVE_DRIVER, file.string()}, true, std::chrono::microseconds(-1));
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> at(0.0, 1.1);
  int seen[3] = {};
  for (int k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    WriteBytes(file, oldBytes);
    const auto delay =
        std::chrono::microseconds(static_cast<long long>(static_cast<double>(timed.afterMarker.count()) * at(rng)));
    const TRun r = RunAndKill({JW_SAVE_DRIVER, file.string()}, true, delay);
    const TSeen s = hostSees();
    ++seen[s];
    EXPECT_NE(kTorn, s);
    if (r.exited) {
      EXPECT_EQ(kWholeAnswer, s);
    } else {
      for (const std::u16string& name : platform::StagingLeftovers(dir.path().u16string()))
        fs::remove(dir.path() / name);
    }
  }
  std::cout << "[ kills    ] in-place save of " << timed.afterMarker.count() / 1000 << " ms: not executed " << seen[0]
            << ", whole answer " << seen[1] << ", torn " << seen[2] << "\n";
}

#ifdef JW_CLI
// The whole program on a failing disk: it reports the failure in one line
// and ends with status 1; it does not crash or hang, and FILE stays as it was.
// Returns the exit status (-1 when killed by a signal) and stderr.
int RunCli(const std::vector<std::string>& argv, std::string& err) {
  int from = -1;
  const pid_t pid = Spawn(argv, STDERR_FILENO, from);
  if (pid < 0) return -2;
  char buf[256];
  ssize_t n;
  while ((n = ::read(from, buf, sizeof buf)) > 0) err.append(buf, static_cast<size_t>(n));
  ::close(from);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FailingDiskProcess, CliReportsAndEndsWithStatusOne) {
  testutil::TempDir dir;
  const fs::path in = dir.FilePath("JWC_TEMP.TXT");
  const std::string input = BigExchangeFile(2000);
  WriteBytes(in, input);
  std::vector<std::string> outs = {(dir.path() / "missing" / "JWC_TEMP.TXT").string()};
  const fs::path full = dir.FilePath("full");
  fs::create_directory(full);
  const bool mounted = ::geteuid() == 0 && ::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") == 0;
  if (mounted) {
    outs.push_back((full / "JWC_TEMP.TXT").string());
  } else {
    std::cout << "[ skipped  ] the full file system: mounting a 64 KB tmpfs needs root\n";
  }
  const char* reasons[] = {"No such file or directory", "No space left on device"};
  for (size_t i = 0; i < outs.size(); ++i) {
    const std::string& out = outs[i];
    SCOPED_TRACE(out);
    std::string err;
    EXPECT_EQ(1, RunCli({JW_CLI, "--vertical", "--out", out, in.string()}, err));
    EXPECT_EQ("tsurane-cli: " + out + ": cannot be written: " + reasons[i] + "\n", err);
    EXPECT_TRUE(ReadBytes(in) == input);
    EXPECT_EQ((std::set<std::string>{"JWC_TEMP.TXT", "full"}), Names(dir.path()));
  }
  if (mounted) {
    EXPECT_EQ(std::set<std::string>{}, Names(full));
    ::umount2(full.c_str(), MNT_DETACH);
  }
}
#endif

}  // namespace
