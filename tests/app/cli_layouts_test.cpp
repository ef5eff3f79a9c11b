// tsurane-cli on the layouts its modes are for: a schedule of texts as a
// table, a column of numbers on their decimal points, notes of several lines
// and the lines drawn under and around texts; a file whose records would not
// all come back is refused and left as it was; without the new modes the
// answer is the engine's own, byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/Align.h"
#include "app/Job.h"
#include "tests/app/cli_run.h"
#include "tests/testutil.h"

namespace {

using testutil::ReadBytes;
using testutil::RunCli;
using testutil::WriteBytes;

// One listed move: the text's index and its anchor's new place.
struct TListed {
  size_t index;
  double toX, toY;
  bool operator==(const TListed&) const = default;
};

std::ostream& operator<<(std::ostream& o, const TListed& m) {
  return o << "{" << m.index << ", " << m.toX << ", " << m.toY << "}";
}

// The moves of a tab-separated listing, by the header's column names.
std::vector<TListed> ListedMoves(const std::string& tsv) {
  std::istringstream in(tsv);
  std::string line;
  std::map<std::string, size_t> column;
  std::vector<TListed> moves;
  auto cells = [](const std::string& l) {
    std::vector<std::string> c;
    std::istringstream s(l);
    for (std::string cell; std::getline(s, cell, '\t');) c.push_back(cell);
    return c;
  };
  while (std::getline(in, line)) {
    const std::vector<std::string> c = cells(line);
    if (column.empty()) {
      for (size_t i = 0; i < c.size(); ++i) column[c[i]] = i;
      if (!column.contains("index")) column.clear();
      continue;
    }
    if (c.size() <= std::max({column["index"], column["to_x"], column["to_y"]})) continue;
    moves.push_back({std::stoul(c[column["index"]]), std::stod(c[column["to_x"]]), std::stod(c[column["to_y"]])});
  }
  return moves;
}

std::string Schedule() { return testutil::FixtureBytes("table/schedule.txt"); }

class TCliLayoutsTest : public testing::Test {
 protected:
  std::u16string In() const { return dir.File("in.txt"); }
  testutil::TempDir dir;
};

// The schedule (three columns: door types, an integer column, a ragged
// column of numbers; four rows; a vertical note) in each mode. Without point 1
// the table places itself; with point 1 at x 45 the integer column goes
// through it.
TEST_F(TCliLayoutsTest, TheScheduleInEachMode) {
  const std::string point1 = "hp1 45 120\r\n";
  struct TCase {
    const char* how;
    std::string bytes;
    std::vector<std::u16string> options;
    std::vector<TListed> expected;
  };
  const std::vector<TListed> table = {{0, 9.75, 100}, {1, 42.75, 100}, {2, 63.5, 100},    {3, 9.75, 94},
                                      {4, 42.75, 94}, {5, 63.5, 94},   {7, 42.75, 88.25}, {8, 63.5, 88.25},
                                      {9, 9.75, 82},  {10, 42.75, 82}, {11, 63.5, 82}};
  std::vector<TListed> even = table;
  even.insert(even.begin() + 6, TListed{6, 9.75, 88});
  even[7].toY = even[8].toY = 88;
  // Every text's decimal point (its end where it has none) onto x 45.
  const std::vector<TListed> decimal = {{0, 45, 100},   {1, 45, 100.25}, {2, 45, 99.75}, {3, 45, 94},    {4, 45, 93.75},
                                        {5, 45, 94.25}, {6, 45, 88.25},  {7, 45, 88},    {8, 45, 87.75}, {9, 45, 82},
                                        {10, 45, 82.5}, {11, 45, 81.75}, {12, 45, 97}};
  std::vector<TListed> starts;
  for (const TListed& m : decimal) starts.push_back({m.index, 45, m.toY});
  starts.back().toY = 90;
  const TCase cases[] = {
      {"the table, placed by its own leftmost anchors", Schedule(), {u"--table", u"--force"}, table},
      {"the table, its integer column through point 1",
       Schedule() + point1,
       {u"--table"},
       {{0, 12, 100},
        {1, 45, 100},
        {2, 65.75, 100},
        {3, 12, 94},
        {4, 45, 94},
        {5, 65.75, 94},
        {6, 12, 88.25},
        {7, 45, 88.25},
        {8, 65.75, 88.25},
        {9, 12, 82},
        {10, 45, 82},
        {11, 65.75, 82}}},
      {"the table with even rows", Schedule(), {u"--table", u"--spacing=even", u"--force"}, even},
      {"a tolerance too small to join baselines: each text a row of its own, only the columns line up",
       Schedule(),
       {u"--table", u"--tolerance=0.1", u"--force"},
       {{0, 9.75, 100},
        {2, 63.5, 99.75},
        {3, 9.75, 94},
        {4, 42.75, 93.75},
        {5, 63.5, 94.25},
        {7, 42.75, 88},
        {9, 9.75, 82},
        {10, 42.75, 82.5},
        {11, 63.5, 81.75}}},
      {"decimal points", Schedule() + point1, {u"--anchor", u"decimal"}, decimal},
      {"decimal points, notes kept (the schedule has none of several lines)",
       Schedule() + point1,
       {u"--anchor=decimal", u"--keep-notes"},
       decimal},
      {"with the lines (the schedule's line belongs to no text)", Schedule() + point1, {u"--with-lines"}, starts},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.how);
    WriteBytes(dir.FilePath("in.txt"), c.bytes);
    std::vector<std::u16string> args = {u"--horizontal"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {u"--dry-run", u"--format=tsv", In()});
    const testutil::TCliResult r = RunCli(args);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(c.expected, ListedMoves(r.out));
    EXPECT_EQ(c.bytes, ReadBytes(dir.FilePath("in.txt")));
  }
}

