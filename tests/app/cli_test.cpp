// tsurane-cli: the same result as the window's OK, and clear failures that
// leave the input as it was.
#include "tools/cli/Cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "app/Options.h"
#include "app/Unit1.h"
#include "src/platform/TestHooks.h"
#include "tests/app/cli_run.h"
#include "tests/testutil.h"
#include "tsurane/platform/Platform.h"

namespace {

using testutil::FixtureBytes;
using testutil::Names;
using testutil::ReadBytes;
using testutil::WriteBytes;

using TResult = testutil::TCliResult;
using testutil::RunCli;

// A path as the command line names it in its messages.
std::string Name(const std::filesystem::path& p) { return testutil::Utf8(p.u16string()); }

// What the window writes on OK with that choice, for the fixture.
std::string WindowResult(int32_t choice) {
  testutil::TempDir dir;
  WriteBytes(dir.FilePath("JWC_TEMP.TXT"), FixtureBytes("app_mixed.txt"));
  Application->Reset();
  Application->CreateForm(Form1);
  Form1->Files.ExeName = dir.File("Tsurane.exe");
  Form1->Show();
  Form1->RadioGroup1->SetItemIndex(choice);
  Form1->Button1->Click();
  Application->Reset();
  Form1 = nullptr;
  return ReadBytes(dir.FilePath("JWC_TEMP.TXT"));
}

TEST(Cli, RewritesAsTheWindowDoes) {
  for (int32_t choice : {0, 1}) {
    SCOPED_TRACE(choice);
    testutil::TempDir dir;
    WriteBytes(dir.FilePath("in.txt"), FixtureBytes("app_mixed.txt"));
    const TResult r = RunCli({choice == 0 ? u"--horizontal" : u"--vertical", dir.File("in.txt")});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(WindowResult(choice), ReadBytes(dir.FilePath("in.txt")));
    // Only the file itself: no staging file, no settings file left behind.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.path()), {}));
  }
}

TEST(Cli, OutLeavesTheInputAlone) {
  testutil::TempDir dir;
  WriteBytes(dir.FilePath("in.txt"), FixtureBytes("app_mixed.txt"));
  const TResult r = RunCli({u"--out", dir.File("out.txt"), u"--vertical", dir.File("in.txt")});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(FixtureBytes("app_mixed.txt"), ReadBytes(dir.FilePath("in.txt")));
  EXPECT_EQ(WindowResult(1), ReadBytes(dir.FilePath("out.txt")));
}

TEST(Cli, HelpAndVersion) {
  const TResult r = RunCli({u"--help"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(0u, r.out.find("Usage: tsurane-cli (--horizontal | --vertical) [--force] [--out OUT] FILE...\n"));
  for (const char* said : {"--force", "--version", "--out=OUT", "Exit status: 0 done, 1", "2 a bad command line"})
    EXPECT_NE(std::string::npos, r.out.find(said)) << said;
  EXPECT_EQ("", r.err);
  const TResult v = RunCli({u"--version", u"--horizontal"});
  EXPECT_EQ(0, v.status);
  // As GNU tools say it: the name and version, then the copyright and the licence.
  EXPECT_EQ(0u, v.out.find("tsurane-cli " JW_PROJECT_VERSION "\nCopyright (c) 2026 The Tsurane authors\n"
                           "License: MIT License"))
      << v.out;
}

// The ways of naming the files: --out=FILE, "--" before a FILE that starts
// with "-".
TEST(Cli, OptionForms) {
  testutil::TempDir dir;
  WriteBytes(dir.FilePath("-in.txt"), FixtureBytes("app_mixed.txt"));
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const TResult a = RunCli({u"--out=out.txt", u"--vertical", u"--", u"-in.txt"});
  std::filesystem::current_path(cwd);
  EXPECT_EQ(0, a.status) << a.err;
  EXPECT_EQ(WindowResult(1), ReadBytes(dir.FilePath("out.txt")));
  EXPECT_EQ(FixtureBytes("app_mixed.txt"), ReadBytes(dir.FilePath("-in.txt")));
  const TResult b = RunCli({u"--horizontal", u"--out=", dir.File("-in.txt")});
  EXPECT_EQ(2, b.status);
  EXPECT_EQ("tsurane-cli: --out needs a file name\n", b.err);
}

// Long names shortened to a beginning that names one option alone, as GNU
// getopt_long takes them; a beginning that names several is refused with
// them; a near miss gets the nearest name; -h is --help.
TEST(Cli, ShortenedAndMistypedNames) {
  testutil::TempDir dir;
  WriteBytes(dir.FilePath("in.txt"), FixtureBytes("app_mixed.txt"));
  const std::u16string in = dir.File("in.txt");
  const TResult whole = RunCli({u"--vertical", u"--anchor=centre", u"--out", dir.File("whole.txt"), in});
  ASSERT_EQ(0, whole.status) << whole.err;
  const TResult shortened = RunCli({u"--vert", u"--anch", u"centre", u"--ou=" + dir.File("short.txt"), in});
  EXPECT_EQ(0, shortened.status) << shortened.err;
  EXPECT_EQ(ReadBytes(dir.FilePath("whole.txt")), ReadBytes(dir.FilePath("short.txt")));
  struct TRow {
    std::string err;
    std::vector<std::u16string> args;
  };
  const TRow rows[] = {
      {"tsurane-cli: option '--s' is ambiguous: --spacing or --step\n", {u"--vertical", u"--s=1", in}},
      {"tsurane-cli: option '--ver' is ambiguous: --vertical or --version\n", {u"--ver", in}},
      {"tsurane-cli: unknown option '--horizonal' (see --help); did you mean --horizontal?\n", {u"--horizonal", in}},
      {"tsurane-cli: unknown option '--ancor=end' (see --help); did you mean --anchor?\n",
       {u"--vertical", u"--ancor=end", in}},
      {"tsurane-cli: unknown option '--force=yes' (see --help); did you mean --force?\n",
       {u"--vertical", u"--force=yes", in}},
      {"tsurane-cli: unknown option '-x' (see --help)\n", {u"--vertical", u"-x", in}},
      {"tsurane-cli: --spacing 'odd': give none or even\n", {u"--vertical", u"--spac", u"odd", in}},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.err);
    const TResult res = RunCli(r.args);
    EXPECT_EQ(2, res.status);
    EXPECT_EQ(r.err, res.err);
    EXPECT_EQ(FixtureBytes("app_mixed.txt"), ReadBytes(dir.FilePath("in.txt")));
  }
  const TResult help = RunCli({u"-h"});
  EXPECT_EQ(0, help.status);
  EXPECT_EQ(RunCli({u"--help"}).out, help.out);
}

// --help lists every value an option takes, from the same table the parser
// reads.
TEST(Cli, HelpListsEveryValue) {
  const std::string help = RunCli({u"--help"}).out;
  for (const char* line :
       {"  --anchor start|centre|end|decimal\n", "  --to point|nearest-text\n", "  --spacing none|even\n",
        "  --along axes|p1p2\n", "  --format table|tsv\n", "  --help, -h    show this help\n"}) {
    EXPECT_NE(std::string::npos, help.find(line)) << line;
  }
  for (const TOptionRow& row : OptionRows()) {
    SCOPED_TRACE(row.name);
    EXPECT_NE(std::string::npos, help.find("  " + std::string(row.label.empty() ? row.name : row.label)));
    EXPECT_NE(std::string::npos, help.find(row.help.substr(0, row.help.find('\n'))));
  }
}

// The system's reason, as the test's own C library or Windows words it.
std::string SystemReason(int posixError) {
#ifdef _WIN32
  (void)posixError;
  return "";
#else
  return std::string(": ") + std::strerror(posixError);
#endif
}

// Every problem: one line on stderr, a non-zero status, the input untouched.
TEST(Cli, Problems) {
  testutil::TempDir dir;
  const std::u16string in = dir.File("in.txt");
  std::filesystem::create_directory(dir.FilePath("folder"));
  struct TRow {
    int status;
    std::string err;  // on Windows the system's reason is not compared
    std::vector<std::u16string> args;
  };
  const std::string folder = Name(dir.FilePath("folder"));
  const TRow rows[] = {
      {2, "tsurane-cli: give --horizontal or --vertical (see --help)\n", {}},
      {2, "tsurane-cli: give --horizontal or --vertical (see --help)\n", {in}},
      {2, "tsurane-cli: no FILE given (see --help)\n", {u"--vertical"}},
      {2, "tsurane-cli: unknown option '--diagonal' (see --help)\n", {u"--diagonal", in}},
      {2, "tsurane-cli: choose one of --horizontal and --vertical\n", {u"--horizontal", u"--vertical", in}},
      {2, "tsurane-cli: --out needs a file name\n", {u"--vertical", in, u"--out"}},
      {2,
       "tsurane-cli: --out given twice\n",
       {u"--vertical", u"--out", dir.File("o.txt"), u"--out=" + dir.File("p.txt"), in}},
      {2, "tsurane-cli: --preview needs a file name\n", {u"--vertical", u"--dry-run", in, u"--preview="}},
      {2,
       "tsurane-cli: --preview given twice\n",
       {u"--vertical", u"--dry-run", u"--preview", dir.File("a.svg"), u"--preview=" + dir.File("b.svg"), in}},
      {2, "tsurane-cli: --out takes one FILE only, got 2\n", {u"--vertical", u"--out", dir.File("o.txt"), in, in}},
      {1,
       "tsurane-cli: " + Name(dir.FilePath("none.txt")) + ": cannot be read" + SystemReason(ENOENT) + "\n",
       {u"--vertical", dir.File("none.txt")}},
      {1, "tsurane-cli: " + folder + ": is a directory\n", {u"--vertical", dir.File("folder")}},
      {1, "tsurane-cli: " + folder + ": is a directory\n", {u"--vertical", u"--out", dir.File("folder"), in}},
      {1,
       "tsurane-cli: " + Name(dir.FilePath("nowhere/out.txt")) + ": cannot be written" + SystemReason(ENOENT) + "\n",
       {u"--horizontal", u"--out", dir.File("nowhere/out.txt"), in}},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.err);
    WriteBytes(dir.FilePath("in.txt"), FixtureBytes("app_mixed.txt"));
    const TResult res = RunCli(r.args);
    EXPECT_EQ(r.status, res.status);
#ifdef _WIN32
    EXPECT_EQ(0u, res.err.find(r.err.substr(0, r.err.size() - 1))) << res.err;
    EXPECT_EQ(1, std::count(res.err.begin(), res.err.end(), '\n'));
#else
    EXPECT_EQ(r.err, res.err);
#endif
    EXPECT_EQ("", res.out);
    EXPECT_EQ(FixtureBytes("app_mixed.txt"), ReadBytes(dir.FilePath("in.txt")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.FilePath("folder")));
    EXPECT_EQ((std::set<std::string>{"folder", "in.txt"}), Names(dir.path()));
  }
}

// A message shows what the user gave, the characters of an option's value
// and of a file's name as they are, and escapes whatever could act on the
// terminal.
TEST(Cli, MessagesShowWhatWasGivenAndActOnNoTerminal) {
  testutil::TempDir dir;
  const std::string missing = Name(dir.FilePath("x")) + "\\x1B]52;c;eA==\\x07.txt";
  struct TRow {
    int status;
    std::string err;
    std::vector<std::u16string> args;
  };
  const TRow rows[] = {
      {2,
       "tsurane-cli: --step '1１': give a number greater than 0, or such a number and h (1.5h)\n",
       {u"--vertical", u"--step", u"1１", dir.File("in.txt")}},
      {2,
       "tsurane-cli: --anchor 'start\\x9B2J': give start, centre, end or decimal\n",
       {u"--vertical", u"--anchor=start\u009B2J", dir.File("in.txt")}},
      {2, "tsurane-cli: unknown option '--xyz\\u202E' (see --help)\n", {u"--vertical", u"--xyz\u202E"}},
#ifndef _WIN32
      {1,
       "tsurane-cli: " + missing + ": cannot be read: No such file or directory\n",
       {u"--vertical", dir.File("x\x1B]52;c;eA==\x07.txt")}},
#endif
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.err);
    const TResult res = RunCli(r.args);
    EXPECT_EQ(r.status, res.status);
    EXPECT_EQ(r.err, res.err);
  }
}

