// tsurane-cli as a program: standard streams, runs at the same time on one
// destination, interrupts, and file names as the system passes them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/helpers/process.h"
#include "tests/testutil.h"

namespace {

namespace fs = std::filesystem;
using testutil::FixtureBytes;
using testutil::Names;
using testutil::ReadBytes;
using testutil::WriteBytes;

struct TRun {
  int status;
  std::string out, err;
};

// Runs the program to its end; its streams go through files in logs.
TRun RunCli(const std::vector<std::string>& args, const fs::path& logs, const fs::path& in = {}) {
  std::vector<std::string> argv = {JW_CLI};
  argv.insert(argv.end(), args.begin(), args.end());
  testutil::TChild child;
  if (!child.Start(argv, in, logs / "out", logs / "err")) return {-2, "", "cannot start"};
  const int status = child.Wait();
  return {status, ReadBytes(logs / "out"), ReadBytes(logs / "err")};
}

struct TCliProcess : testing::Test {
  void SetUp() override {
    fs::create_directory(dir.FilePath("logs"));
    fs::create_directory(dir.FilePath("work"));
    WriteBytes(Work("in.txt"), FixtureBytes("app_mixed.txt"));
    for (int choice : {0, 1}) {
      WriteBytes(Work("copy.txt"), FixtureBytes("app_mixed.txt"));
      const TRun r = RunCli({choice == 0 ? "--horizontal" : "--vertical", Work("copy.txt").string()}, Logs());
      ASSERT_EQ(0, r.status) << r.err;
      results[choice] = ReadBytes(Work("copy.txt"));
      fs::remove(Work("copy.txt"));
    }
    ASSERT_NE(results[0], results[1]);
  }
  fs::path Work(const std::string& name) const { return dir.FilePath("work") / name; }
  fs::path Logs() const { return dir.FilePath("logs"); }

  testutil::TempDir dir;
  std::string results[2];
};

// "-" as FILE reads standard input and writes standard output; "--out -"
// writes standard output. Nothing is left in the temporary folder.
TEST_F(TCliProcess, StandardStreams) {
  const TRun a = RunCli({"--horizontal", "-"}, Logs(), Work("in.txt"));
  EXPECT_EQ(0, a.status) << a.err;
  EXPECT_TRUE(a.out == results[0]);
  const TRun b = RunCli({"--vertical", "--out", "-", Work("in.txt").string()}, Logs());
  EXPECT_EQ(0, b.status) << b.err;
  EXPECT_TRUE(b.out == results[1]);
  EXPECT_EQ(FixtureBytes("app_mixed.txt"), ReadBytes(Work("in.txt")));
  const TRun c = RunCli({"--vertical", "--out", Work("out.txt").string(), "-"}, Logs(), Work("in.txt"));
  EXPECT_EQ(0, c.status) << c.err;
  EXPECT_TRUE(ReadBytes(Work("out.txt")) == results[1]);
  // Nothing on standard input: refused, nothing written.
  WriteBytes(Work("empty.txt"), "");
  const TRun d = RunCli({"--vertical", "-"}, Logs(), Work("empty.txt"));
  EXPECT_EQ(1, d.status);
  EXPECT_EQ("", d.out);
  EXPECT_EQ(0u, d.err.find("tsurane-cli: standard input: not an exchange file from the host"));
  EXPECT_EQ((std::set<std::string>{"empty.txt", "in.txt", "out.txt"}), Names(dir.FilePath("work")));
}

// Two runs at once on one destination, many times: each exits 0, and the
// destination is always one whole result, never the other's under a 0.
TEST_F(TCliProcess, RunsAtTheSameTimeOnOneDestination) {
  WriteBytes(Work("in2.txt"), FixtureBytes("app_mixed.txt"));
  const std::string out = Work("out.txt").string();
  int sawH = 0, sawV = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    fs::remove(out);
    testutil::TChild h, v;
    ASSERT_TRUE(h.Start({JW_CLI, "--horizontal", "--out", out, Work("in.txt").string()}, {}, Logs() / "h.out",
                        Logs() / "h.err"));
    ASSERT_TRUE(v.Start({JW_CLI, "--vertical", "--out", out, Work("in2.txt").string()}, {}, Logs() / "v.out",
                        Logs() / "v.err"));
    EXPECT_EQ(0, h.Wait()) << ReadBytes(Logs() / "h.err");
    EXPECT_EQ(0, v.Wait()) << ReadBytes(Logs() / "v.err");
    const std::string now = ReadBytes(out);
    EXPECT_TRUE(now == results[0] || now == results[1]) << now.size() << " bytes";
    sawH += now == results[0];
    sawV += now == results[1];
    EXPECT_EQ((std::set<std::string>{"in.txt", "in2.txt", "out.txt"}), Names(dir.FilePath("work")));
  }
  std::cout << "[ rounds   ] horizontal last " << sawH << ", vertical last " << sawV << "\n";
}