// For a person the table's listing gives every text its row and column (or
// why it was left alone), and the preview draws the grid.
TEST_F(TCliLayoutsTest, TheTablesGridIsListedAndDrawn) {
  WriteBytes(dir.FilePath("in.txt"), Schedule());
  const testutil::TCliResult r =
      RunCli({u"--horizontal", u"--table", u"--force", u"--dry-run", u"--preview", dir.File("p.svg"), In()});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ(
      "\n\ntable: 4 rows, 3 columns, row tolerance 1.5\n"
      "index  text      row  column  anchor\n"
      "    0  片開き戸    0       0  start\n"
      "    1  2           0       1  decimal\n"
      "    2  12.5        0       2  decimal\n"
      "    3  両開き戸    1       0  start\n"
      "    4  12          1       1  decimal\n"
      "    5  1,234.75    1       2  decimal\n"
      "    6  引違い戸    2       0  start\n"
      "    7  1           2       1  decimal\n"
      "    8  0.125       2       2  decimal\n"
      "    9  親子扉      3       0  start\n"
      "   10  108         3       1  decimal\n"
      "   11  -3.5        3       2  decimal\n"
      "   12  注記        -       -  left alone: another angle\n",
      r.out.substr(r.out.find("\n\n")));
  const std::string svg = ReadBytes(dir.FilePath("p.svg"));
  // The first row's baseline across the table, the integer column's line
  // from the bottom row's baseline to the top row's top.
  EXPECT_NE(std::string::npos, svg.find("<line class=\"grid\" x1=\"9.75\" y1=\"-100\""));
  EXPECT_NE(std::string::npos, svg.find("<line class=\"grid\" x1=\"42.75\" y1=\"-82\" x2=\"42.75\" y2=\"-103\"/>"));
  // Without the table, no grid.
  ASSERT_EQ(0, RunCli({u"--horizontal", u"--force", u"--dry-run", u"--preview", dir.File("q.svg"), In()}).status);
  EXPECT_EQ(std::string::npos, ReadBytes(dir.FilePath("q.svg")).find("grid"));
}

// Free-size texts "abcd": half-width characters 1 long, 4 high, no spacing,
// so a text at (x, y) covers x..x+4 and y..y+4.
const std::string kHead = "hq\r\nhk 0\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\ncn0 2 4 0 1\r\ncc0\r\npn1\r\nhp1 0 60\r\n";

std::string Text(double x, double y) {
  std::ostringstream o;
  o << "ch " << x << " " << y << " 4 0 \"abcd\r\n";
  return o.str();
}

