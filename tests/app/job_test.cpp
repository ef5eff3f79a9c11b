// The tool's job on real files: what Prepare tells, what cannot be
// committed, and where each kind of target leaves a failed save.
#include "app/Job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "tests/app/small_files.h"
#include "tests/testutil.h"

namespace {

using testutil::FixtureBytes;
using testutil::ReadBytes;
using testutil::WriteBytes;

TJobProgress Progress(std::vector<std::string>& log) {
  return [&log](TJobStage s) { log.push_back(s == TJobStage::kMoving ? "moving" : "saving"); };
}

// Every step in order; the bytes of a save to memory are those of the file.
TEST(Job, StepsInOrderAndTheSameBytesInMemoryAsInTheFile) {
  testutil::TempDir dir;
  WriteBytes(dir.FilePath("in.txt"), FixtureBytes("app_mixed.txt"));
  std::vector<std::string> log;
  TPrepared p = Prepare(TJobSource{dir.File("in.txt")}, TJobRequest{});
  const TJobResult file = Commit(p, TJobTarget{TJobTarget::TKind::kHostFile, dir.File("out.txt")}, Progress(log));
  EXPECT_TRUE(file.ran);
  EXPECT_TRUE(file.saved);
  EXPECT_EQ((std::vector<std::string>{"moving", "saving"}), log);
  EXPECT_TRUE(p.plan.moves.empty());  // released once applied
  const std::string input = FixtureBytes("app_mixed.txt");
  std::string bytes;
  TPrepared q = Prepare(TJobSource{u"", &input}, TJobRequest{});
  const TJobResult memory = Commit(q, TJobTarget{TJobTarget::TKind::kBytes, u"", &bytes});
  EXPECT_TRUE(memory.saved);
  EXPECT_EQ(0u, bytes.find("hd\r\n"));
  EXPECT_TRUE(ReadBytes(dir.FilePath("out.txt")) == bytes);
}

// What Prepare tells before anything is written: the read's facts, what
// makes the file look like no host's, the mode's refusal, the plan, what the
// answer leaves out and replaces; Commit then writes what the plan says.
TEST(Job, PrepareTellsWhatCommitWillDo) {
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : std::u16string(u"hq\r\nhp1 1 2\r\nch 5 6 3 0 \"한\r\n"))
    utf16 += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  struct TRow {
    const char* what;
    std::string input;
    TAlignMode mode;
    TJwwEncoding encoding;
    std::vector<TFileRefusal> refusals;
    TAlignRefusal modeRefusal;
    size_t moves;
    int64_t omitted;
    size_t replaced;
  };
  TAlignMode line;
  line.direction = TAlignDirection::Points12;
  const TRow rows[] = {
      {"host file",
       "hq\r\nhp1 1 2\r\nch 5 6 3 0 \"a\r\nch 1 6 3 0 \"b\r\n",
       {},
       TJwwEncoding::Ansi,
       {},
       TAlignRefusal::None,
       1,
       0,
       0},
      {"UTF-16, a character the code page lacks", utf16, {}, TJwwEncoding::Utf16LE, {}, TAlignRefusal::None, 1, 0, 1},
      {"UTF-8",
       "\xEF\xBB\xBFhq\r\nhp1 1 2\r\nch 1 6 3 0 \"\xE6\x97\xA5\r\n",
       {},
       TJwwEncoding::Utf8,
       {},
       TAlignRefusal::None,
       0,
       0,
       0},
      {"answered, no point 1",
       "hd\r\nch 5 6 3 0 \"a\r\n",
       {},
       TJwwEncoding::Ansi,
       {TFileRefusal::kAnswered, TFileRefusal::kNoPoint1},
       TAlignRefusal::None,
       1,
       0,
       0},
      {"not from the host, left out, invalid bytes",
       "hp1 1 2\r\nch 5 6 3 0 \"\r\nch 5 6 3 0 \"\x81\r\n",
       {},
       TJwwEncoding::Ansi,
       {TFileRefusal::kNotFromHost, TFileRefusal::kInvalidBytes},
       TAlignRefusal::None,
       2,
       1,
       1},
      {"ended at NUL",
       std::string("hq\r\nhp1 1 2\r\n\0ci 0 0 1\r\n", 24),
       {},
       TJwwEncoding::Ansi,
       {TFileRefusal::kEndedAtNul},
       TAlignRefusal::None,
       0,
       0,
       0},
      {"line mode without point 2",
       "hq\r\nhp1 1 2\r\nch 5 6 3 0 \"a\r\n",
       line,
       TJwwEncoding::Ansi,
       {},
       TAlignRefusal::NoPoint2,
       0,
       0,
       0},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.what);
    const TPrepared p = Prepare(TJobSource{u"", &r.input}, TJobRequest{0, r.mode, {}, true});
    ASSERT_TRUE(p.read.countsAsRead());
    EXPECT_EQ(r.encoding, p.read.encoding);
    EXPECT_EQ(r.refusals, p.refusals);
    EXPECT_EQ(r.modeRefusal, p.plan.refusal);
    EXPECT_EQ(r.moves, p.plan.moves.size());
    EXPECT_EQ(r.omitted, p.omitted.Entities());
    EXPECT_EQ(r.replaced, p.replaced);
    EXPECT_EQ(r.modeRefusal == TAlignRefusal::None, p.Committable());
    EXPECT_EQ(0, p.store->t_MemN);  // nothing of an answer is left in the store
  }
}

