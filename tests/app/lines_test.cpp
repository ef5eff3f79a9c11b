// Lines that move with their texts, and the check that nothing of the
// selection is lost.
#include "app/Lines.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/Notes.h"

namespace {

void ReadInto(TJGdata& g, const std::string& bytes) {
  ASSERT_TRUE(g.ReadTempBytes(bytes).complete());
  g.S_Init();
}

using TEnds = std::array<double, 4>;

std::vector<TEnds> LineEnds(const TJGdata& g) {
  std::vector<TEnds> e;
  for (const TJwwEntLine& l : g.Lines()) e.push_back({l.x1, l.y1, l.x2, l.y2});
  return e;
}

// The text "abcd" of half-width characters 2 wide and 4 high, no spacing:
// its box runs 4 along and 4 across, so at (10, 20) it covers x 10..14 and
// y 20..24. Underlines lie within y 18..20 and x 8..16, overlines within
// y 24..26, a frame's sides within 4 of the box, a leader's near end within 2.
const std::string kText = "hq\r\ncn0 2 4 0 1\r\nch 10 20 1 0 \"abcd\r\n";
// The text moves by (5, 30).
constexpr double kDx = 5, kDy = 30;

struct TMoved {
  size_t text;
  double dx, dy;
};

std::vector<TTextMove> MovesOf(const TJGdata& g, const std::vector<TMoved>& moved) {
  std::vector<TTextMove> moves;
  for (const TMoved& m : moved) {
    const TJwwEntText& t = g.Texts()[m.text];
    moves.push_back(TTextMove{m.text, t.x1, t.y1, t.x1 + m.dx, t.y1 + m.dy});
  }
  return moves;
}

struct TCase {
  const char* how;
  std::string file;
  std::vector<TMoved> moved;
  std::vector<TEnds> expected;                      // every line afterwards
  std::vector<std::pair<size_t, TLineRole>> roles;  // the moved lines, in file order
  std::vector<std::vector<size_t>> shared = {};     // the texts of each shared line, in file order
};

constexpr auto kFrame = TLineRole::Frame, kUnder = TLineRole::Underline, kOver = TLineRole::Overline,
               kLeader = TLineRole::Leader;

TEST(Lines, TheLinesOfAMovedTextMoveWithIt) {
  const std::vector<TMoved> one = {{0, kDx, kDy}};
  const TCase cases[] = {
      {"an underline", kText + "10 19 14 19\r\n", one, {{15, 49, 19, 49}}, {{0, kUnder}}},
      {"an underline on the baseline", kText + "10 20 14 20\r\n", one, {{15, 50, 19, 50}}, {{0, kUnder}}},
      {"an underline half a height below", kText + "10 18 14 18\r\n", one, {{15, 48, 19, 48}}, {{0, kUnder}}},
      {"further below: nothing of the text's", kText + "10 17.5 14 17.5\r\n", one, {{10, 17.5, 14, 17.5}}, {}},
      {"an underline a character longer at each end", kText + "8 19 16 19\r\n", one, {{13, 49, 21, 49}}, {{0, kUnder}}},
      {"longer still: nothing of the text's", kText + "7.5 19 16 19\r\n", one, {{7.5, 19, 16, 19}}, {}},
      {"a line on the baseline drawn right to left", kText + "14 19 10 19\r\n", one, {{19, 49, 15, 49}}, {{0, kUnder}}},
      {"nearly level (a hundredth of a height)",
       kText + "10 19 14 19.03\r\n",
       one,
       {{15, 49, 19, 19.03 + kDy}},
       {{0, kUnder}}},
      {"not level: both ends near, so no leader either", kText + "10 19 14 19.05\r\n", one, {{10, 19, 14, 19.05}}, {}},
      {"an overline on the top", kText + "10 24 14 24\r\n", one, {{15, 54, 19, 54}}, {{0, kOver}}},
      {"an overline half a height above", kText + "10 26 14 26\r\n", one, {{15, 56, 19, 56}}, {{0, kOver}}},
      {"a frame, one unit around the box",
       kText + "9 19 15 19\r\n15 19 15 25\r\n15 25 9 25\r\n9 25 9 19\r\n",
       one,
       {{14, 49, 20, 49}, {20, 49, 20, 55}, {20, 55, 14, 55}, {14, 55, 14, 49}},
       {{0, kFrame}, {1, kFrame}, {2, kFrame}, {3, kFrame}}},
      {"a frame drawn as one polyline, a height around the box",
       kText + "pl\r\n6 16 18 16\r\n18 16 18 28\r\n18 28 6 28\r\n6 28 6 16\r\n#\r\n",
       one,
       {{11, 46, 23, 46}, {23, 46, 23, 58}, {23, 58, 11, 58}, {11, 58, 11, 46}},
       {{0, kFrame}, {1, kFrame}, {2, kFrame}, {3, kFrame}}},
      {"a frame whose right side stands too far: its sides follow the other rules",
       kText + "9 19 19 19\r\n19 19 19 25\r\n19 25 9 25\r\n9 25 9 19\r\n",
       one,
       // the bottom and the top are leaders (one end near the box's left
       // corners), the right side lies too far, the left has both ends near
       {{14, 49, 19, 19}, {19, 19, 19, 25}, {19, 25, 14, 55}, {9, 25, 9, 19}},
       {{0, kLeader}, {2, kLeader}}},
      {"an open frame (its top stops short): no frame",
       kText + "9 19 15 19\r\n15 19 15 25\r\n15 25 12 25\r\n9 25 9 19\r\n",
       one,
       // the bottom is an underline and the short top an overline; the
       // sides have both ends near the box and stay
       {{14, 49, 20, 49}, {15, 19, 15, 25}, {20, 55, 17, 55}, {9, 25, 9, 19}},
       {{0, kUnder}, {2, kOver}}},
      {"a leader from inside the box", kText + "13 22 40 40\r\n", one, {{18, 52, 40, 40}}, {{0, kLeader}}},
      {"a leader ending half a height from the box",
       kText + "40 40 16 22\r\n",
       one,
       {{40, 40, 21, 52}},
       {{0, kLeader}}},
      {"a line with both ends far", kText + "30 30 40 40\r\n", one, {{30, 30, 40, 40}}, {}},
      {"a tick inside the box: both ends near", kText + "11 21 11 23\r\n", one, {{11, 21, 11, 23}}, {}},
      {"a text that does not move moves nothing", kText + "10 19 14 19\r\n", {}, {{10, 19, 14, 19}}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.how);
    TJGdata g;
    ReadInto(g, c.file);
    const TLinePlan plan = PlanLines(g, MovesOf(g, c.moved));
    std::vector<std::pair<size_t, TLineRole>> roles;
    for (const TLineMove& m : plan.moves) roles.emplace_back(m.line, m.role);
    EXPECT_EQ(c.roles, roles);
    std::vector<std::vector<size_t>> shared;
    for (const TSharedLine& s : plan.shared) shared.push_back(s.texts);
    EXPECT_EQ(c.shared, shared);
    EXPECT_EQ(0, plan.leftInPlace);
    ApplyLines(g, plan);
    EXPECT_EQ(c.expected, LineEnds(g));
  }
}

// Two texts: "abcd" at (10, 20) and at (10, 14); a line at y 19 is the
// first's underline and the second's overline.
const std::string kTwoTexts = "hq\r\ncn0 2 4 0 1\r\nch 10 20 1 0 \"abcd\r\nch 10 14 1 0 \"abcd\r\n";

TEST(Lines, ALineOfTwoMovedTextsMovesOnlyWhenTheyMoveAlike) {
  const TCase cases[] = {
      {"moved differently: the line stays and is listed",
       kTwoTexts + "10 19 14 19\r\n",
       {{0, kDx, kDy}, {1, -3, 7}},
       {{10, 19, 14, 19}},
       {},
       {{0, 1}}},
      {"moved alike (one note): the line goes with them",
       kTwoTexts + "10 19 14 19\r\n",
       {{0, kDx, kDy}, {1, kDx, kDy}},
       {{15, 49, 19, 49}},
       {{0, kUnder}}},
      {"a leader from one to the other, moved alike: held by both ends, it stays",
       kTwoTexts + "12 22 12 15\r\n",
       {{0, kDx, kDy}, {1, kDx, kDy}},
       {{12, 22, 12, 15}},
       {},
       {{0, 1}}},
      {"only one of the two moves: the line goes with it",
       kTwoTexts + "10 19 14 19\r\n",
       {{1, -3, 7}},
       {{7, 26, 11, 26}},
       {{0, kOver}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.how);
    TJGdata g;
    ReadInto(g, c.file);
    const TLinePlan plan = PlanLines(g, MovesOf(g, c.moved));
    std::vector<std::pair<size_t, TLineRole>> roles;
    for (const TLineMove& m : plan.moves) roles.emplace_back(m.line, m.role);
    EXPECT_EQ(c.roles, roles);
    std::vector<std::vector<size_t>> shared;
    for (const TSharedLine& s : plan.shared) shared.push_back(s.texts);
    EXPECT_EQ(c.shared, shared);
    ApplyLines(g, plan);
    EXPECT_EQ(c.expected, LineEnds(g));
  }
}

// At 30 degrees: the text's turned axes, not the drawing's. The underline runs
// one unit below the baseline (across -1) from along 0 to 4; the leader starts
// inside the box.
TEST(Lines, TurnedTextsUseTheirOwnAxes) {
  TJGdata g;
  ReadInto(g, kText.substr(0, kText.find("ch")) +
                  "ch 10 20 0.866025403784439 0.5 \"abcd\r\n"
                  "10.5 19.1339745962156 13.9641016151378 21.1339745962156\r\n"  // underline
                  "0 100 11.2320508075689 21.8660254037844\r\n"                  // leader, near end second
                  "10 19 14 19\r\n");  // level in the drawing, a leader of the turned text
  const TLinePlan plan = PlanLines(g, MovesOf(g, {{0, kDx, kDy}}));
  ASSERT_EQ(3u, plan.moves.size());
  EXPECT_EQ(TLineRole::Underline, plan.moves[0].role);
  EXPECT_EQ(TLineRole::Leader, plan.moves[1].role);
  EXPECT_FALSE(plan.moves[1].firstEndMoves);
  EXPECT_EQ(TLineRole::Leader, plan.moves[2].role);
  EXPECT_TRUE(plan.moves[2].firstEndMoves);
  ApplyLines(g, plan);
  const std::vector<TEnds> expected = {
      {10.5 + kDx, 19.1339745962156 + kDy, 13.9641016151378 + kDx, 21.1339745962156 + kDy},
      {0, 100, 11.2320508075689 + kDx, 21.8660254037844 + kDy},
      {10 + kDx, 19 + kDy, 14, 19}};
  EXPECT_EQ(expected, LineEnds(g));
}

// A note of two lines moved by the engine with its underlines: every line of
// it goes by the note's displacement.
TEST(Lines, ANotesUnderlinesGoWithIt) {
  TJGdata g;
  ReadInto(g,
           "hq\r\nhp1 0 100\r\ncn0 2 4 0 1\r\nch 10 20 1 0 \"abcd\r\nch 10 14 1 0 \"abcd\r\n"
           "10 13 14 13\r\n10 19 14 19\r\n");
  const std::vector<TNote> notes = FindNotes(g);
  ASSERT_EQ(1u, notes.size());
  const TAlignPlan plan = PlanAlignmentOfNotes(g, 1, TAlignMode{}, notes);
  const TLinePlan lines = PlanLines(g, plan.moves);
  EXPECT_TRUE(lines.shared.empty());
  ApplyLines(g, lines);
  EXPECT_EQ((std::vector<TEnds>{{10, 93, 14, 93}, {10, 99, 14, 99}}), LineEnds(g));
}

// ---- Nothing lost ----

std::vector<std::string> LossTexts(const std::string& file) {
  TJGdata g;
  g.ReadTempBytes(file);
  g.S_Init();
  std::vector<std::string> out;
  for (const TLoss& l : FindLosses(file, g)) out.push_back(LossText(l));
  return out;
}

TEST(Lines, AFileWhoseRecordsWouldNotComeBackIsRefusedWithTheReason) {
  const std::string head = "hq\r\nhk 0\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\ncn1\r\ncc0\r\npn1\r\n";
  struct TLossCase {
    const char* how;
    std::string records;
    std::vector<std::string> expected;
  };
  const TLossCase cases[] = {
      {"everything comes back",
       "hp1 100 200\r\n0 0 100 0\r\nci 50 50 25\r\nci 0 0 10 0 90 1 0\r\nch 10 20 5 0 \"a text\r\npt 5 5\r\n"
       "pt 1 2 1.5 30 3\r\nsl 0 0 10 0 10 10\r\nsc 0 0 5 1 0 0 360 5\r\nmsg\r\n0 0 30 40\r\ncs 15 20 1 0 \"50\r\n"
       "h#a comment\r\n\r\n",
       {}},
      {"lines cut as the reader cuts them: a name with spaces, tabs and leading spaces, a control character",
       "file=C:\\jww\\a b c.jww\r\n  ci\t0 0 5\r\nc\x01i 0 0 6\r\ncn\"$ＭＳ ゴシック\r\n",
       {}},
      {"a trailing space makes a fifth field",
       "ci 0 0 5 \r\n",
       {"line 10 (ci 0 0 5 ): a record the tool does not read"}},
      {"a coordinate with more digits than the writer writes", "0.12345678901234567 0 100 0\r\n", {}},
      {"a record the reader does not know",
       "ce 0 0 5 2 0 0\r\n",
       {"line 10 (ce 0 0 5 2 0 0): a record the tool does not read"}},
      {"a circle with a field too many", "ci 0 0 5 1\r\n", {"line 10 (ci 0 0 5 1): a record the tool does not read"}},
      {"an arc with a field beyond its own",
       "ci 0 0 10 0 90 1 0 7\r\n",
       {"line 10 (ci 0 0 10 0 90 1 0 7): fields the tool does not read"}},
      {"a text without its quote loses its words after the first",
       "ch 10 20 5 0 a b\r\n",
       {"line 10 (ch 10 20 5 0 a b): fields the tool does not read"}},
      {"an unknown keyword with three values, read as a line",
       "xy 1 2 3\r\n",
       {"line 10 (xy 1 2 3): read as a straight line, though it begins with no number"}},
      {"a comment of four words, read as a line",
       "h#four words in here\r\n",
       {"line 10 (h#four words in here): read as a straight line, though it begins with no number",
        "entity 0 (line): the answer would leave it out"}},
      {"a block insertion", "BL 0 0 \"part\r\n", {"entity 0 (block insertion): the answer would leave it out"}},
      {"a degenerate line", "5 5 5 5\r\n", {"entity 0 (line): the answer would leave it out"}},
      {"a blank text", "ch 10 20 5 0 \"  \r\n", {"entity 0 (text): the answer would leave it out"}},
      {"a blank dimension text, written as the length",
       "msg\r\n0 0 30 40\r\ncs 15 20 1 0 \"\r\n",
       {"entity 0 (dimension): the answer would change its string"}},
      {"a four-point solid of a repeated corner, written as a triangle",
       "sl 0 0 10 0 10 10 10 10.00000000001\r\n",
       {"entity 0 (solid): the answer would write it as another entity"}},
      {"a polyline, written as separate lines",
       "pl\r\n0 0 10 0\r\n10 0 10 10\r\n#\r\n",
       {"entity 0 (line): the answer would change its polyline membership",
        "entity 1 (line): the answer would change its polyline membership"}},
  };
  for (const TLossCase& c : cases) {
    SCOPED_TRACE(c.how);
    EXPECT_EQ(c.expected, LossTexts(head + c.records));
  }
}

// The check's view of which lines the reader takes agrees with the reader
// itself for every entity keyword and field count: a line the reader makes
// nothing of is "not read", one it makes a straight line of although a
// keyword leads it is "read as a line", one it makes its entity of is
// neither.
TEST(Lines, TheChecksTableIsTheReaders) {
  for (const char* keyword : {"ci", "ch", "cv", "c2", "cs", "pt", "BL", "sl", "sc", "se", "so", "sg", "ce", "xx"}) {
    for (int32_t n = 1; n <= 12; ++n) {
      std::string line = keyword;
      for (int32_t k = 1; k < n; ++k) {
        line.push_back(' ');
        line.append(std::to_string(k));
      }
      SCOPED_TRACE(line);
      const std::string file = "hq\r\n" + line + "\r\n";
      TJGdata g;
      g.ReadTempBytes(file);
      g.S_Init();
      bool notRead = false, readAsLine = false;
      for (const TLoss& l : FindLosses(file, g)) {
        notRead = notRead || l.kind == TLossKind::NotRead;
        readAsLine = readAsLine || l.kind == TLossKind::ReadAsLine;
      }
      const auto order = g.Order();
      EXPECT_EQ(order.empty(), notRead);
      EXPECT_EQ(order.size() == 1 && order[0].yn == kKindLine, readAsLine);
    }
  }
}

// A UTF-16 file is answered in the ANSI code page (932), which lacks "é";
// the same text read as UTF-8 is answered in UTF-8 and comes back.
TEST(Lines, TheAnswersEncodingDecidesWhatComesBack) {
  const std::u16string text = u"hq\r\nch 10 20 5 0 \"été 漢字\r\n";
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : text) {
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  EXPECT_EQ(std::vector<std::string>{"entity 0 (text): the answer would change its string"}, LossTexts(utf16));
  EXPECT_EQ(std::vector<std::string>{}, LossTexts("\xEF\xBB\xBF"
                                                  "hq\r\nch 10 20 5 0 \"\xC3\xA9t\xC3\xA9 漢字\r\n"));
}

// The check sees the store as it will be written: a leader whose near end
// would land on its far end vanishes from the answer.
TEST(Lines, TheCheckRunsOnTheStoreAfterTheMoves) {
  const std::string file = kText + "10 22 15 52\r\n";
  TJGdata g;
  ReadInto(g, file);
  const TLinePlan plan = PlanLines(g, MovesOf(g, {{0, kDx, kDy}}));
  ASSERT_EQ(1u, plan.moves.size());
  EXPECT_TRUE(FindLosses(file, g).empty());
  ApplyLines(g, plan);
  ASSERT_EQ(1u, FindLosses(file, g).size());
  EXPECT_EQ("entity 1 (line): the answer would leave it out", LossText(FindLosses(file, g)[0]));
}

}  // namespace