// Files that are no host's exchange file are refused, exit 1, FILE as it
// was; --force goes ahead with each of them.
TEST(Cli, RefusesWhatIsNoHostFile) {
  testutil::TempDir dir;
  const std::string fixture = FixtureBytes("app_mixed.txt");
  const std::string nulEnded = fixture + std::string("\0\0ci 0 0 1\r\n", 13);
  // Our own output: it begins with "hd".
  const std::string ours = WindowResult(0);
  // UTF-8 without its signature is read as code page 932 and meets invalid bytes.
  // ("日本、": the last byte of "、" is a lead byte of code page 932 before the line end.)
  const std::string utf8NoSignature = "hq\r\nhp1 1 2\r\nch 0 0 1 0 \"\xE6\x97\xA5\xE6\x9C\xAC\xE3\x80\x81\r\n";
  const std::string notHost = "not a host file\r\nhp1 1 2\r\n";
  const std::string noPoint = "hq\r\nch 10 20 5 0 \"a\r\n";
  const std::string firstLine = "not an exchange file from the host: its first line is not \"hq\"";
  struct TRow {
    const char* name;
    std::string bytes;
    std::vector<std::string> problems;
  };
  const TRow rows[] = {
      {"empty", "", {firstLine, "has no indicated point 1"}},
      {"zeros", std::string(4096, '\0'), {firstLine, "has no indicated point 1", "ends early at a NUL byte"}},
      {"our own output",
       ours,
       {"already processed by this tool: its first line is \"hd\"", "has no indicated point 1"}},
      {"no host file", notHost, {firstLine}},
      {"no indicated point 1", noPoint, {"has no indicated point 1"}},
      {"ended at a NUL byte", nulEnded, {"ends early at a NUL byte"}},
      {"invalid bytes", utf8NoSignature, {"has bytes that are invalid in its encoding"}},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    WriteBytes(dir.FilePath("in.txt"), r.bytes);
    const TResult res = RunCli({u"--horizontal", dir.File("in.txt")});
    std::string expected;
    for (const std::string& p : r.problems)
      expected += "tsurane-cli: " + Name(dir.FilePath("in.txt")) + ": " + p + " (--force goes ahead)\n";
    EXPECT_EQ(1, res.status);
    EXPECT_EQ(expected, res.err);
    EXPECT_TRUE(r.bytes == ReadBytes(dir.FilePath("in.txt")));
    EXPECT_EQ(std::set<std::string>{"in.txt"}, Names(dir.path()));

    const TResult forced = RunCli({u"--horizontal", u"--force", dir.File("in.txt")});
    EXPECT_EQ(0, forced.status) << forced.err;
    // Forced, what the answer leaves out is told: "not a host file" reads as
    // a line whose ends coincide, a byte that did not decode is written as "?".
    std::string told;
    if (r.bytes == notHost)
      told = ": 1 entity of the selection is not written back and the host will remove it: 1 degenerate entity\n";
    if (r.bytes == utf8NoSignature) told = ": 1 character that the file's encoding cannot hold is written as \"?\"\n";
    EXPECT_EQ(told.empty() ? told : "tsurane-cli: " + Name(dir.FilePath("in.txt")) + told, forced.err);
    EXPECT_EQ(0u, ReadBytes(dir.FilePath("in.txt")).find("hd\r\n"));
  }
  // A NUL-ended file forced: what comes before the NUL is aligned and written.
  WriteBytes(dir.FilePath("in.txt"), nulEnded);
  ASSERT_EQ(0, RunCli({u"--vertical", u"--force", dir.File("in.txt")}).status);
  EXPECT_NE(std::string::npos, ReadBytes(dir.FilePath("in.txt")).find("ly0"));
}