// A note of three lines (pitch 5) beside two single texts, under 垂直揃え:
// kept as one, the note's first line goes onto point 1's y and the others
// keep their offsets; without it every line piles onto that baseline.
TEST_F(TCliLayoutsTest, ANoteOfThreeLinesBesideTwoTextsUnderVertical) {
  const std::string file = kHead + Text(10, 50) + Text(10, 45) + Text(10, 40) + Text(30, 48) + Text(50, 44);
  struct TCase {
    std::vector<std::u16string> options;
    std::vector<TListed> expected;
  };
  const TCase cases[] = {
      {{u"--keep-notes"}, {{0, 10, 60}, {1, 10, 55}, {2, 10, 50}, {3, 30, 60}, {4, 50, 60}}},
      {{}, {{0, 10, 60}, {1, 10, 60}, {2, 10, 60}, {3, 30, 60}, {4, 50, 60}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.options.size());
    WriteBytes(dir.FilePath("in.txt"), file);
    std::vector<std::u16string> args = {u"--vertical"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::vector<std::u16string> dry = args;
    dry.insert(dry.end(), {u"--dry-run", u"--format=tsv", In()});
    EXPECT_EQ(c.expected, ListedMoves(RunCli(dry).out));
    // For a person the note is one row with its line count.
    std::vector<std::u16string> person = args;
    person.insert(person.end(), {u"--dry-run", In()});
    const std::string out = RunCli(person).out;
    const std::string notes =
        "\nnotes of several lines, each moving as one (index: its first line):\n"
        "index  text  lines  pitch\n"
        "    0  abcd      3      5\n";
    EXPECT_EQ(c.options.empty() ? std::string::npos : out.size() - notes.size(), out.find(notes));
    args.push_back(In());
    ASSERT_EQ(0, RunCli(args).status);
    TJGdata after;
    ASSERT_TRUE(after.ReadTempFile(In()).complete());
    ASSERT_EQ(5u, after.Texts().size());
    for (const TListed& m : c.expected) {
      EXPECT_EQ(m.toX, after.Texts()[m.index].x1) << m.index;
      EXPECT_EQ(m.toY, after.Texts()[m.index].y1) << m.index;
    }
  }
}

// Under 水平揃え every text's start goes to x 0. Its underline and its frame
// move with it, a leader keeps its far end, and a line under one text and
// over another that move differently stays.
TEST_F(TCliLayoutsTest, TheLinesOfTheTextsMoveWithThem) {
  const std::string file = kHead + Text(10, 50) + "10 49 14 49\r\n" + Text(30, 50) +
                           "29 49 35 49\r\n29 55 35 55\r\n29 49 29 55\r\n35 49 35 55\r\n" + Text(50, 50) +
                           "55 52 70 30\r\n" + Text(70, 20) + Text(71, 13) + "70 18.8 74 18.8\r\n";
  using TEnds = std::array<double, 4>;
  const std::vector<TEnds> expected = {
      {0, 49, 4, 49},                                                           // the underline
      {-1, 49, 5, 49},      {-1, 55, 5, 55}, {-1, 49, -1, 55}, {5, 49, 5, 55},  // the frame
      {5, 52, 70, 30},                                                          // the leader: its near end
      {70, 18.8, 74, 18.8},                                                     // shared: stays
  };
  WriteBytes(dir.FilePath("in.txt"), file);
  const testutil::TCliResult dry = RunCli({u"--horizontal", u"--with-lines", u"--dry-run", u"--format=tsv", In()});
  ASSERT_EQ(0, dry.status) << dry.err;
  EXPECT_EQ((std::vector<TListed>{{0, 0, 50}, {1, 0, 50}, {2, 0, 50}, {3, 0, 20}, {4, 0, 13}}), ListedMoves(dry.out));
  EXPECT_EQ(file, ReadBytes(dir.FilePath("in.txt")));
  const testutil::TCliResult run = RunCli({u"--horizontal", u"--with-lines", In()});
  ASSERT_EQ(0, run.status) << run.err;
  TJGdata after;
  ASSERT_TRUE(after.ReadTempFile(In()).complete());
  std::vector<TEnds> ends;
  for (const TJwwEntLine& l : after.Lines()) ends.push_back({l.x1, l.y1, l.x2, l.y2});
  EXPECT_EQ(expected, ends);
  // For a person the listing tells how each line moves, and which stays.
  WriteBytes(dir.FilePath("in.txt"), file);
  const testutil::TCliResult listed = RunCli({u"--horizontal", u"--with-lines", u"--dry-run", In()});
  const std::string lines = listed.out.substr(listed.out.find("\n\n"));
  EXPECT_EQ(
      "\n\nlines moving with their texts:\n"
      "line  text  role       from               to\n"
      "   0     0  underline  (10, 49)-(14, 49)  (0, 49)-(4, 49)\n"
      "   1     1  frame      (29, 49)-(35, 49)  (-1, 49)-(5, 49)\n"
      "   2     1  frame      (29, 55)-(35, 55)  (-1, 55)-(5, 55)\n"
      "   3     1  frame      (29, 49)-(29, 55)  (-1, 49)-(-1, 55)\n"
      "   4     1  frame      (35, 49)-(35, 55)  (5, 49)-(5, 55)\n"
      "   5     2  leader     (55, 52)-(70, 30)  (5, 52)-(70, 30)\n"
      "\nlines left where they are, shared by texts that move differently:\n"
      "line  texts\n"
      "   6  3 4\n",
      lines);
  // The preview draws each moved line where it was (faint) and where it goes.
  ASSERT_EQ(0, RunCli({u"--horizontal", u"--with-lines", u"--dry-run", u"--preview", dir.File("p.svg"), In()}).status);
  const std::string svg = ReadBytes(dir.FilePath("p.svg"));
  EXPECT_NE(std::string::npos, svg.find("<line class=\"e old\" x1=\"10\" y1=\"-49\" x2=\"14\" y2=\"-49\"/>"));
  EXPECT_NE(std::string::npos, svg.find("<line class=\"e moved\" x1=\"0\" y1=\"-49\" x2=\"4\" y2=\"-49\"/>"));
  EXPECT_NE(std::string::npos, svg.find("<line class=\"e\" x1=\"70\" y1=\"-18.8\" x2=\"74\" y2=\"-18.8\"/>"));
  // Without the option the lines stay where they were.
  WriteBytes(dir.FilePath("in.txt"), file);
  ASSERT_EQ(0, RunCli({u"--horizontal", In()}).status);
  TJGdata plain;
  ASSERT_TRUE(plain.ReadTempFile(In()).complete());
  EXPECT_EQ(10, plain.Lines()[0].x1);
}

// A mode that cannot go ahead names the reason and leaves the file as it was,
// in the dry run and in the run.
TEST_F(TCliLayoutsTest, RefusalsLeaveTheFile) {
  struct TCase {
    const char* how;
    std::string bytes;
    std::vector<std::u16string> options;
    std::string reasons;  // after "tsurane-cli: FILE: " on each line
  };
  const TCase cases[] = {
      {"a record that would not come back, with the lines",
       kHead + Text(10, 50) + "xy 1 2 3\r\n",
       {u"--with-lines"},
       "the answer would not give back everything the host handed over, and the host would erase it "
       "(--with-lines)\n"
       "line 12 (xy 1 2 3): read as a straight line, though it begins with no number\n"},
      {"a polyline, which the answer would write as separate lines",
       kHead + Text(10, 50) + "pl\r\n0 0 10 0\r\n10 0 10 10\r\n#\r\n",
       {u"--with-lines", u"--keep-notes"},
       "the answer would not give back everything the host handed over, and the host would erase it "
       "(--with-lines)\n"
       "entity 1 (line): the answer would change its polyline membership\n"
       "entity 2 (line): the answer would change its polyline membership\n"},
      {"a heading over two columns of a table",
       kHead + Text(10, 50) + Text(20, 50) + "ch 10 40 4 0 \"abcdefghijklmnopq\r\n",
       {u"--table"},
       "cannot be lined up as a table (--table)\n"
       "texts 0 and 1 share a row and a column (a text spanning columns?): not a table\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.how);
    for (const bool dryRun : {true, false}) {
      WriteBytes(dir.FilePath("in.txt"), c.bytes);
      std::vector<std::u16string> args = {u"--horizontal"};
      args.insert(args.end(), c.options.begin(), c.options.end());
      if (dryRun) args.push_back(u"--dry-run");
      args.push_back(In());
      const testutil::TCliResult r = RunCli(args);
      EXPECT_EQ(1, r.status);
      EXPECT_EQ("", r.out);
      const std::string prefix = "tsurane-cli: " + std::filesystem::path(In()).string() + ": ";
      std::string expected;
      std::istringstream lines(c.reasons);
      for (std::string l; std::getline(lines, l);) expected += prefix + l + "\n";
      EXPECT_EQ(expected, r.err);
      EXPECT_EQ(c.bytes, ReadBytes(dir.FilePath("in.txt")));
    }
  }
}

// Started without the new modes, the answer is the engine's own alignment
// of the file, byte for byte, on every fixture and both choices.
TEST_F(TCliLayoutsTest, WithoutTheNewModesTheAnswerIsTheEnginesOwn) {
  const std::filesystem::path data(JW_TEST_DATA_DIR);
  std::vector<std::filesystem::path> files = {data / "table" / "schedule.txt",
                                              data / ".." / "e2e" / "data" / "JWC_TEMP.TXT"};
  for (const auto& e : std::filesystem::directory_iterator(data)) {
    if (e.is_regular_file()) files.push_back(e.path());
  }
  for (const std::filesystem::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    const std::string bytes = ReadBytes(f);
    for (const int choice : {0, 1}) {
      TJGdata g;
      if (!g.ReadTempBytes(bytes).countsAsRead()) continue;
      g.S_Init();
      ApplyAlignment(g, PlanAlignment(g, choice, TAlignMode{}));
      EmitAnswer(g);
      std::string engine;
      ASSERT_TRUE(g.SaveTempBytes(engine));
      WriteBytes(dir.FilePath("in.txt"), bytes);
      const testutil::TCliResult r =
          RunCli({choice == 0 ? u"--horizontal" : u"--vertical", u"--force", u"--out", dir.File("out.txt"), In()});
      ASSERT_EQ(0, r.status) << r.err;
      EXPECT_EQ(engine, ReadBytes(dir.FilePath("out.txt")));
    }
  }
}

}  // namespace
