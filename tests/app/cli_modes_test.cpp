// tsurane-cli's modes: the dry run lists what the run then does, the preview
// is a picture, a mode the file cannot take is refused and leaves the file,
// and bad mode options are a bad command line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Align.h"
#include "app/Options.h"
#include "app/Preview.h"
#include "tests/app/cli_run.h"
#include "tests/testutil.h"
#include "tools/cli/Cli.h"

namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

using TResult = testutil::TCliResult;
using testutil::RunCli;

// Splits at line ends, then at tabs, so "index\ttext\n0\ta\n" gives two rows of two cells.
// std::getline yields nothing after a final separator: the last line end adds no row, and an empty
// last cell is dropped while one in the middle stays. Callers check the cell count before they
// index a row.
std::vector<std::vector<std::string>> TsvRows(const std::string& tsv) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(tsv);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream l(line);
    for (std::string cell; std::getline(l, cell, '\t');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// GoogleTest builds a new fixture object for each test, so each test starts with a temporary
// folder of its own and writes in.txt itself.
class TCliModesTest : public testing::Test {
 protected:
  // The added hp2 record gives the drawing the second indicated point that --along p1p2 needs;
  // RefusalsAndBadOptions reads the same data without it to get the refusal.
  std::string Fixture() const { return testutil::FixtureBytes("../e2e/data/JWC_TEMP.TXT") + "hp2 300 100\r\n"; }
  std::u16string In() const { return dir.File("in.txt"); }
  testutil::TempDir dir;
};

// Every listed move is where the text's anchor is after the run; every text
// not listed is where it was.
TEST_F(TCliModesTest, DryRunListsWhatTheRunThenDoes) {
  struct TRow {
    const char16_t* choice;
    // Kept apart from choice because ParseAlignOptions below is given these arguments alone, while
    // the command line takes choice first and then these.
    std::vector<std::u16string> mode;
  };
  const TRow cases[] = {
      {u"--horizontal", {u"--anchor", u"centre"}},
      {u"--horizontal", {u"--anchor=end", u"--spacing=even"}},
      {u"--horizontal", {u"--to", u"nearest-text", u"--step", u"1.5h"}},
      {u"--horizontal", {u"--along", u"p1p2"}},
      {u"--vertical", {u"--spacing", u"even"}},
      {u"--vertical", {}},
  };
  for (const TRow& row : cases) {
    SCOPED_TRACE(testing::Message() << row.mode.size() << " mode arguments");
    // Written again for each row, since the real run of the row before has changed the file in
    // place.
    WriteBytes(dir.FilePath("in.txt"), Fixture());
    std::vector<std::u16string> args = {row.choice};
    args.insert(args.end(), row.mode.begin(), row.mode.end());
    TAlignMode m;
    std::string error;
    // Parsed here as well so that the check after the run measures each text at the anchor this
    // mode names, not always at its start.
    ASSERT_TRUE(ParseAlignOptions(row.mode, m, error)) << error;

    std::vector<std::u16string> dry = args;
    dry.insert(dry.end(), {u"--dry-run", u"--format", u"tsv", In()});
    const TResult listed = RunCli(dry);
    ASSERT_EQ(0, listed.status) << listed.err;
    EXPECT_EQ(Fixture(), ReadBytes(dir.FilePath("in.txt")));  // nothing written
    const auto rows = TsvRows(listed.out);
    ASSERT_GE(rows.size(), 1u);
    EXPECT_EQ((std::vector<std::string>{"index", "text", "from_x", "from_y", "to_x", "to_y", "distance"}), rows[0]);

    args.push_back(In());
    ASSERT_EQ(0, RunCli(args).status);
    TJGdata before, after;
    // Read from the fixture's bytes and not from the file, which by now holds the answer.
    ASSERT_TRUE(before.ReadTempBytes(Fixture()).complete());
    ASSERT_TRUE(after.ReadTempFile(In()).complete());
    // The loops below pair texts by index, which means something only while the run neither adds
    // nor drops one.
    ASSERT_EQ(before.Texts().size(), after.Texts().size());
    std::vector<bool> moved(before.Texts().size(), false);
    // Row 0 is the header. A mode that moves nothing leaves only that row, and then every text
    // falls to the second loop, which expects it unmoved.
    for (size_t r = 1; r < rows.size(); ++r) {
      ASSERT_EQ(7u, rows[r].size());
      // The index column counts from zero in the order of Texts(), so it serves as a subscript for
      // both drawings.
      const size_t i = std::stoul(rows[r][0]);
      ASSERT_LT(i, moved.size());
      moved[i] = true;
      const TTextPoint a = AnchorOf(after.Texts()[i], m.anchor);
      // Columns 4 and 5 are to_x and to_y. The tolerance allows for rounding, because the anchor
      // is worked out again from the saved text while the listed number has been through decimal
      // text.
      EXPECT_NEAR(std::stod(rows[r][4]), a.x, 1e-9) << i;
      EXPECT_NEAR(std::stod(rows[r][5]), a.y, 1e-9) << i;
    }
    for (size_t i = 0; i < moved.size(); ++i) {
      if (moved[i]) continue;
      // Compared without tolerance: a text the listing leaves out must come back as exactly the
      // same numbers.
      EXPECT_EQ(before.Texts()[i].x1, after.Texts()[i].x1) << i;
      EXPECT_EQ(before.Texts()[i].y1, after.Texts()[i].y1) << i;
    }
  }
}

// The listing's numbers are what the answer holds, in the file's own form:
// a listed new start is the text's start in the answer, byte for byte.
TEST_F(TCliModesTest, TheListingsNumbersAreTheAnswers) {
  // The coordinates mix whole, fractional, negative and exponent forms (180, 100.5, -7.25, 1e-7),
  // so a listing that formats numbers in another way than the saved file does is caught.
  const std::string drawing =
      "hq\r\nhk 0.000001\r\nhp1 10 180\r\nhp2 300 100\r\n"
      "ch 100.5 180 5 0 \"a\r\nch 0.1 0.2 3 4 \"b\r\nch -7.25 1e-7 0 1 \"c\r\n";
  // No mode here names an anchor, so to_x and to_y are expected to be the text's start, the first
  // two numbers of a ch record.
  const std::vector<std::vector<std::u16string>> modes = {{u"--horizontal"},
                                                          {u"--vertical"},
                                                          {u"--vertical", u"--spacing", u"even"},
                                                          {u"--horizontal", u"--along", u"p1p2"}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.size());
    WriteBytes(dir.FilePath("in.txt"), drawing);
    std::vector<std::u16string> args = mode;
    args.insert(args.end(), {u"--dry-run", u"--format", u"tsv", In()});
    const auto rows = TsvRows(RunCli(args).out);
    // At least one move must be listed, or the loop over the rows would pass without checking
    // anything. A dry run that fails with no output also stops here.
    ASSERT_GT(rows.size(), 1u);
    args = mode;
    args.push_back(In());
    ASSERT_EQ(0, RunCli(args).status);
    const std::string answer = ReadBytes(dir.FilePath("in.txt"));
    for (size_t r = 1; r < rows.size(); ++r) {
      // The "ch " in front and the space behind make both numbers match whole: for cells 10 and 18
      // the search is for "ch 10 18 ", which "ch 10 180 " does not satisfy.
      const std::string record = "ch " + rows[r][4] + " " + rows[r][5] + " ";
      EXPECT_NE(std::string::npos, answer.find(record)) << record << "\n" << answer;
    }
  }
}