// A read-only file is refused as the file's own problems are, naming
// --force; with --force it is replaced and stays read-only. The choice is
// this run's alone: a later run without --force refuses again.
TEST(Cli, ReadOnlyIsRefusedUnlessForced) {
  testutil::TempDir dir;
  const std::filesystem::path in = dir.FilePath("in.txt");
  WriteBytes(in, FixtureBytes("app_mixed.txt"));
  std::filesystem::permissions(in, std::filesystem::perms::owner_read);
  const std::string refused =
      "tsurane-cli: " + Name(in) + ": cannot be written: the file is read-only (--force goes ahead)\n";
  const TResult r = RunCli({u"--horizontal", in.u16string()});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(refused, r.err);
  EXPECT_EQ(FixtureBytes("app_mixed.txt"), ReadBytes(in));
  const TResult forced = RunCli({u"--horizontal", u"--force", in.u16string()});
  EXPECT_EQ(0, forced.status) << forced.err;
  EXPECT_EQ(WindowResult(0), ReadBytes(in));
  EXPECT_EQ(std::filesystem::perms::none,
            std::filesystem::status(in).permissions() & std::filesystem::perms::owner_write);
  WriteBytes(dir.FilePath("other.txt"), FixtureBytes("app_mixed.txt"));
  std::filesystem::permissions(dir.FilePath("other.txt"), std::filesystem::perms::owner_read);
  EXPECT_EQ(1, RunCli({u"--horizontal", dir.File("other.txt")}).status);
  for (const char* name : {"in.txt", "other.txt"})
    std::filesystem::permissions(dir.FilePath(name), std::filesystem::perms::owner_all);
}