#ifndef _WIN32
// An interrupt at any moment of a run: the file is old or new, and no
// staging or temporary file stays, neither beside it nor in TMPDIR.
TEST_F(TCliProcess, InterruptsLeaveNoTemporaryFiles) {
  // Large enough that a run takes a while: many circles, a few texts.
  std::string big = "hq\r\nhp1 100 200\r\n";
  for (int i = 0; i < 150000; ++i) {
    big += "ci " + std::to_string(i) + ".25 -" + std::to_string(i) + ".5 12.75\r\n";
    if (i % 1000 == 0) big += "ch " + std::to_string(i) + " 5 10 0 \"t\r\n";
  }
  const fs::path file = Work("JWC_TEMP.TXT");
  WriteBytes(file, big);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(0, RunCli({"--horizontal", file.string()}, Logs()).status);
  const auto total = std::chrono::steady_clock::now() - t0;
  const std::string newBytes = ReadBytes(file);
  fs::create_directory(dir.FilePath("tmp"));
  ::setenv("TMPDIR", dir.FilePath("tmp").c_str(), 1);
  std::mt19937 rng(12345);
  int killed = 0;
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  for (int k = 0; k < 24; ++k) {
    SCOPED_TRACE(k);
    WriteBytes(file, big);
    const bool viaStdin = k % 4 == 3;
    testutil::TChild child;
    const fs::path in = viaStdin ? Work("stdin.txt") : fs::path();
    if (viaStdin) WriteBytes(in, big);
    const std::vector<std::string> argv =
        viaStdin ? std::vector<std::string>{JW_CLI, "--horizontal", "--out", file.string(), "-"}
                 : std::vector<std::string>{JW_CLI, "--horizontal", file.string()};
    ASSERT_TRUE(child.Start(argv, in, Logs() / "out", Logs() / "err"));
    std::this_thread::sleep_for(total * (std::uniform_real_distribution<double>(0.05, 1.1)(rng)));
    child.Signal(signals[k % 3]);
    const int status = child.Wait();
    killed += status == -1;
    EXPECT_TRUE(status == -1 || status == 0) << status;
    const std::string now = ReadBytes(file);
    EXPECT_TRUE(now == big || now == newBytes);
    if (status == 0) {
      EXPECT_TRUE(now == newBytes);
    }
    std::set<std::string> expected = {"JWC_TEMP.TXT", "in.txt"};
    if (viaStdin) expected.insert("stdin.txt");
    EXPECT_EQ(expected, Names(dir.FilePath("work")));
    EXPECT_EQ(std::set<std::string>{}, Names(dir.FilePath("tmp")));
    if (viaStdin) fs::remove(in);
  }
  ::unsetenv("TMPDIR");
  std::cout << "[ signals  ] 24 runs of " << std::chrono::duration_cast<std::chrono::milliseconds>(total).count()
            << " ms: " << killed << " ended by the signal\n";
  EXPECT_GT(killed, 0);
}