TEST_F(TCliModesTest, PreviewIsAPictureAndTheTableIsForPeople) {
  WriteBytes(dir.FilePath("in.txt"), Fixture());
  const TResult r =
      RunCli({u"--horizontal", u"--anchor", u"centre", u"--dry-run", u"--preview", dir.File("p.svg"), In()});
  ASSERT_EQ(0, r.status) << r.err;
  // Without --format the listing is the table, its columns set apart by spaces; TSV would have a
  // tab after "index".
  EXPECT_EQ(0u, r.out.find("index  text"));
  const std::string svg = ReadBytes(dir.FilePath("p.svg"));
  EXPECT_NE(std::string::npos, svg.find("<svg"));
  EXPECT_EQ(Fixture(), ReadBytes(dir.FilePath("in.txt")));
}

// Several FILEs make one listing: the table form gives each listed file its
// table under a heading, the TSV is one table with the file first; a file
// that is refused is told on stderr and listed nowhere.
TEST_F(TCliModesTest, DryRunOverSeveralFilesIsOneListing) {
  WriteBytes(dir.FilePath("a.txt"), Fixture());
  // The first line is not "hq", so this file is refused. It stands between the two good ones to
  // show that the run goes on to the next file after a refusal.
  WriteBytes(dir.FilePath("b.txt"), "not a host file\r\nhp1 1 2\r\n");
#ifdef _WIN32
  const char kC[] = "c.txt";
#else
  const char kC[] = "c\tc.txt";  // a name that would break a row
#endif
  WriteBytes(dir.FilePath(kC), testutil::FixtureBytes("app_mixed.txt"));
  const std::u16string a = dir.File("a.txt"), b = dir.File("b.txt"), c = dir.File(kC);
  for (const bool tsv : {false, true}) {
    SCOPED_TRACE(tsv ? "tsv" : "table");
    std::vector<std::u16string> args = {u"--horizontal", u"--anchor=centre", u"--dry-run"};
    if (tsv) args.insert(args.end(), {u"--format", u"tsv"});
    // The expected listing is put together from runs on one file each, so this test checks how
    // listings are joined and not the moves themselves. EXPECT is used because ASSERT returns
    // without a value, which a lambda returning a string cannot do.
    const auto alone = [&](const std::u16string& file) {
      std::vector<std::u16string> one = args;
      one.push_back(file);
      const TResult r = RunCli(one);
      EXPECT_EQ(0, r.status) << r.err;
      return r.out;
    };
    const std::string aAlone = alone(a), cAlone = alone(c);
    std::vector<std::u16string> all = args;
    all.insert(all.end(), {a, b, c});
    const TResult r = RunCli(all);
    // One refused file makes the whole run exit 1, although the other two are listed in full.
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("tsurane-cli: " + testutil::Utf8(b) +
                  ": not an exchange file from the host: its first line is not \"hq\" (--force goes ahead)\n",
              r.err);
    if (!tsv) {
      EXPECT_EQ(ShownPath(a) + ":\n" + aAlone + "\n" + ShownPath(c) + ":\n" + cAlone, r.out);
      continue;
    }
    // The rows of each file as it alone lists them, its name before each.
    std::string expected = "file\t" + aAlone.substr(0, aAlone.find('\n') + 1);
    // Rows carry the name as FieldPath gives it, where the table's headings use ShownPath: a tab
    // in the name of c must not add a column.
    for (const auto& [name, listed] : {std::pair{FieldPath(a), aAlone}, std::pair{FieldPath(c), cAlone}}) {
      const auto rows = TsvRows(listed);
      // The parsed rows serve only this check that the file lists a move; the expected text is
      // copied line by line from the listing itself.
      ASSERT_GT(rows.size(), 1u);
      std::istringstream lines(listed);
      std::string line;
      std::getline(lines, line);  // its header
      while (std::getline(lines, line)) expected += name + "\t" + line + "\n";
    }
    EXPECT_EQ(expected, r.out);
  }
}