// Staging files that killed runs left beside the file are named, with the
// command that deletes them, and never deleted by the run.
TEST(Cli, NamesTheLeftoversOfKilledRuns) {
  testutil::TempDir dir;
  WriteBytes(dir.FilePath("in.txt"), FixtureBytes("app_mixed.txt"));
  std::vector<std::string> left;
  for (int k = 0; k < 2; ++k) {
    std::u16string path;
    ASSERT_TRUE(platform::CreateTemporaryFile(dir.File("in.txt"), path));
    left.push_back(std::filesystem::path(path).filename().string());
  }
  std::sort(left.begin(), left.end());
  const TResult dry = RunCli({u"--horizontal", u"--dry-run", dir.File("in.txt")});
  EXPECT_EQ("", dry.err);  // the dry run stages nothing
  const TResult r = RunCli({u"--horizontal", dir.File("in.txt")});
  EXPECT_EQ(0, r.status);
  const std::string folder = Name(dir.path());
#ifdef _WIN32
  const std::string command = "del \"" + folder + "\\" + left[0] + "\" \"" + folder + "\\" + left[1] + "\"";
#else
  const std::string command = "rm -- " + folder + "/" + left[0] + " " + folder + "/" + left[1];
#endif
  EXPECT_EQ("tsurane-cli: " + folder + ": 2 leftover files from killed runs: " + left[0] + ", " + left[1] +
                "; delete them with " + command + "\n",
            r.err);
  EXPECT_EQ(WindowResult(0), ReadBytes(dir.FilePath("in.txt")));
  EXPECT_EQ((std::set<std::string>{"in.txt", left[0], left[1]}), Names(dir.path()));
}

