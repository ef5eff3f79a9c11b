// The tool's job on real files: what each step is told, what the policy
// stops, and where each kind of target leaves a failed save.
#include "app/Job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "app/MoveTexts.h"
#include "tests/app/small_files.h"
#include "tests/testutil.h"

namespace {

using testutil::FixtureBytes;
using testutil::ReadBytes;
using testutil::WriteBytes;

TJobSteps Steps(std::vector<std::string>& log, int32_t choice = 0) {
  TJobSteps steps;
  steps.move = [&log, choice](TJGdata& g) {
    log.push_back("move");
    return MoveTexts(g, choice);
  };
  steps.progress = [&log](TJobSteps::TStage s) {
    log.push_back(s == TJobSteps::TStage::kMoving ? "moving" : "saving");
  };
  return steps;
}

// Every step in order; the bytes of a save to memory are those of the file.
TEST(Job, StepsInOrderAndTheSameBytesInMemoryAsInTheFile) {
  testutil::TempDir dir;
  WriteBytes(dir.FilePath("in.txt"), FixtureBytes("app_mixed.txt"));
  std::vector<std::string> log;
  TJGdata g;
  const TJobResult file = RunJob(g, TJobSource{dir.File("in.txt")}, Steps(log),
                                 TJobTarget{TJobTarget::TKind::kHostFile, dir.File("out.txt")});
  EXPECT_TRUE(file.went);
  EXPECT_TRUE(file.saved);
  EXPECT_EQ((std::vector<std::string>{"moving", "move", "saving"}), log);
  const std::string input = FixtureBytes("app_mixed.txt");
  std::string bytes;
  TJGdata h;
  const TJobResult memory =
      RunJob(h, TJobSource{u"", &input}, Steps(log), TJobTarget{TJobTarget::TKind::kBytes, u"", &bytes});
  EXPECT_TRUE(memory.saved);
  EXPECT_EQ(0u, bytes.find("hd\r\n"));
  EXPECT_TRUE(ReadBytes(dir.FilePath("out.txt")) == bytes);
}

// The policy says no (by default: a read that is not complete): nothing
// moves, nothing is emitted, the target stays as it was.
TEST(Job, WhatThePolicyStopsWritesNothing) {
  struct TRow {
    const char* how;
    std::string input;
    bool usePolicy;
  };
  const TRow rows[] = {
      {"default policy, NUL-ended", std::string("hq\r\nhp1 1 2\r\n\0ci 0 0 1\r\n", 24), false},
      {"a policy that refuses", FixtureBytes("app_mixed.txt"), true},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.how);
    testutil::TempDir dir;
    WriteBytes(dir.FilePath("in.txt"), r.input);
    std::vector<std::string> log;
    TJobSteps steps = Steps(log);
    if (r.usePolicy) steps.policy = [](const TJGdata&, const TJwwReadResult& read) { return !read.complete(); };
    TJGdata g;
    const TJobResult res =
        RunJob(g, TJobSource{dir.File("in.txt")}, steps, TJobTarget{TJobTarget::TKind::kHostFile, dir.File("in.txt")});
    EXPECT_FALSE(res.went);
    EXPECT_FALSE(res.saved);
    EXPECT_EQ(std::vector<std::string>{}, log);
    EXPECT_EQ(0, g.t_MemN);
    EXPECT_TRUE(r.input == ReadBytes(dir.FilePath("in.txt")));
  }
}

// Memory running out in a step ends the job before the save.
TEST(Job, OutOfMemoryInAStepLeavesTheTarget) {
  testutil::TempDir dir;
  WriteBytes(dir.FilePath("in.txt"), FixtureBytes("app_mixed.txt"));
  TJobSteps steps;
  steps.move = [](TJGdata&) -> int32_t { throw std::bad_alloc(); };
  TJGdata g;
  const TJobResult res =
      RunJob(g, TJobSource{dir.File("in.txt")}, steps, TJobTarget{TJobTarget::TKind::kHostFile, dir.File("in.txt")});
  EXPECT_TRUE(res.went);
  EXPECT_TRUE(res.outOfMemory);
  EXPECT_FALSE(res.saved);
  EXPECT_EQ(FixtureBytes("app_mixed.txt"), ReadBytes(dir.FilePath("in.txt")));
}

#ifndef _WIN32
// A failed save: the host's file is deleted (the host then never reads a
// stale answer); a file of the command line's stays as it was.
TEST(Job, AFailedSaveDeletesOnlyTheHostsFile) {
  struct TRow {
    bool kept;
    TJobTarget::TKind kind;
  };
  for (const TRow& r : {TRow{false, TJobTarget::TKind::kHostFile}, TRow{true, TJobTarget::TKind::kFile}}) {
    SCOPED_TRACE(r.kept ? "file" : "host file");
    testutil::TempDir dir;
    WriteBytes(dir.FilePath("in.txt"), FixtureBytes("app_mixed.txt"));
    WriteBytes(dir.FilePath("out.txt"), "old");
    std::vector<std::string> log;
    TJGdata g;
    ReadExchange(g, TJobSource{dir.File("in.txt")});
    TJobResult res;
    ASSERT_TRUE(testutil::WithSmallFiles([&] {
      res = FinishJob(g, Steps(log), TJobTarget{r.kind, dir.File("out.txt")});
    }));
    EXPECT_FALSE(res.saved);
    EXPECT_EQ(TJwwSaveStatus::Unwritable, res.save.status);
    EXPECT_EQ(u"File too large", res.save.systemMessage);
    EXPECT_EQ(r.kept, std::filesystem::exists(dir.FilePath("out.txt")));
    if (r.kept) {
      EXPECT_EQ("old", ReadBytes(dir.FilePath("out.txt")));
    }
    EXPECT_EQ((std::set<std::string>{"in.txt", r.kept ? "out.txt" : "in.txt"}), testutil::Names(dir.path()));
  }
}
#endif

}  // namespace