// The picture never takes the place of what the run reads or writes, by
// any name; refused before anything is written (exit 2), FILE as it was.
TEST_F(TCliModesTest, ThePreviewHasAFileOfItsOwn) {
  WriteBytes(dir.FilePath("in.txt"), Fixture());
  const std::string in = testutil::Utf8(In());
  const std::u16string out = dir.File("out.txt");
  // Each pair is a path for the picture and the words the message must use. The message names FILE
  // as the command line gave it, whichever alias the picture's path was.
  std::vector<std::pair<std::u16string, std::string>> names = {{In(), "FILE " + in}};
#ifndef _WIN32
  // The target is relative, so it resolves from the link's own folder. The hard link below has no
  // target to follow: only the identity of the file on disk shows that it is in.txt.
  std::filesystem::create_symlink("in.txt", dir.FilePath("link.svg"));
  std::filesystem::create_hard_link(dir.FilePath("in.txt"), dir.FilePath("hard.svg"));
  names.push_back({dir.File("link.svg"), "FILE " + in});
  names.push_back({dir.File("hard.svg"), "FILE " + in});
  names.push_back({dir.File("./in.txt"), "FILE " + in});
#endif
  for (const auto& [preview, what] : names) {
    // The dry run is refused too, since it writes the picture even though it leaves FILE alone.
    for (const bool dry : {true, false}) {
      SCOPED_TRACE(testutil::Utf8(preview) + (dry ? " dry run" : ""));
      std::vector<std::u16string> args = {u"--horizontal", u"--preview", preview, In()};
      if (dry) args.push_back(u"--dry-run");
      const TResult r = RunCli(args);
      EXPECT_EQ(2, r.status);
      EXPECT_EQ("tsurane-cli: --preview " + testutil::Utf8(preview) + ": the same file as " + what +
                    "; give the picture a file of its own\n",
                r.err);
      EXPECT_EQ("", r.out);
      EXPECT_EQ(Fixture(), ReadBytes(dir.FilePath("in.txt")));
    }
  }
  // Here out.txt does not exist yet, so the clash has to be found without a file on disk to
  // compare.
  const TResult same = RunCli({u"--horizontal", u"--preview", out, u"--out", out, In()});
  EXPECT_EQ(2, same.status);
  EXPECT_EQ("tsurane-cli: --preview " + testutil::Utf8(out) + ": the same file as --out " + testutil::Utf8(out) +
                "; give the picture a file of its own\n",
            same.err);
  EXPECT_FALSE(std::filesystem::exists(dir.FilePath("out.txt")));
}