// A run that has to wait for the file's lock says so once and then goes on;
// a dry run does not wait at all.
TEST(Cli, TellsALongWaitForTheLockAndTheDryRunDoesNotWait) {
  testutil::TempDir dir;
  const std::u16string in = dir.File("in.txt");
  WriteBytes(dir.FilePath("in.txt"), FixtureBytes("app_mixed.txt"));
  TResult dry{}, run{};
  {
    platform::TFileLock holder;
    ASSERT_EQ(platform::TFileLock::TTry::kHeld, holder.TryLock(in));
    std::thread dryRun([&] { dry = RunCli({u"--horizontal", u"--dry-run", in}); });
    dryRun.join();  // done while the lock is held
    std::thread waiting([&] { run = RunCli({u"--horizontal", in}); });
    std::this_thread::sleep_for(std::chrono::milliseconds(platform::kLockWaitNoticeMilliseconds + 500));
    EXPECT_EQ(FixtureBytes("app_mixed.txt"), ReadBytes(dir.FilePath("in.txt")));
    holder.Unlock();
    waiting.join();
  }
  EXPECT_EQ(0, dry.status) << dry.err;
  EXPECT_EQ("", dry.err);
  EXPECT_EQ(0u, dry.out.find("index  text"));
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("tsurane-cli: waiting for another run on " + Name(dir.FilePath("in.txt")) + "\n", run.err);
  EXPECT_EQ(WindowResult(0), ReadBytes(dir.FilePath("in.txt")));
}

// Several FILEs: each as a run on it alone, the exit status the worst.
TEST(Cli, SeveralFiles) {
  testutil::TempDir dir;
  const std::string fixture = FixtureBytes("app_mixed.txt");
  const std::string notHost = "not a host file\r\nhp1 1 2\r\n";
  WriteBytes(dir.FilePath("a.txt"), fixture);
  WriteBytes(dir.FilePath("b.txt"), notHost);
  WriteBytes(dir.FilePath("c.txt"), fixture);
  const TResult r =
      RunCli({u"--vertical", dir.File("a.txt"), dir.File("b.txt"), dir.File("none.txt"), dir.File("c.txt")});
  EXPECT_EQ(1, r.status);
  // One line for each file that failed, in the order given (the system's
  // reason after "cannot be read" is not compared).
  const std::string refused =
      "tsurane-cli: " + Name(dir.FilePath("b.txt")) +
      ": not an exchange file from the host: its first line is not \"hq\" (--force goes ahead)\n";
  EXPECT_EQ(0u, r.err.find(refused)) << r.err;
  EXPECT_EQ(refused.size(), r.err.find("tsurane-cli: " + Name(dir.FilePath("none.txt")) + ": cannot be read")) << r.err;
  EXPECT_EQ(2, std::count(r.err.begin(), r.err.end(), '\n'));
  EXPECT_EQ(WindowResult(1), ReadBytes(dir.FilePath("a.txt")));
  EXPECT_EQ(notHost, ReadBytes(dir.FilePath("b.txt")));
  EXPECT_EQ(WindowResult(1), ReadBytes(dir.FilePath("c.txt")));
  EXPECT_EQ((std::set<std::string>{"a.txt", "b.txt", "c.txt"}), Names(dir.path()));
  WriteBytes(dir.FilePath("a.txt"), fixture);
  WriteBytes(dir.FilePath("c.txt"), fixture);
  const TResult good = RunCli({u"--horizontal", dir.File("a.txt"), dir.File("c.txt")});
  EXPECT_EQ(0, good.status);
  EXPECT_EQ("", good.err);
  EXPECT_EQ(WindowResult(0), ReadBytes(dir.FilePath("a.txt")));
  EXPECT_EQ(WindowResult(0), ReadBytes(dir.FilePath("c.txt")));
}