// A prepared value that cannot be committed (a read that does not count, a
// mode that cannot run) writes nothing; the target stays as it was.
TEST(Job, WhatCannotBeCommittedWritesNothing) {
  TAlignMode line;
  line.direction = TAlignDirection::Points12;
  struct TRow {
    const char* how;
    bool missing;
    TAlignMode mode;
  };
  for (const TRow& r : {TRow{"missing file", true, {}}, TRow{"mode refused", false, line}}) {
    SCOPED_TRACE(r.how);
    testutil::TempDir dir;
    if (!r.missing) WriteBytes(dir.FilePath("in.txt"), FixtureBytes("app_mixed.txt"));
    std::vector<std::string> log;
    TPrepared p = Prepare(TJobSource{dir.File("in.txt")}, TJobRequest{0, r.mode, {}});
    EXPECT_FALSE(p.Committable());
    const TJobResult res = Commit(p, TJobTarget{TJobTarget::TKind::kHostFile, dir.File("in.txt")}, Progress(log));
    EXPECT_FALSE(res.ran);
    EXPECT_FALSE(res.saved);
    EXPECT_EQ(std::vector<std::string>{}, log);
    EXPECT_EQ(r.missing, !std::filesystem::exists(dir.FilePath("in.txt")));
    if (!r.missing) {
      EXPECT_EQ(FixtureBytes("app_mixed.txt"), ReadBytes(dir.FilePath("in.txt")));
    }
  }
}

// Memory running out in the emission ends the job before the save.
TEST(Job, OutOfMemoryInTheEmissionLeavesTheTarget) {
  testutil::TempDir dir;
  WriteBytes(dir.FilePath("in.txt"), FixtureBytes("app_mixed.txt"));
  TPrepared p = Prepare(TJobSource{dir.File("in.txt")}, TJobRequest{0, {}, []() -> bool { throw std::bad_alloc(); }});
  const TJobResult res = Commit(p, TJobTarget{TJobTarget::TKind::kHostFile, dir.File("in.txt")});
  EXPECT_TRUE(res.ran);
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
    TPrepared p = Prepare(TJobSource{dir.File("in.txt")}, TJobRequest{});
    TJobResult res;
    ASSERT_TRUE(testutil::WithSmallFiles([&] { res = Commit(p, TJobTarget{r.kind, dir.File("out.txt")}); }));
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

namespace {

// A free-size text "abcd" (4 long, 4 high) at (x, y), with point 1 at the origin.
std::string LinesFile(const std::string& records) {
  return "hq\r\nhk 0\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\ncn0 2 4 0 1\r\ncc0\r\npn1\r\nhp1 0 0\r\n"
         "ch 10 50 4 0 \"abcd\r\n10 49 14 49\r\n" +
         records;
}

TAlignMode WithLines() {
  TAlignMode m;
  m.withLines = true;
  return m;
}

// The plan carries what the modes decide, and Prepare leaves the store as
// read (the lines' check works on a copy); Commit then applies exactly it.
TEST(Job, TheModesPlanIsAppliedAsPreparedAndTheStoreStaysAsRead) {
  struct TRow {
    const char* what;
    std::string input;
    TAlignRefusal refusal;
    size_t lineMoves, losses;
  };
  const TRow rows[] = {
      {"an underline moves with its text", LinesFile(""), TAlignRefusal::None, 1, 0},
      {"a record that would not come back refuses", LinesFile("xy 1 2 3\r\n"), TAlignRefusal::WouldLose, 0, 1},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.what);
    TPrepared p = Prepare(TJobSource{u"", &r.input}, TJobRequest{0, WithLines(), {}});
    EXPECT_EQ(r.refusal, p.plan.refusal);
    EXPECT_EQ(r.lineMoves, p.lines.moves.size());
    EXPECT_EQ(r.losses, p.losses.size());
    EXPECT_EQ(r.losses, p.plan.why.size());
    EXPECT_EQ(r.refusal == TAlignRefusal::None, p.Committable());
    ASSERT_EQ(1u, p.store->Texts().size());
    EXPECT_EQ(10, p.store->Texts()[0].x1);  // as read
    EXPECT_EQ(10, p.store->Lines()[0].x1);
    std::string bytes;
    const TJobResult job = Commit(p, TJobTarget{TJobTarget::TKind::kBytes, u"", &bytes});
    EXPECT_EQ(r.refusal == TAlignRefusal::None, job.saved);
    if (!job.saved) continue;
    TJGdata back;
    ASSERT_TRUE(back.ReadTempBytes(bytes).complete());
    EXPECT_EQ(0, back.Texts()[0].x1);
    EXPECT_EQ(0, back.Lines()[0].x1);
    EXPECT_EQ(4, back.Lines()[0].x2);
  }
}

// The window plans again when its choice changes: the table does not look
// at it, the notes and lines do.
TEST(Job, ReplanFollowsTheChoice) {
  const std::string input = LinesFile("");
  TPrepared p = Prepare(TJobSource{u"", &input}, TJobRequest{0, WithLines(), {}});
  ASSERT_EQ(1u, p.plan.moves.size());
  EXPECT_EQ(0, p.plan.moves[0].toX);
  p.request.choice = 1;
  Replan(p);
  ASSERT_EQ(1u, p.plan.moves.size());
  EXPECT_EQ(0, p.plan.moves[0].toY);
  ASSERT_EQ(1u, p.lines.moves.size());
  EXPECT_EQ(-1, p.lines.moves[0].y1);
}

}  // namespace
