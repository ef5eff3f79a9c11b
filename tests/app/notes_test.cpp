// Notes: which texts read as one note, and how a note moves as one block.
#include "app/Notes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Align.h"

namespace {

// A store read from the lines of an exchange file, writer reset as the job
// leaves it.
void ReadInto(TJGdata& g, const std::string& lines) {
  // ASSERT_TRUE returns from the function it stands in, which is why this helper is void. A failed
  // read therefore skips S_Init and marks the test failed, but the calling test still goes on with
  // its next line.
  ASSERT_TRUE(g.ReadTempBytes("hq\r\n" + lines).complete());
  g.S_Init();
}

// Reduces notes to their line counts in the order found, so {2, 1} and {1, 2} are different
// results.
std::vector<size_t> LineCounts(const std::vector<TNote>& notes) {
  std::vector<size_t> counts;
  for (const TNote& n : notes) counts.push_back(n.lines);
  return counts;
}

// Free size 2.5 high: a twentieth of it is 0.125 and the pitch runs from
// 2.5 to 6.25, all exact in binary.
const std::string kSize = "cn0 2.5 2.5 0 1\r\n";

TEST(Notes, FindsTheNotesOfAStore) {
  struct TCase {
    const char* how;
    std::string lines;
    std::vector<size_t> expected;  // line counts, note by note
  };
  // The limits sit on exact binary values so that each can be tested from both sides. From y 50, a
  // next line at 43.75 is 6.25 below, just 2.5 heights, and joins; at 43.625 the gap is 6.375 and
  // it does not. After a first pitch of 5, a third line at 39.875 makes the second pitch 5.125,
  // off by the allowed 0.125; at 39.75 it is 5.25 and the note ends at two lines.
  const TCase cases[] = {
      {"three lines one pitch apart", kSize + "ch 8 50 1 0 \"a\r\nch 8 45 1 0 \"b\r\nch 8 40 1 0 \"c\r\n", {3}},
      {"pitch of one height", kSize + "ch 8 50 1 0 \"a\r\nch 8 47.5 1 0 \"b\r\n", {2}},
      {"pitch of 2.5 heights", kSize + "ch 8 50 1 0 \"a\r\nch 8 43.75 1 0 \"b\r\n", {2}},
      {"pitch above 2.5 heights", kSize + "ch 8 50 1 0 \"a\r\nch 8 43.625 1 0 \"b\r\n", {1, 1}},
      {"pitch below one height", kSize + "ch 8 50 1 0 \"a\r\nch 8 47.625 1 0 \"b\r\n", {1, 1}},
      {"next line above", kSize + "ch 8 50 1 0 \"a\r\nch 8 55 1 0 \"b\r\n", {1, 1}},
      {"start a twentieth of a height along", kSize + "ch 8 50 1 0 \"a\r\nch 8.125 45 1 0 \"b\r\n", {2}},
      {"start further along", kSize + "ch 8 50 1 0 \"a\r\nch 8.25 45 1 0 \"b\r\n", {1, 1}},
      {"start a twentieth back", kSize + "ch 8 50 1 0 \"a\r\nch 7.875 45 1 0 \"b\r\n", {2}},
      {"third pitch within a twentieth", kSize + "ch 8 50 1 0 \"a\r\nch 8 45 1 0 \"b\r\nch 8 39.875 1 0 \"c\r\n", {3}},
      {"third pitch beyond a twentieth: a note of two and a text",
       kSize + "ch 8 50 1 0 \"a\r\nch 8 45 1 0 \"b\r\nch 8 39.75 1 0 \"c\r\n",
       {2, 1}},
      {"another kind", kSize + "ch 8 50 1 0 \"a\r\ncn1\r\nch 8 45 1 0 \"b\r\n", {1, 1}},
      {"another height", kSize + "ch 8 50 1 0 \"a\r\ncn0 2.5 3 0 1\r\nch 8 45 1 0 \"b\r\n", {1, 1}},
      {"another spacing", kSize + "ch 8 50 1 0 \"a\r\ncn0 2.5 2.5 0.5 1\r\nch 8 45 1 0 \"b\r\n", {1, 1}},
      {"another direction", kSize + "ch 8 50 1 0 \"a\r\nch 8 45 0 1 \"b\r\n", {1, 1}},
      {"a line between the texts", kSize + "ch 8 50 1 0 \"a\r\n0 44 20 44\r\nch 8 45 1 0 \"b\r\n", {2}},
      {"another text between", kSize + "ch 8 50 1 0 \"a\r\nch 90 10 1 0 \"x\r\nch 8 45 1 0 \"b\r\n", {1, 1, 1}},
      {"no height", "cn0 2.5 0 0 1\r\nch 8 50 1 0 \"a\r\nch 8 50 1 0 \"b\r\n", {1, 1}},
      {"two notes in a row",
       kSize + "ch 8 50 1 0 \"a\r\nch 8 45 1 0 \"b\r\nch 30 50 1 0 \"c\r\nch 30 46 1 0 \"d\r\n",
       {2, 2}},
      // Turned by 30 degrees: each next start lies 4 below along (0.5, -0.866...).
      {"a note at 30 degrees",
       kSize + "ch 10 20 0.866025403784439 0.5 \"a\r\nch 12 16.5358983848622 0.866025403784439 0.5 \"b\r\n"
               "ch 14 13.0717967697245 0.866025403784439 0.5 \"c\r\n",
       {3}},
      {"no texts", "0 0 10 0\r\n", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.how);
    TJGdata g;
    ReadInto(g, c.lines);
    const std::vector<TNote> notes = FindNotes(g);
    EXPECT_EQ(c.expected, LineCounts(notes));
    // The notes must cover the text list without gap or overlap: each begins where the one before
    // ended. For counts {2, 1} the firsts are 0 and 2 and next ends at 3, the number of texts;
    // without texts it stays 0.
    size_t next = 0;
    for (const TNote& n : notes) {
      EXPECT_EQ(next, n.first);
      next += n.lines;
    }
    EXPECT_EQ(g.Texts().size(), next);
  }
}

TEST(Notes, PitchAndLeadsAreTheListingsData) {
  TJGdata g;
  ReadInto(g, kSize + "ch 8 50 1 0 \"a\r\nch 8 45 1 0 \"b\r\nch 8 40 1 0 \"c\r\nch 40 52 1 0 \"A\r\n");
  const std::vector<TNote> notes = FindNotes(g);
  // An assertion that ends the test, since the lines below index notes[0] and notes[1].
  ASSERT_EQ(2u, notes.size());
  EXPECT_EQ(5.0, notes[0].pitch);
  // A single text has no next line to measure to, and its pitch is 0.
  EXPECT_EQ(0.0, notes[1].pitch);
  // Leads are indices into the store's texts, not into the notes: the note holds texts 0 to 2, so
  // the single text's lead is 3.
  EXPECT_EQ((std::vector<size_t>{0, 3}), NoteLeads(notes));
}

struct TPt {
  double x, y;
  // Compares the doubles exactly, without tolerance, so expected positions must be values the
  // arithmetic reaches exactly. It takes -0 and 0 as equal; tests that care about the sign look at
  // the bits instead.
  bool operator==(const TPt&) const = default;
};

std::vector<TPt> Starts(const TJGdata& g) {
  std::vector<TPt> s;
  for (const TJwwEntText& t : g.Texts()) s.push_back({t.x1, t.y1});
  return s;
}

// Leaves direction at the default of TAlignMode; a test that needs another one sets it on the
// result.
TAlignMode Mode(TAlignAnchor a, TAlignReference r, TAlignSpacing s, double step = 0.0) {
  TAlignMode m;
  m.anchor = a;
  m.reference = r;
  m.spacing = s;
  m.step = step;
  return m;
}

// A note of three lines (3 high, pitch 5) at x 10, its second line an eighth
// further along, and two single texts.
const std::string kNoteAndTwo =
    "cn0 3 3 0 1\r\nch 10 50 1 0 \"first\r\nch 10.125 45 1 0 \"second\r\nch 10 40 1 0 \"third\r\n"
    "ch 40 52 1 0 \"A\r\nch 100 47 1 0 \"B\r\n";

TEST(Notes, ANoteMovesAsOneBlockInEveryMode) {
  constexpr auto kStart = TAlignAnchor::Start, kEnd = TAlignAnchor::End;
  constexpr auto kPoint = TAlignReference::Point1, kNearest = TAlignReference::NearestText;
  constexpr auto kNone = TAlignSpacing::None, kEven = TAlignSpacing::Even, kStep = TAlignSpacing::Step;
  struct TCase {
    const char* how;
    // With the axes unturned, as in these rows, 1 brings the y of the units together and 0 the x.
    int32_t choice;
    TAlignMode mode;
    std::string point1;
    std::vector<TPt> expected;
  };
  // Worked numbers: with the end anchor the first line ends at 10 + 1 = 11, so the whole note
  // shifts by -11 and its second line goes from 10.125 to -0.875. In the last row point 1 (10, 44)
  // is about 1 from the second line and 6 from the first, yet the texts go to y 50, the first
  // line's.
  const TCase cases[] = {
      {"垂直揃え: the note's first line and the two texts on point 1's y, the note's lines below it",
       1,
       Mode(kStart, kPoint, kNone),
       "hp1 0 100\r\n",
       {{10, 100}, {10.125, 95}, {10, 90}, {40, 100}, {100, 100}}},
      {"水平揃え: every start on point 1's x, the note keeping its pitch",
       0,
       Mode(kStart, kPoint, kNone),
       "hp1 0 100\r\n",
       {{0, 50}, {0.125, 45}, {0, 40}, {0, 52}, {0, 47}}},
      {"end anchor (start + the written vector (1, 0)): the first line's end to 0, the others by as much",
       0,
       Mode(kEnd, kPoint, kNone),
       "hp1 0 100\r\n",
       {{-1, 50}, {-0.875, 45}, {-1, 40}, {-1, 52}, {-1, 47}}},
      {"even spacing spaces the note and the texts, not the lines (10, 55, 100)",
       1,
       Mode(kStart, kPoint, kEven),
       "hp1 0 100\r\n",
       {{10, 100}, {10.125, 95}, {10, 90}, {55, 100}, {100, 100}}},
      {"a fixed step of 20 from the unit nearest point 1 (the note at 10)",
       1,
       Mode(kStart, kPoint, kStep, 20.0),
       "hp1 0 100\r\n",
       {{10, 100}, {10.125, 95}, {10, 90}, {30, 100}, {50, 100}}},
      {"the nearest text is a note's first line, never a later line: point 1 beside the second line",
       1,
       Mode(kStart, kNearest, kNone),
       "hp1 10 44\r\n",
       {{10, 50}, {10.125, 45}, {10, 40}, {40, 50}, {100, 50}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.how);
    TJGdata g;
    // The point's record goes in front of the texts, so the text indices are the same in every
    // row: 0 to 2 for the note, 3 and 4 for the single texts.
    ReadInto(g, c.point1 + kNoteAndTwo);
    const std::vector<TNote> notes = FindNotes(g);
    ASSERT_EQ((std::vector<size_t>{3, 1, 1}), LineCounts(notes));
    const TAlignPlan plan = PlanAlignmentOfNotes(g, c.choice, c.mode, notes);
    // In the last row the note already stands at its target y of 50 and the count is still 0, so a
    // text with nowhere to go is not counted here.
    EXPECT_EQ(0, plan.leftInPlace);
    // Strictly rising indices mean store order and no text moved twice. Starting at 1 keeps k - 1
    // in range, also for an empty plan.
    for (size_t k = 1; k < plan.moves.size(); ++k) EXPECT_LT(plan.moves[k - 1].text, plan.moves[k].text);
    ApplyAlignment(g, plan);
    EXPECT_EQ(c.expected, Starts(g));
  }
}

// At an axis angle the displacement has both parts: each other line's new
// anchor is its anchor plus the first line's displacement, bit for bit.
TEST(Notes, TheOtherLinesMoveByTheFirstLinesDisplacementBitForBit) {
  TJGdata g;
  // 0.1 and 100.3 have no exact binary form, so a line whose target was worked out by another
  // route could differ in its last bits.
  ReadInto(g, "hk 30\r\nhp1 0.1 100.3\r\n" + kNoteAndTwo);
  const std::vector<TNote> notes = FindNotes(g);
  const TAlignPlan plan =
      PlanAlignmentOfNotes(g, 1, Mode(TAlignAnchor::Start, TAlignReference::Point1, TAlignSpacing::None), notes);
  ASSERT_GE(plan.moves.size(), 3u);
  ASSERT_EQ(0u, plan.moves[0].text);
  // The displacement is taken back from the first line's rounded coordinates; the other lines must
  // be their own anchor plus exactly this difference.
  const double dx = plan.moves[0].toX - plan.moves[0].fromX, dy = plan.moves[0].toY - plan.moves[0].fromY;
  for (size_t k = 1; k < 3; ++k) {
    const TTextMove& m = plan.moves[k];
    EXPECT_EQ(k, m.text);
    EXPECT_EQ(std::bit_cast<uint64_t>(m.fromX + dx), std::bit_cast<uint64_t>(m.toX));
    EXPECT_EQ(std::bit_cast<uint64_t>(m.fromY + dy), std::bit_cast<uint64_t>(m.toY));
  }
}

// A start stored as -0 under 垂直揃え: x does not move, so every line keeps
// its -0, and each line is listed for its y alone.
TEST(Notes, ACoordinateThatDoesNotMoveKeepsItsBits) {
  TJGdata g;
  // Adding a displacement of 0 would not do: -0 + 0 is +0, and the sign would be lost.
  ReadInto(g, "hp1 0 100\r\n" + kSize + "ch -0 50 1 0 \"a\r\nch -0 45 1 0 \"b\r\n");
  const std::vector<TNote> notes = FindNotes(g);
  const TAlignPlan plan = PlanAlignmentOfNotes(g, 1, TAlignMode{}, notes);
  ASSERT_EQ(2u, plan.moves.size());
  ApplyAlignment(g, plan);
  // signbit is needed because -0 == 0 holds, so comparing values would pass either way.
  EXPECT_TRUE(std::signbit(g.Texts()[0].x1));
  EXPECT_TRUE(std::signbit(g.Texts()[1].x1));
  EXPECT_EQ(100.0, g.Texts()[0].y1);
  EXPECT_EQ(95.0, g.Texts()[1].y1);
}

bool SameMoves(const TAlignPlan& a, const TAlignPlan& b) {
  // The sizes are compared first, so the loop below can index both lists with the same k.
  if (a.moves.size() != b.moves.size() || a.leftInPlace != b.leftInPlace || a.hasReferenceText != b.hasReferenceText)
    return false;
  for (size_t k = 0; k < a.moves.size(); ++k) {
    const TTextMove &p = a.moves[k], &q = b.moves[k];
    // Comparing bits tells -0 from 0 and lets a NaN equal itself, neither of which == does.
    const auto same = [](double u, double v) { return std::bit_cast<uint64_t>(u) == std::bit_cast<uint64_t>(v); };
    if (p.text != q.text || !same(p.fromX, q.fromX) || !same(p.fromY, q.fromY) || !same(p.toX, q.toX) ||
        !same(p.toY, q.toY))
      return false;
  }
  return true;
}

// Texts of which no two make a note: planning on their notes is planning on
// the texts, bit for bit, in every mode.
TEST(Notes, SingleTextsPlanAsTheEngineAlone) {
  TJGdata g;
  ReadInto(g,
           "hk 30\r\nhp1 3.3 7.7\r\nhp2 40.1 -9\r\ncn0 3 3 0.5 1\r\nch 1.1 2.2 1 0 \"ab\r\nch 17 -3.3 0 0 \"漢字\r\n"
           "cn0 2 2 0 1\r\nch -8 40 0.5 0.5 \"x\r\nch 25.5 12 1 0 \"yz\r\n");
  const std::vector<TNote> notes = FindNotes(g);
  // Makes sure the premise holds: neighbouring texts differ in direction or in size, so none join.
  // The second text has a zero direction vector, which brings that case into every mode below.
  ASSERT_EQ((std::vector<size_t>{1, 1, 1, 1}), LineCounts(notes));
  // Runs 3 anchors, 2 references, 3 spacings, 2 directions and 2 choices, 72 combinations. The
  // plans are compared but not applied, so one store serves them all.
  for (TAlignAnchor a : {TAlignAnchor::Start, TAlignAnchor::Centre, TAlignAnchor::End}) {
    for (TAlignReference r : {TAlignReference::Point1, TAlignReference::NearestText}) {
      for (TAlignSpacing s : {TAlignSpacing::None, TAlignSpacing::Even, TAlignSpacing::Step}) {
        for (TAlignDirection d : {TAlignDirection::Axes, TAlignDirection::Points12}) {
          for (int32_t choice : {0, 1}) {
            TAlignMode m = Mode(a, r, s, 2.5);
            m.direction = d;
            EXPECT_TRUE(SameMoves(PlanAlignment(g, choice, m), PlanAlignmentOfNotes(g, choice, m, notes)));
          }
        }
      }
    }
  }
}

}  // namespace