// The command line has no keyboard: an Escape key held anywhere on the
// desktop does not cut its output short.
TEST(Cli, EscapeKeyDoesNotStopIt) {
  testutil::TempDir dir;
  const std::string expected = WindowResult(0);
  WriteBytes(dir.FilePath("in.txt"), FixtureBytes("app_mixed.txt"));
  platform::SetEscapeKeyProbe([] { return true; });
  const TResult r = RunCli({u"--horizontal", dir.File("in.txt")});
  platform::SetEscapeKeyProbe({});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(expected, ReadBytes(dir.FilePath("in.txt")));
}

// A text whose aligned place would not be finite stays where it was; the
// file is written with every other text aligned (status 0), and stderr says so.
TEST(Cli, ReportsTextsLeftInPlace) {
  testutil::TempDir dir;
  WriteBytes(dir.FilePath("in.txt"),
             "hq\r\nhk 45\r\nch 1.7e308 -1.7e308 5 0 \"far\r\nch 1 2 5 0 \"near\r\nhp1 0 0\r\n");
  const TResult r = RunCli({u"--horizontal", dir.File("in.txt")});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("tsurane-cli: " + Name(dir.FilePath("in.txt")) +
                ": 1 text was left in place: the aligned position would not be finite\n",
            r.err);
  const std::string now = ReadBytes(dir.FilePath("in.txt"));
  EXPECT_EQ(0u, now.find("hd\r\n"));
  EXPECT_EQ(std::string::npos, now.find("INF"));
  EXPECT_EQ(std::string::npos, now.find("NAN"));
}

// What the answer leaves out, the host removes from the drawing, and the
// characters its encoding cannot hold: said on stderr, and no failure.
TEST(Cli, ReportsWhatTheAnswerLeavesOut) {
  testutil::TempDir dir;
  const std::string selection =
      "hq\r\nBL 10 20 \"door\r\n1 1 1 1\r\nci 5 5 0\r\nch 1 2 3 0 \"\r\nch 1 2 0 0 \"v\r\nsl 0 0 0 0\r\nhp1 50 50\r\n";
  WriteBytes(dir.FilePath("in.txt"), selection);
  const TResult r = RunCli({u"--horizontal", dir.File("in.txt")});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("tsurane-cli: " + Name(dir.FilePath("in.txt")) +
                ": 6 entities of the selection are not written back and the host will remove them: 4 degenerate "
                "entities, 1 blank text, 1 block insertion\n",
            r.err);
  EXPECT_EQ(0u, ReadBytes(dir.FilePath("in.txt")).find("hd\r\n"));

  // A UTF-16 file is answered in the ANSI code page, which lacks "한" and
  // "😀" (one character, two code units): each is written as "?".
  const std::u16string text = u"hq\r\nhp1 1 2\r\nch 1 2 3 0 \"한😀\r\n";
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : text) utf16 += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  WriteBytes(dir.FilePath("in.txt"), utf16);
  const TResult u = RunCli({u"--horizontal", dir.File("in.txt")});
  EXPECT_EQ(0, u.status);
  EXPECT_EQ("tsurane-cli: " + Name(dir.FilePath("in.txt")) +
                ": 2 characters that the file's encoding cannot hold are written as \"?\"\n",
            u.err);
  EXPECT_NE(std::string::npos, ReadBytes(dir.FilePath("in.txt")).find("\"??\r\n"));
}