// "--preview -" is standard output (see cli_process_test), refused where
// something else writes standard output.
TEST_F(TCliModesTest, PreviewToStandardOutputOnlyWhereNothingElseWritesIt) {
  WriteBytes(dir.FilePath("in.txt"), Fixture());
  struct TRow {
    std::string err;
    std::vector<std::u16string> args;
  };
  // The last row names the same file twice and is still counted as two FILEs.
  const TRow refused[] = {
      {"tsurane-cli: --preview - and --dry-run's listing both write standard output\n", {u"--dry-run", In()}},
      {"tsurane-cli: --preview - and --out - both write standard output\n", {u"--out", u"-", In()}},
      {"tsurane-cli: --preview - and FILE - both write standard output\n", {u"-"}},
      {"tsurane-cli: --preview takes one FILE only, got 2\n", {In(), In()}},
  };
  for (const TRow& r : refused) {
    SCOPED_TRACE(r.err);
    std::vector<std::u16string> args = {u"--horizontal", u"--preview", u"-"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    const TResult res = RunCli(args);
    EXPECT_EQ(2, res.status);
    EXPECT_EQ(r.err, res.err);
    EXPECT_EQ(Fixture(), ReadBytes(dir.FilePath("in.txt")));
  }
}

// The picture is put in place only once the answer is saved: a run that
// fails leaves no picture of moves that did not happen, and no staging file.
TEST_F(TCliModesTest, ThePreviewFollowsTheSave) {
  WriteBytes(dir.FilePath("in.txt"), Fixture());
  std::filesystem::permissions(dir.FilePath("in.txt"), std::filesystem::perms::owner_read);
  const TResult r = RunCli({u"--horizontal", u"--preview", dir.File("p.svg"), In()});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "tsurane-cli: " + testutil::Utf8(In()) + ": cannot be written: the file is read-only (--force goes ahead)\n",
      r.err);
  // Comparing the folder's whole contents rules out the picture and any staging file in one check,
  // whatever the staging file is called.
  EXPECT_EQ(std::set<std::string>{"in.txt"}, testutil::Names(dir.path()));
  const TResult forced = RunCli({u"--horizontal", u"--force", u"--preview", dir.File("p.svg"), In()});
  EXPECT_EQ(0, forced.status) << forced.err;
  // Looks for the closing tag, so a picture cut short does not pass.
  EXPECT_NE(std::string::npos, ReadBytes(dir.FilePath("p.svg")).find("</svg>"));
  EXPECT_EQ((std::set<std::string>{"in.txt", "p.svg"}), testutil::Names(dir.path()));
  std::filesystem::permissions(dir.FilePath("in.txt"), std::filesystem::perms::owner_all);
}

TEST_F(TCliModesTest, RefusalsAndBadOptions) {
  const std::string noPoint2 = testutil::FixtureBytes("../e2e/data/JWC_TEMP.TXT");
  // Puts point 2 on the fixture's point 1, so the line through the two has no direction; the row
  // that uses it depends on these coordinates staying equal to the fixture's hp1.
  const std::string p2OnP1 = noPoint2 + "hp2 120 300\r\n";
  struct TRow {
    // 1 stands for a file that cannot take the mode, 2 for a bad command line.
    int status;
    std::string err;
    std::string bytes;
    std::vector<std::u16string> options;
  };
  const TRow rows[] = {
      {1, ": has no indicated point 2, which --along p1p2 needs\n", noPoint2, {u"--along", u"p1p2"}},
      {1, ": has no indicated point 2, which --along p1p2 needs\n", noPoint2, {u"--along=p1p2", u"--dry-run"}},
      {1, ": indicated point 2 is point 1 (or not finite): --along p1p2 has no line\n", p2OnP1, {u"--along=p1p2"}},
      {2, "tsurane-cli: --anchor 'middle': give start, centre, end or decimal\n", noPoint2, {u"--anchor", u"middle"}},
      {2, "tsurane-cli: --format goes with --dry-run\n", noPoint2, {u"--format=tsv"}},
      {2, "tsurane-cli: --format: give table or tsv\n", noPoint2, {u"--dry-run", u"--format=csv"}},
      {2,
       "tsurane-cli: --step '2': choose one of --spacing even and --step\n",
       noPoint2,
       {u"--spacing=even", u"--step=2"}},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.err);
    WriteBytes(dir.FilePath("in.txt"), r.bytes);
    std::vector<std::u16string> args = {u"--horizontal"};
    args.insert(args.end(), r.options.begin(), r.options.end());
    args.push_back(In());
    const TResult res = RunCli(args);
    EXPECT_EQ(r.status, res.status);
    // Only the end is compared, because the messages about a file have its path, different in each
    // run, before the colon that starts the expected text.
    EXPECT_TRUE(res.err.ends_with(r.err)) << res.err;
    EXPECT_EQ(r.bytes, ReadBytes(dir.FilePath("in.txt")));
  }
}

}  // namespace