// One run in place makes one temporary file beside FILE and puts it in
// place with one rename, syncing the file once and its folder once (seen
// through strace, when it is installed and may trace here).
TEST_F(TCliProcess, OneRunSavesOnce) {
  const fs::path strace = "/usr/bin/strace";
  if (!fs::exists(strace)) GTEST_SKIP() << "no strace";
  const fs::path trace = Logs() / "trace";
  testutil::TChild probe;
  ASSERT_TRUE(probe.Start({strace.string(), "-o", trace.string(), "/bin/true"}, {}, Logs() / "out", Logs() / "err"));
  if (probe.Wait() != 0) GTEST_SKIP() << "strace cannot trace here: " << ReadBytes(Logs() / "err");
  const fs::path file = Work("JWC_TEMP.TXT");
  WriteBytes(file, FixtureBytes("app_mixed.txt"));
  // The leak checker of a sanitizer build cannot run under a tracer.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asanBefore = asan != nullptr ? asan : "";
  ::setenv("ASAN_OPTIONS", (asanBefore.empty() ? "detect_leaks=0" : asanBefore + ":detect_leaks=0").c_str(), 1);
  testutil::TChild child;
  ASSERT_TRUE(child.Start({strace.string(), "-f", "-y", "-o", trace.string(), "-e",
                           "trace=openat,creat,rename,renameat,renameat2,fsync,fdatasync,syncfs,sync", JW_CLI,
                           "--horizontal", file.string()},
                          {}, Logs() / "out", Logs() / "err"));
  const int status = child.Wait();
  if (asan != nullptr) {
    ::setenv("ASAN_OPTIONS", asanBefore.c_str(), 1);
  } else {
    ::unsetenv("ASAN_OPTIONS");
  }
  ASSERT_EQ(0, status) << ReadBytes(Logs() / "err");
  EXPECT_TRUE(ReadBytes(file) == results[0]);
  const std::string folder = Work("").parent_path().string();
  int created = 0, renamed = 0, fileSyncs = 0, folderSyncs = 0, otherSyncs = 0;
  std::string lines = ReadBytes(trace), line;
  for (size_t at = 0, end = 0; at < lines.size(); at = end + 1) {
    end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    line = lines.substr(at, end - at);
    if (line.find("openat(") != std::string::npos && line.find("O_CREAT") != std::string::npos &&
        line.find(folder) != std::string::npos)
      ++created;
    if (line.find("rename") != std::string::npos && line.find("= 0") != std::string::npos) ++renamed;
    if (line.find("sync(") == std::string::npos) continue;
    if (line.find(".tmp>") != std::string::npos) {
      ++fileSyncs;
    } else if (line.find("<" + folder + ">") != std::string::npos) {
      ++folderSyncs;
    } else {
      ++otherSyncs;
    }
  }
  SCOPED_TRACE(lines);
  EXPECT_EQ(1, created);
  EXPECT_EQ(1, renamed);
  EXPECT_EQ(1, fileSyncs);
  EXPECT_EQ(1, folderSyncs);
  EXPECT_EQ(0, otherSyncs);
}

// The listing is checked as the answer is: standard output that cannot take
// it is a failure (exit 1, one line), for every form and over several FILEs.
TEST_F(TCliProcess, AListingThatCannotBeWrittenFails) {
  WriteBytes(Work("in2.txt"), FixtureBytes("app_mixed.txt"));
  const std::vector<std::vector<std::string>> forms = {
      {"--dry-run"}, {"--dry-run", "--format", "tsv"}, {"--dry-run", Work("in2.txt").string()}};
  for (const auto& form : forms) {
    SCOPED_TRACE(form.size());
    std::vector<std::string> argv = {JW_CLI, "--horizontal", Work("in.txt").string()};
    argv.insert(argv.end(), form.begin(), form.end());
    testutil::TChild child;
    ASSERT_TRUE(child.Start(argv, {}, "/dev/full", Logs() / "err"));
    EXPECT_EQ(1, child.Wait());
    EXPECT_EQ("tsurane-cli: standard output: cannot be written: No space left on device\n", ReadBytes(Logs() / "err"));
    EXPECT_EQ(FixtureBytes("app_mixed.txt"), ReadBytes(Work("in.txt")));
  }
}

// A file name that is not UTF-8 reaches the file, and the message shows
// its bytes.
TEST_F(TCliProcess, FileNamesThatAreNotUtf8) {
  const std::string name = Work("in\xff\xfe.txt").string();
  WriteBytes(name, FixtureBytes("app_mixed.txt"));
  const TRun r = RunCli({"--vertical", name}, Logs());
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_TRUE(ReadBytes(name) == results[1]);
  const TRun missing = RunCli({"--vertical", name + "\xff"}, Logs());
  EXPECT_EQ(1, missing.status);
  EXPECT_EQ("tsurane-cli: " + name + "\xff: cannot be read: No such file or directory\n", missing.err);
}
#endif

}  // namespace