// The dry run says on stderr what the run says (texts left in place, what
// the answer leaves out, characters it cannot hold), and lists no row for a
// text that the answer leaves out.
TEST(Cli, TheDryRunTellsWhatTheRunTells) {
  testutil::TempDir dir;
  const std::u16string in = dir.File("in.txt");
  struct TRow {
    std::string bytes;
    std::set<std::string> listed;  // the strings of the rows
  };
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : std::u16string(u"hq\r\nhp1 1 2\r\nch 5 2 3 0 \"한😀\r\n"))
    utf16 += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  const TRow rows[] = {
      {"hq\r\nhk 45\r\nch 1.7e308 -1.7e308 5 0 \"far\r\nch 1 2 5 0 \"near\r\nhp1 0 0\r\n", {"near"}},
      // No direction, a blank string: not written back, so not listed.
      {"hq\r\nBL 10 20 \"door\r\n1 1 1 1\r\nch 5 2 3 0 \"\r\nch 1 2 0 0 \"v\r\nch 1 2 3 0 \"w\r\nhp1 50 50\r\n", {"w"}},
      {utf16, {"한😀"}},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.bytes);
    WriteBytes(dir.FilePath("in.txt"), r.bytes);
    const TResult dry = RunCli({u"--horizontal", u"--dry-run", u"--format=tsv", in});
    EXPECT_EQ(0, dry.status);
    EXPECT_EQ(r.bytes, ReadBytes(dir.FilePath("in.txt")));
    std::set<std::string> listed;
    std::istringstream lines(dry.out);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line))
      listed.insert(line.substr(line.find('\t') + 1, line.find('\t', line.find('\t') + 1) - line.find('\t') - 1));
    EXPECT_EQ(r.listed, listed);
    const TResult run = RunCli({u"--horizontal", in});
    EXPECT_EQ(0, run.status);
    EXPECT_NE("", run.err);
    EXPECT_EQ(run.err, dry.err);
  }
}

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
// Memory that runs out in the dry run or the preview is one line on stderr
// and exit 1, as the window tells it, never an abort: run in child
// processes whose address space is limited to what they hold plus a little,
// a little more each time, until the run goes through.
TEST(Cli, MemoryRunningOutIsTold) {
  testutil::TempDir dir;
  std::string big = "hq\r\nhp1 0 0\r\n";
  for (int i = 0; i < 200000; ++i) big += "ch " + std::to_string(i) + ".125 " + std::to_string(i) + ".5 3 0 \"t\r\n";
  WriteBytes(dir.FilePath("in.txt"), big);
  const std::u16string in = dir.File("in.txt"), svg = dir.File("p.svg");
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t held = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
  std::set<std::string> told;
  bool through = false;
  for (rlim_t extra = rlim_t{16} << 20; !through && extra <= (rlim_t{2} << 30); extra *= 2) {
    SCOPED_TRACE(extra >> 20);
    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
      const rlimit rl{held + extra, held + extra};
      ::setrlimit(RLIMIT_AS, &rl);
      std::ofstream none("/dev/null"), err(dir.FilePath("err"));
      const int status = cli::Run({u"--horizontal", u"--dry-run", u"--preview", svg, in}, none, err);
      err.close();
      ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    const std::string err = ReadBytes(dir.FilePath("err"));
    through = WEXITSTATUS(status) == 0;
    if (through) {
      EXPECT_EQ("", err);
    } else {
      EXPECT_EQ(1, WEXITSTATUS(status));
      EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
      EXPECT_NE(std::string::npos, err.find("out of memory")) << err;
      told.insert(err.substr(err.find(": ", 13)));
    }
    EXPECT_EQ(big, ReadBytes(dir.FilePath("in.txt")));
  }
  EXPECT_TRUE(through);
  // Seen on the way: memory running out after the read, in the listing or the picture.
  EXPECT_TRUE(told.count(": out of memory while listing the moves\n") +
                  told.count(": out of memory while drawing the preview\n") >
              0)
      << testing::PrintToString(told);
}
#endif

// Where the result may go: a symbolic link is written through, a device or
// FIFO is written into and stays what it is; nothing loops, nothing is left.
TEST(Cli, LinksDevicesAndFifos) {
  testutil::TempDir dir;
  namespace fs = std::filesystem;
  WriteBytes(dir.FilePath("in.txt"), FixtureBytes("app_mixed.txt"));
  const std::string result = WindowResult(0);
#ifdef _WIN32
  // Reserved names are devices in any folder; each ends at once with the
  // device written or a reason, and no file of that name appears.
  for (const std::u16string& out :
       {std::u16string(u"NUL"), dir.File("nul.txt"), std::u16string(u"COM1"), dir.File("aux.txt"), dir.File("con")}) {
    SCOPED_TRACE(testutil::Show(out));
    const TResult r = RunCli({u"--horizontal", u"--out", out, dir.File("in.txt")});
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
    if (out == u"NUL") {
      EXPECT_EQ(0, r.status) << r.err;
    }
    EXPECT_EQ(FixtureBytes("app_mixed.txt"), ReadBytes(dir.FilePath("in.txt")));
    EXPECT_EQ(std::set<std::string>{"in.txt"}, Names(dir.path()));
  }
#else
  // A link as --out and as FILE: the file it leads to is replaced.
  fs::create_directory(dir.FilePath("real"));
  WriteBytes(dir.FilePath("real/out.txt"), "old");
  fs::create_symlink("real/out.txt", dir.FilePath("link.txt"));
  ASSERT_EQ(0, RunCli({u"--horizontal", u"--out", dir.File("link.txt"), dir.File("in.txt")}).status);
  EXPECT_TRUE(fs::is_symlink(dir.FilePath("link.txt")));
  EXPECT_EQ(result, ReadBytes(dir.FilePath("real/out.txt")));
  WriteBytes(dir.FilePath("real/out.txt"), FixtureBytes("app_mixed.txt"));
  ASSERT_EQ(0, RunCli({u"--horizontal", dir.File("link.txt")}).status);
  EXPECT_TRUE(fs::is_symlink(dir.FilePath("link.txt")));
  EXPECT_EQ(result, ReadBytes(dir.FilePath("real/out.txt")));

  // A FIFO with a reader gets the result; it stays a FIFO.
  ASSERT_EQ(0, ::mkfifo(dir.FilePath("fifo").c_str(), 0600));
  std::string read;
  std::thread reader([&] { read = ReadBytes(dir.FilePath("fifo")); });
  const TResult f = RunCli({u"--horizontal", u"--out", dir.File("fifo"), dir.File("in.txt")});
  reader.join();
  EXPECT_EQ(0, f.status) << f.err;
  EXPECT_EQ(result, read);
  EXPECT_EQ(fs::file_type::fifo, fs::symlink_status(dir.FilePath("fifo")).type());

  // Devices: written into, never replaced (root could replace /dev/null).
  const TResult n = RunCli({u"--horizontal", u"--out", u"/dev/null", dir.File("in.txt")});
  EXPECT_EQ(0, n.status) << n.err;
  EXPECT_EQ(fs::file_type::character, fs::symlink_status("/dev/null").type());
  const TResult full = RunCli({u"--horizontal", u"--out", u"/dev/full", dir.File("in.txt")});
  EXPECT_EQ(1, full.status);
  EXPECT_EQ("tsurane-cli: /dev/full: cannot be written: No space left on device\n", full.err);
  // A device is no input.
  const TResult z = RunCli({u"--horizontal", u"/dev/zero"});
  EXPECT_EQ(1, z.status);
  EXPECT_EQ("tsurane-cli: /dev/zero: not a regular file (- reads standard input)\n", z.err);
  EXPECT_EQ((std::set<std::string>{"fifo", "in.txt", "link.txt", "real"}), Names(dir.path()));
  EXPECT_EQ(std::set<std::string>{"out.txt"}, Names(dir.FilePath("real")));
#endif
}

#ifndef _WIN32
// The replaced file keeps its mode (and, for root, its owner); a name that
// is not UTF-8 is a file name all the same.
TEST(Cli, KeepsModeOwnerAndByteNames) {
  testutil::TempDir dir;
  const std::filesystem::path in = dir.FilePath("in.txt");
  WriteBytes(in, FixtureBytes("app_mixed.txt"));
  ASSERT_EQ(0, ::chmod(in.c_str(), 0640));
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(0, ::chown(in.c_str(), 1234, 5678));
  }
  ASSERT_EQ(0, RunCli({u"--vertical", in.u16string()}).status);
  struct stat st {};
  ASSERT_EQ(0, ::stat(in.c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777u);
  if (root) {
    EXPECT_EQ(1234u, st.st_uid);
  }
  EXPECT_EQ(WindowResult(1), ReadBytes(in));

  const std::string bytesName = dir.path().string() + "/in\xff\xfe.txt";
  WriteBytes(bytesName, FixtureBytes("app_mixed.txt"));
  const TResult r = RunCli({u"--vertical", platform::PathFromBytes(bytesName)});
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ(WindowResult(1), ReadBytes(bytesName));
  const TResult missing = RunCli({u"--vertical", platform::PathFromBytes(bytesName + "\xff")});
  EXPECT_EQ("tsurane-cli: " + bytesName + "\xff: cannot be read: No such file or directory\n", missing.err);
}
#endif

}  // namespace
