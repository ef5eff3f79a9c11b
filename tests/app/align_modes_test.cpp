// The alignment engine's modes: hand-computed cases per mode and combination,
// and the default mode against the tool's own arithmetic on every fixture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/Align.h"
#include "app/Job.h"
#include "app/Options.h"
#include "app/Words.h"
#include "tsurane/common/MyFunc.h"

namespace {

// One pair serves three uses below: a text's start, its vector, and an indicated point. In the
// expected lists it is a start, never an anchor.
struct TPt {
  double x, y;
};

struct TText {
  TPt start;
  TPt vector;  // as written: (0, 0) makes the drawn length the extent
  std::u16string st = u"x";
  double mw = 3.0, mh = 3.0, md = 0.5;
};

// Rows are initialised by position, so the field order here is the column order of every table
// below; a new field belongs at the end with a default, as refusal has. The expected starts are in
// file order, not in the order along the line, and a refused case lists the untouched starts.
struct TCase {
  const char* how;
  std::vector<TPt> expected;  // every text's start afterwards
  TAlignMode mode;
  int32_t choice;
  double jikukaku;
  std::optional<TPt> p1, p2;
  std::vector<TText> texts;
  TAlignRefusal refusal = TAlignRefusal::None;
};

// Builds only what the planner is given here: the axis angle, the indicated points and the text
// array with its count. It adds nothing to the order list, so such a store suits PlanAlignment and
// ApplyAlignment but not a test that visits or emits entities.
void Fill(TJGdata& g, const TCase& c) {
  g.Jikukaku = c.jikukaku;
  // Point 1 lives at index 1 and point 2 at index 2. A point that the case leaves empty keeps the
  // state of a new store, which is how the rows without a point 2 come to be refused.
  if (c.p1) g.IPoints[1] = TJwwIndPoint{true, c.p1->x, c.p1->y, 0};
  if (c.p2) g.IPoints[2] = TJwwIndPoint{true, c.p2->x, c.p2->y, 0};
  for (const TText& s : c.texts) {
    // The reference is filled at once and dropped before the next growth, since growing the array
    // may move its elements. The array can be longer than its count, so the tests read back
    // through Texts().
    TJwwEntText& t = GrowByBlock(g.EntText, g.EntTextN);
    t.x1 = s.start.x;
    t.y1 = s.start.y;
    t.x2 = s.vector.x;
    t.y2 = s.vector.y;
    t.st = s.st;
    t.mw = s.mw;
    t.mh = s.mh;
    t.md = s.md;
  }
}

// Sets the fields of anchor, line and spacing only; table, keepNotes, withLines and the tolerance
// keep the defaults of TAlignMode and are set by With further down. The step means drawing units,
// or with perHeight a multiple of a text's height.
TAlignMode Mode(TAlignAnchor a, TAlignReference r = TAlignReference::Point1, TAlignSpacing s = TAlignSpacing::None,
                TAlignDirection d = TAlignDirection::Axes, double step = 0.0, bool perHeight = false) {
  TAlignMode m;
  m.anchor = a;
  m.reference = r;
  m.spacing = s;
  m.direction = d;
  m.step = step;
  m.stepPerHeight = perHeight;
  return m;
}

constexpr auto kStart = TAlignAnchor::Start;
constexpr auto kCentre = TAlignAnchor::Centre;
constexpr auto kEnd = TAlignAnchor::End;
constexpr auto kPoint = TAlignReference::Point1;
constexpr auto kNearest = TAlignReference::NearestText;
constexpr auto kNone = TAlignSpacing::None;
constexpr auto kEven = TAlignSpacing::Even;
constexpr auto kStep = TAlignSpacing::Step;
constexpr auto kAxes = TAlignDirection::Axes;
constexpr auto kPoints = TAlignDirection::Points12;

const double kR3 = std::sqrt(3.0);

// Plans first, then applies, and checks both the moved store and the plan's own list. The plan is
// applied in refused cases too, so those rows also prove that applying a refused plan moves
// nothing.
void RunCases(const std::vector<TCase>& cases) {
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.how);
    TJGdata g;
    Fill(g, c);
    const TAlignPlan plan = PlanAlignment(g, c.choice, c.mode);
    EXPECT_EQ(c.refusal, plan.refusal);
    // Holds for every row, so a case in which a text cannot be placed does not fit this table; it
    // needs a test of its own, like the one with 1e308 below.
    EXPECT_EQ(0, plan.leftInPlace);
    ApplyAlignment(g, plan);
    // Stops the case when the counts differ, because the loop below indexes the expected starts,
    // the stored texts and the case's texts with the same i.
    ASSERT_EQ(c.expected.size(), g.Texts().size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "text " << i);
      const TJwwEntText& t = g.Texts()[i];
      // The tolerance is for rows at 30 degrees or with thirds, whose expected values are rounded
      // themselves. Bit-exact demands are in TheRulesHoldToTheBit.
      EXPECT_NEAR(c.expected[i].x, t.x1, 1e-12);
      EXPECT_NEAR(c.expected[i].y, t.y1, 1e-12);
      // Moved whole: the vector, sizes and string stay.
      EXPECT_EQ(c.texts[i].vector.x, t.x2);
      EXPECT_EQ(c.texts[i].vector.y, t.y2);
      EXPECT_EQ(c.texts[i].st, t.st);
      EXPECT_EQ(c.texts[i].mh, t.mh);
    }
    // Every listed move is a text that moved, from its anchor before.
    for (const TTextMove& m : plan.moves) {
      // The index comes from the plan under test, so it is checked before it is used to read
      // c.texts.
      ASSERT_LT(m.text, c.texts.size());
      // The store already holds the moved texts at this point, so the record as it was before is
      // rebuilt from the case to find the anchor the move must start from.
      TJwwEntText before{};
      before.x1 = c.texts[m.text].start.x;
      before.y1 = c.texts[m.text].start.y;
      before.x2 = c.texts[m.text].vector.x;
      before.y2 = c.texts[m.text].vector.y;
      before.st = c.texts[m.text].st;
      before.mw = c.texts[m.text].mw;
      before.md = c.texts[m.text].md;
      const TTextPoint a = AnchorOf(before, c.mode.anchor);
      // Exact equality is meant: the plan has to report the very anchor that AnchorOf computes for
      // the unmoved text, not one that is merely close.
      EXPECT_EQ(a.x, m.fromX);
      EXPECT_EQ(a.y, m.fromY);
    }
  }
}

// Width 3, spacing 0.5 unless said otherwise: "文字" is drawn 7 long, "ab" 3.5.
TEST(AlignModes, AnchorsAtAxisAnglesZeroThirtyAndNinety) {
  // Choice 0 at angle 0 gives the anchors point 1's x, choice 1 its y; the other coordinate stays.
  // In the first row the centres are at x = 2, 6.5 and 2.75, so reaching x = 10 takes shifts of 8,
  // 3.5 and 7.25, and the starts 0, 3 and 1 become 8, 6.5 and 8.25.
  RunCases({
      {"centre, same x: written vector, full-width and half-width drawn lengths",
       {{8, 0}, {6.5, 5}, {8.25, -2}},
       Mode(kCentre),
       0,
       0,
       TPt{10, 20},
       {},
       {{{0, 0}, {4, 0}}, {{3, 5}, {0, 0}, u"文字"}, {{1, -2}, {0, 0}, u"ab"}}},
      {"end, same y: an upright text and a drawn full-width one",
       {{0, 16}, {3, 20}},
       Mode(kEnd),
       1,
       0,
       TPt{10, 20},
       {},
       {{{0, 0}, {0, 4}}, {{3, 5}, {0, 0}, u"文字"}}},
      {"end of a free-size text (width 2.5, spacing 0.5): 3 + 1.5 + 1.5",
       {{4, 1}},
       Mode(kEnd),
       0,
       0,
       TPt{10, 0},
       {},
       {{{1, 1}, {0, 0}, u"字ab", 2.5, 3.5, 0.5}}},
      {"centre at 90 degrees, choice 0: the drawing's y becomes point 1's",
       {{2, 3}},
       Mode(kCentre),
       0,
       90,
       TPt{0, 5},
       {},
       {{{2, 1}, {0, 4}}}},
      // The line through the origin at 30 degrees; the end (3, 0) goes to its
      // foot 3 cos 30 (cos 30, sin 30) = (2.25, 3 sqrt 3 / 4).
      {"end at 30 degrees, choice 1", {{2.25 - 3, 0.75 * kR3}}, Mode(kEnd), 1, 30, TPt{0, 0}, {}, {{{0, 0}, {3, 0}}}},
      {"centre, texts already on the line stay",
       {{-1, 0}, {-3.5, 4}},
       Mode(kCentre),
       0,
       0,
       TPt{0, 9},
       {},
       {{{-1, 0}, {2, 0}}, {{-3.5, 4}, {0, 0}, u"文字"}}},
      {"no texts", {}, Mode(kEnd), 0, 0, TPt{1, 1}, {}, {}},
  });
}

TEST(AlignModes, OntoTheNearestText) {
  // Point 1 only picks the reference here; the line then runs through that text's anchor. In the
  // first row the start (-3, 1) is nearest to (0, 0), so all starts get x = -3. In the centre row
  // the long text wins although its start is 10 away, because its centre is at distance 0.
  RunCases({
      {"the nearest start stays, the others line up with it",
       {{-3, 5}, {-3, 1}, {-3, -9}},
       Mode(kStart, kNearest),
       0,
       0,
       TPt{0, 0},
       {},
       {{{5, 5}, {1, 0}}, {{-3, 1}, {1, 0}}, {{2, -9}, {1, 0}}}},
      {"ties go to the first in file order",
       {{1, 0}, {1, 1}, {1, 0}},
       Mode(kStart, kNearest),
       0,
       0,
       TPt{0, 0},
       {},
       {{{1, 0}, {1, 0}}, {{0, 1}, {1, 0}}, {{-1, 0}, {1, 0}}}},
      {"nearest by the anchor: a long text whose centre is at point 1",
       {{-10, 0}, {-1, 1}},
       Mode(kCentre, kNearest),
       0,
       0,
       TPt{0, 0},
       {},
       {{{-10, 0}, {20, 0}}, {{1, 1}, {2, 0}}}},
      {"coincident texts: the first is the reference, the second already on the line",
       {{2, 2}, {2, 2}, {2, 7}},
       Mode(kStart, kNearest),
       0,
       0,
       TPt{0, 0},
       {},
       {{{2, 2}, {1, 0}}, {{2, 2}, {1, 0}}, {{5, 7}, {1, 0}}}},
      {"one text stays", {{7, 8}}, Mode(kEnd, kNearest), 1, 30, TPt{0, 0}, {}, {{{7, 8}, {0, 0}, u"文字"}}},
  });
}

TEST(AlignModes, EvenSpacing) {
  // Texts are ranked by their place along the line, while the results stay in file order. In the
  // first row the y values 0, 7, 1, 10 rank as 0, 1, 7, 10, and the gaps become 10 / 3, so 7 goes
  // to 20 / 3 and 1 to 10 / 3. In the row by the end, the middle anchor goes to (1.5 + 15) / 2 =
  // 8.25, and a text 1 long then starts at 7.25.
  RunCases({
      {"a column (choice 0): the lowest and highest keep their y, the others share the space",
       {{10, 0}, {10, 20.0 / 3}, {10, 10.0 / 3}, {10, 10}},
       Mode(kStart, kPoint, kEven),
       0,
       0,
       TPt{10, 0},
       {},
       {{{0, 0}, {1, 0}}, {{1, 7}, {1, 0}}, {{2, 1}, {1, 0}}, {{3, 10}, {1, 0}}}},
      // Ends at 15, 1.5 and 4 along x: spread to 15, 1.5 and 8.25.
      {"a row (choice 1) by the end",
       {{8, 4}, {-2, 4}, {7.25, 4}},
       Mode(kEnd, kPoint, kEven),
       1,
       0,
       TPt{0, 4},
       {},
       {{{8, 9}, {0, 0}, u"文字"}, {{-2, -1}, {0, 0}, u"ab"}, {{3, 0}, {1, 0}}}},
      {"coincident anchors keep file order",
       {{0, 0}, {0, 3}, {0, 6}, {0, 9}},
       Mode(kStart, kPoint, kEven),
       0,
       0,
       TPt{0, 0},
       {},
       {{{0, 0}, {1, 0}}, {{5, 5}, {1, 0}}, {{5, 5}, {1, 0}}, {{0, 9}, {1, 0}}}},
      // At 90 degrees choice 0 puts every anchor on y = 2 and spreads along x
      // between 6 and -4 (the axis system's y runs along the drawing's -x).
      {"at 90 degrees",
       {{6, 2}, {-4, 2}, {1, 2}},
       Mode(kStart, kPoint, kEven),
       0,
       90,
       TPt{0, 2},
       {},
       {{{6, 0}, {1, 0}}, {{-4, 9}, {1, 0}}, {{0, 5}, {1, 0}}}},
      {"one text: only moved onto the line",
       {{5, 3}},
       Mode(kStart, kPoint, kEven),
       0,
       0,
       TPt{5, 0},
       {},
       {{{1, 3}, {1, 0}}}},
  });
}

TEST(AlignModes, FixedStep) {
  // One text keeps its place along the line and the others are stacked outward from it in their
  // order along the line, whatever their old gaps. In the third row (0, 3) is nearest to point 1,
  // so with step 2.5 the text above goes to 5.5 and those below to 0.5 and -2. With a step per
  // height the factor is applied to each placed text: 1.5 * 4 = 6 upward, 1.5 * 3 = 4.5 downward.
  RunCases({
      {"7.5 units from the text nearest point 1, both ways",
       {{10, 0}, {10, 7.5}, {10, -7.5}},
       Mode(kStart, kPoint, kStep, kAxes, 7.5),
       0,
       0,
       TPt{10, 0},
       {},
       {{{0, 0}, {1, 0}}, {{0, 20}, {1, 0}}, {{9, -30}, {1, 0}}}},
      {"1.5 times the height of the text being placed",
       {{10, 0}, {10, 6}, {10, -4.5}},
       Mode(kStart, kPoint, kStep, kAxes, 1.5, true),
       0,
       0,
       TPt{10, 0},
       {},
       {{{0, 0}, {1, 0}, u"x", 3, 2}, {{0, 20}, {1, 0}, u"x", 3, 4}, {{9, -30}, {1, 0}, u"x", 3, 3}}},
      {"from the reference text, which stays",
       {{0, 5.5}, {0, 0.5}, {0, -2}, {0, 3}},
       Mode(kStart, kNearest, kStep, kAxes, 2.5),
       0,
       0,
       TPt{0, 0},
       {},
       {{{5, 5}, {1, 0}}, {{-3, 1}, {1, 0}}, {{2, -9}, {1, 0}}, {{0, 3}, {1, 0}}}},
      // At 30 degrees choice 1 the line runs along (cos 30, sin 30) through
      // the origin; both texts' starts are on it, 2 and 10 along it.
      {"a row at 30 degrees: 4 along the line from the first",
       {{kR3, 1}, {3 * kR3, 3}},
       Mode(kStart, kPoint, kStep, kAxes, 4),
       1,
       30,
       TPt{0, 0},
       {},
       {{{kR3, 1}, {1, 0}}, {{5 * kR3, 5}, {1, 0}}}},
  });
}

TEST(AlignModes, AlongPointsOneAndTwo) {
  // The line comes from the two points alone, so choice and axis angle must have no effect. Even
  // spacing differs from the axes form: the outermost texts do not keep their places but go to the
  // two points, so starts at x = 2, 7 and 4 become 0, 10 and 5. Refusal depends on the points, not
  // on whether there is a text to move.
  RunCases({
      {"feet on the diagonal; a text on the line stays",
       {{5, 5}, {2, 2}, {3, 3}},
       Mode(kStart, kPoint, kNone, kPoints),
       0,
       0,
       TPt{0, 0},
       TPt{10, 10},
       {{{10, 0}, {1, 0}}, {{0, 4}, {1, 0}}, {{3, 3}, {1, 0}}}},
      {"the choice and the axis angle do not matter",
       {{5, 5}, {2, 2}},
       Mode(kStart, kPoint, kNone, kPoints),
       1,
       30,
       TPt{0, 0},
       TPt{10, 10},
       {{{10, 0}, {1, 0}}, {{0, 4}, {1, 0}}}},
      {"end of a half-width text onto x = 0",
       {{-3.5, 3}},
       Mode(kEnd, kPoint, kNone, kPoints),
       0,
       0,
       TPt{0, 0},
       TPt{0, 10},
       {{{2, 3}, {0, 0}, u"ab"}}},
      {"even: spread from the foot of point 1 to the foot of point 2",
       {{0, 0}, {10, 0}, {5, 0}},
       Mode(kStart, kPoint, kEven, kPoints),
       0,
       0,
       TPt{0, 0},
       TPt{10, 0},
       {{{2, 3}, {1, 0}}, {{7, -1}, {1, 0}}, {{4, 5}, {1, 0}}}},
      // Along (-1, 1) / sqrt 2 from point 1: (3, 4) is 1 / sqrt 2 along it.
      {"even, one text: only projected onto the line",
       {{1.5, 2.5}},
       Mode(kStart, kPoint, kEven, kPoints),
       0,
       0,
       TPt{2, 2},
       TPt{-1, 5},
       {{{3, 4}, {1, 0}}}},
      {"onto the nearest text, parallel to points 1 and 2",
       {{1, 2}, {5, 2}},
       Mode(kStart, kNearest, kNone, kPoints),
       0,
       0,
       TPt{0, 0},
       TPt{10, 0},
       {{{1, 2}, {1, 0}}, {{5, 7}, {1, 0}}}},
      {"no point 2: refused, nothing moves",
       {{3, 4}},
       Mode(kStart, kPoint, kNone, kPoints),
       0,
       0,
       TPt{0, 0},
       {},
       {{{3, 4}, {1, 0}}},
       TAlignRefusal::NoPoint2},
      {"point 2 on point 1: refused",
       {{3, 4}},
       Mode(kCentre, kPoint, kEven, kPoints),
       0,
       0,
       TPt{1, 1},
       TPt{1, 1},
       {{{3, 4}, {1, 0}}},
       TAlignRefusal::Point2AtPoint1},
      {"no texts, no point 2: still refused",
       {},
       Mode(kStart, kPoint, kNone, kPoints),
       0,
       0,
       TPt{0, 0},
       {},
       {},
       TAlignRefusal::NoPoint2},
  });
}

TEST(AlignModes, PlanListsOnlyTextsThatMoveAndTheReference) {
  // The expected starts stay empty because RunCases is not used here; the test reads the plan
  // itself and never applies it.
  TCase c{
      "", {}, Mode(kCentre, kNearest), 0, 0, TPt{0, 0}, {}, {{{-1, 0}, {2, 0}}, {{4, 4}, {2, 0}}, {{0, 9}, {2, 0}}}};
  TJGdata g;
  Fill(g, c);
  const TAlignPlan plan = PlanAlignment(g, 0, c.mode);
  // The index of the reference text is read only once the plan says that it has one.
  ASSERT_TRUE(plan.hasReferenceText);
  EXPECT_EQ(0u, plan.referenceText);
  // Text 0's centre is point 1: it stays; the others' centres go to x = 0.
  ASSERT_EQ(2u, plan.moves.size());
  // The moves give anchors, not starts. Text 1 starts at x = 4 with a vector of 2, so its centre
  // moves from 5 to 0; text 2 starts at 0 and moves from 1 to 0. The y of 9 is carried through
  // unchanged.
  EXPECT_EQ(1u, plan.moves[0].text);
  EXPECT_EQ(5.0, plan.moves[0].fromX);
  EXPECT_EQ(0.0, plan.moves[0].toX);
  EXPECT_EQ(2u, plan.moves[1].text);
  EXPECT_EQ(1.0, plan.moves[1].fromX);
  EXPECT_EQ(0.0, plan.moves[1].toX);
  EXPECT_EQ(9.0, plan.moves[1].toY);
}

TEST(AlignModes, TextsWhosePlaceWouldNotBeFiniteStay) {
  // The first text's end is at -1.7e308: moving it by 2.7e308 overflows.
  const TCase c{"", {}, Mode(kEnd), 0, 0, TPt{1e308, 0}, {}, {{{-1.7e308, 0}, {0, 0}}, {{1, 1}, {0, 0}}}};
  TJGdata g;
  Fill(g, c);
  const TAlignPlan plan = PlanAlignment(g, 0, c.mode);
  // A text whose new place would overflow is counted and keeps its start, and it does not hold up
  // the rest: the second text is still aligned. The largest double is about 1.8e308, so the shift
  // of 2.7e308 would be infinite.
  EXPECT_EQ(1, plan.leftInPlace);
  ApplyAlignment(g, plan);
  EXPECT_EQ(-1.7e308, g.Texts()[0].x1);
  EXPECT_EQ(1e308, g.Texts()[1].x1);  // its end's 1.75 is below the last bit there
}

// ---- The modes' arithmetic, to the bit --------------------------------------------

struct TBitCase {
  // Like TCase, but without an axis angle, since every row here runs at angle 0.
  const char* how;
  std::vector<TPt> expected;   // every text's start afterwards, bit for bit
  std::vector<size_t> listed;  // the texts the plan lists as moving
  // Empty means that the plan must report no reference text at all, which is so for the rows that
  // align to point 1.
  std::optional<size_t> reference;
  TAlignMode mode;
  int32_t choice;
  std::optional<TPt> p1, p2;
  std::vector<TText> texts;
};

// Compares representations, because == takes 0.0 and -0.0 as equal and would let a lost sign pass.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// These rows pin what a tolerance would hide: coordinates that must not be touched, which texts
// count as moved, and who wins a tie. In the first row the shift in y is zero, yet adding it would
// spoil the second text, since -0.0 + 0.0 is 0.0. The rows with a reference in even spacing show
// that it fixes the line only: in the middle, at y = 5 between 0 and 12, it still moves to 6.
TEST(AlignModes, TheRulesHoldToTheBit) {
  // Chosen so that plain squared distances fail: the square of 2^600 is 2^1200, beyond the range
  // of a double, and the square of the smallest subnormal, 2^-1074, rounds to 0. Either way
  // different distances would look equal and the first text would win wrongly.
  const double big = 0x1p600, tiny = 0x1p-1074;
  // Several rows differ only in the last bit that decides. 3, 4, 5 scaled by 2^600 is an exact tie
  // and goes to the first text; raising the 4 by one step of nextafter makes the second the
  // nearest. In the row near 1e300 the squares differ by one part in 2^70, finer than the 53 bits
  // of a double.
  const TBitCase cases[] = {
      {"moved whole: the centre's y does not move, so the start keeps 0.1 and -0",
       {{-2, 0.1}, {-2, -0.0}},
       {0, 1},
       {},
       Mode(kCentre),
       0,
       TPt{0, 0},
       {},
       {{{1, 0.1}, {4, 0}}, {{1, -0.0}, {4, 0}}}},
      {"a start stored as -0 and written as 0 is no move",
       {{-0.0, 5}, {0, 5}},
       {1},
       {},
       TAlignMode{},
       0,
       TPt{0, 0},
       {},
       {{{-0.0, 5}, {1, 0}}, {{7, 5}, {1, 0}}}},
      // 0.2 + (0.9 - 0.2) * 1 is 0.8999999999999999.
      {"even: the first and the last keep their positions exactly and are not listed",
       {{0, 0.2}, {0, 0.55}, {0, 0.9}},
       {1},
       {},
       Mode(kStart, kPoint, kEven),
       0,
       TPt{0, 0},
       {},
       {{{0, 0.2}, {1, 0}}, {{5, 0.5}, {1, 0}}, {{0, 0.9}, {1, 0}}}},
      {"even, p1-p2, one text that is the nearest-text reference: it stays",
       {{3, 4}},
       {},
       0,
       Mode(kStart, kNearest, kEven, kPoints),
       0,
       TPt{2, 2},
       TPt{-1, 5},
       {{{3, 4}, {1, 0}}}},
      {"even: the reference in the middle moves along the line",
       {{0, 0}, {0, 6}, {0, 12}},
       {1},
       1,
       Mode(kStart, kNearest, kEven),
       0,
       TPt{0, 6},
       {},
       {{{0, 0}, {1, 0}}, {{0, 5}, {1, 0}}, {{0, 12}, {1, 0}}}},
      {"even: the outermost reference stays",
       {{0, 0}, {0, 6}, {0, 12}},
       {1},
       0,
       Mode(kStart, kNearest, kEven),
       0,
       TPt{0, -1},
       {},
       {{{0, 0}, {1, 0}}, {{0, 5}, {1, 0}}, {{0, 12}, {1, 0}}}},
      {"p1-p2 with the nearest text: the frame from point 1, the reference keeps its place across",
       {{1, 2}, {4, 2}},
       {1},
       0,
       Mode(kStart, kNearest, kNone, kPoints),
       0,
       TPt{0, 0},
       TPt{8, 0},
       {{{1, 2}, {1, 0}}, {{4, -3}, {1, 0}}}},
      {"step from the nearest text: a tie goes to the first in file order, not the first along the line",
       {{0, 5}, {0, 3}},
       {1},
       {},
       Mode(kStart, kPoint, kStep, kAxes, 2),
       0,
       TPt{0, 0},
       {},
       {{{0, 5}, {1, 0}}, {{0, -5}, {1, 0}}}},
      // Squares 1e600 and 1e600 + 8.5e578: one part in 2^70 apart.
      {"nearest near 1e300: the square a part in 2^70 smaller wins",
       {{1e300, 0}, {1e300, 0}},
       {0},
       1,
       Mode(kStart, kNearest),
       1,
       TPt{0, 0},
       {},
       {{{1e300, 0x1p-35 * 1e300}, {1, 0}}, {{1e300, 0}, {1, 0}}}},
      {"nearest: an exact tie of 3-4-5 at 2^600 goes to the first",
       {{3 * big, 4 * big}, {5 * big, 4 * big}},
       {1},
       0,
       Mode(kStart, kNearest),
       1,
       TPt{0, 0},
       {},
       {{{3 * big, 4 * big}, {1, 0}}, {{5 * big, 0}, {1, 0}}}},
      {"nearest: one unit more at 2^600 loses the tie",
       {{3 * big, 0}, {5 * big, 0}},
       {0},
       1,
       Mode(kStart, kNearest),
       1,
       TPt{0, 0},
       {},
       {{{3 * big, std::nextafter(4 * big, 1e300)}, {1, 0}}, {{5 * big, 0}, {1, 0}}}},
      {"nearest: an exact tie of subnormals goes to the first",
       {{3 * tiny, 4 * tiny}, {5 * tiny, 4 * tiny}},
       {1},
       0,
       Mode(kStart, kNearest),
       1,
       TPt{0, 0},
       {},
       {{{3 * tiny, 4 * tiny}, {1, 0}}, {{5 * tiny, 0}, {1, 0}}}},
  };
  for (const TBitCase& c : cases) {
    SCOPED_TRACE(c.how);
    TJGdata g;
    // Fill does not read the expected starts, so they are left empty; the 0 is the axis angle.
    Fill(g, TCase{c.how, {}, c.mode, c.choice, 0, c.p1, c.p2, c.texts});
    const TAlignPlan plan = PlanAlignment(g, c.choice, c.mode);
    std::vector<size_t> listed;
    for (const TTextMove& m : plan.moves) listed.push_back(m.text);
    // The order counts as well as the set: the plan lists its moves in file order.
    EXPECT_EQ(c.listed, listed);
    EXPECT_EQ(c.reference.has_value(), plan.hasReferenceText);
    if (c.reference) {
      EXPECT_EQ(*c.reference, plan.referenceText);
    }
    ApplyAlignment(g, plan);
    ASSERT_EQ(c.expected.size(), g.Texts().size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "text " << i);
      EXPECT_PRED2(SameBits, c.expected[i].x, g.Texts()[i].x1);
      EXPECT_PRED2(SameBits, c.expected[i].y, g.Texts()[i].y1);
    }
  }
}

// ---- The default mode is the tool's own arithmetic ---------------------------

// The alignment as the tool has always done it, written out here on its own.
std::string FileBytes(const std::filesystem::path& p) {
  // Binary mode keeps CR LF as it is in the file, which the byte comparisons need. A file that
  // cannot be opened gives an empty string, not an error, so it shows up as a failed comparison in
  // the caller.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The default mode's plan, committed as OK commits it, writes the answers
// the host expects, byte for byte (the expected files were made apart from
// this code).
TEST(AlignModes, DefaultModeWritesTheWindowsExpectedFiles) {
  const std::filesystem::path e2e = std::filesystem::path(JW_TEST_DATA_DIR) / ".." / "e2e" / "data";
  const struct {
    int32_t choice;
    const char* expected;
  } rows[] = {{0, "expected_horizontal.txt"}, {1, "expected_vertical.txt"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.expected);
    // The empty mode in the request is the default TAlignMode: starts onto point 1, no spacing,
    // along the axes. Choice 0 belongs to the horizontal answer and choice 1 to the vertical one.
    TPrepared p = Prepare(TJobSource{(e2e / "JWC_TEMP.TXT").u16string()}, TJobRequest{r.choice, {}, {}});
    ASSERT_TRUE(p.Committable());
    std::string bytes;
    ASSERT_TRUE(Commit(p, TJobTarget{TJobTarget::TKind::kBytes, u"", &bytes}).saved);
    EXPECT_EQ(FileBytes(e2e / r.expected), bytes);
  }
}

// Walks the data folder at run time, so a file added there becomes a case for every mode and both
// choices without any change here. The walk has no fixed order, so the tests must not depend on
// it. The two drawings kept outside that folder are added by hand.
std::vector<std::filesystem::path> Fixtures() {
  const std::filesystem::path data(JW_TEST_DATA_DIR);
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(data)) {
    if (e.is_regular_file()) files.push_back(e.path());
  }
  files.push_back(data / ".." / "e2e" / "data" / "JWC_TEMP.TXT");
  files.push_back(data / ".." / ".." / "packaging" / "example" / "JWC_TEMP.TXT");
  return files;
}

// What a dry run lists is what OK does: on every fixture, in every mode, the
// texts whose start the commit changed are exactly the plan's moves, each
// by its anchor's move.
TEST(AlignModes, TheCommitMovesExactlyThePlannedTexts) {
  std::vector<TAlignMode> modes = {TAlignMode{},
                                   Mode(kCentre),
                                   Mode(kEnd, kNearest),
                                   Mode(kStart, kPoint, kEven),
                                   Mode(kCentre, kNearest, kStep, kAxes, 1.5, true),
                                   Mode(kStart, kPoint, kNone, kPoints),
                                   Mode(kEnd, kPoint, kEven, kPoints)};
  for (const auto& f : Fixtures()) {
    for (size_t m = 0; m < modes.size(); ++m) {
      for (int32_t choice : {0, 1}) {
        SCOPED_TRACE(testing::Message() << f.string() << ", mode " << m << ", choice " << choice);
        // The same job is prepared twice because Commit changes the store it is given. This one is
        // never committed and so still holds the starts to compare with.
        TPrepared before = Prepare(TJobSource{f.u16string()}, TJobRequest{choice, modes[m], {}});
        TPrepared p = Prepare(TJobSource{f.u16string()}, TJobRequest{choice, modes[m], {}});
        // The fixtures are not chosen for these modes, and some combinations cannot be committed,
        // for example along two points in a drawing without point 2. Those are passed over.
        if (!p.Committable()) continue;
        const std::vector<TTextMove> moves = p.plan.moves;
        std::string bytes;
        ASSERT_TRUE(Commit(p, TJobTarget{TJobTarget::TKind::kBytes, u"", &bytes}).saved);
        const auto was = before.store->Texts();
        const auto now = p.store->Texts();
        ASSERT_EQ(was.size(), now.size());
        std::vector<size_t> changed, planned;
        for (size_t i = 0; i < now.size(); ++i) {
          // Bits are compared, not values, so a start that went from -0 to 0 counts as changed and
          // would have to be in the plan.
          if (std::memcmp(&was[i].x1, &now[i].x1, sizeof(double)) != 0 ||
              std::memcmp(&was[i].y1, &now[i].y1, sizeof(double)) != 0) {
            changed.push_back(i);
          }
        }
        for (const TTextMove& mv : moves) {
          planned.push_back(mv.text);
          const TTextPoint to = AnchorOf(now[mv.text], modes[m].anchor);
          // The anchor is computed again from the moved start, which rounds, so the tolerance
          // grows with the coordinate: 1e-9 near zero, about 1e-6 at 1000.
          EXPECT_NEAR(mv.toX, to.x, 1e-9 * (1 + std::fabs(mv.toX)));
          EXPECT_NEAR(mv.toY, to.y, 1e-9 * (1 + std::fabs(mv.toY)));
        }
        // The changed texts are gathered in ascending order, so this also demands that the plan
        // lists each moved text once and in file order.
        EXPECT_EQ(planned, changed);
      }
    }
  }
}

// ---- Options and the window's words -------------------------------------------

// Every argument parsed as the front ends do; the first problem is returned.
std::string ParseAll(const std::vector<std::u16string>& args, TAlignMode& mode) {
  // An option written with its value apart takes two arguments: the parser leaves i on the value
  // and the loop's ++i steps past it. When an argument is not taken, i must not have moved, so
  // that a front end can try the same argument as an option of its own.
  for (size_t i = 0; i < args.size(); ++i) {
    std::string error;
    const size_t before = i;
    switch (ParseAlignOption(args, i, mode, error)) {
      case TAlignOptionParse::NotMine:
        EXPECT_EQ(before, i);
        return "not mine";
      case TAlignOptionParse::Bad:
        EXPECT_EQ(before, i);
        return error;
      case TAlignOptionParse::Taken:
        break;
    }
  }
  // Some conflicts can be judged only when all arguments are in, because the order is free:
  // --tolerance may come before the --table that it needs. An empty string means that no problem
  // was found.
  return ModeConflict(mode);
}

// A negative tolerance stands for none given. Zero is a valid value, so haveTolerance keeps
// "--tolerance=0" apart from no option at all.
TAlignMode With(TAlignMode m, bool table, bool keepNotes, bool withLines, double tolerance = -1.0) {
  m.table = table;
  m.keepNotes = keepNotes;
  m.withLines = withLines;
  m.haveTolerance = tolerance >= 0.0;
  m.tolerance = tolerance >= 0.0 ? tolerance : 0.0;
  return m;
}

TEST(AlignModes, OptionsGiveTheirModes) {
  struct TRow {
    TAlignMode expected;
    std::vector<std::u16string> args;
  };
  // Besides the plain forms, the rows fix that a later option replaces an earlier one of its kind
  // (centre, then end gives end), that the default can be named outright, and that "center" and
  // the short "--with" are accepted.
  const TRow rows[] = {
      {TAlignMode{}, {}},
      {Mode(kCentre), {u"--anchor", u"centre"}},
      {Mode(kCentre), {u"--anchor=center"}},
      {Mode(kEnd), {u"--anchor", u"centre", u"--anchor=end"}},
      {Mode(kStart, kNearest), {u"--to", u"nearest-text"}},
      {Mode(kStart, kPoint, kEven), {u"--spacing=even"}},
      {Mode(kStart, kPoint, kStep, kAxes, 7.5), {u"--step", u"7.5"}},
      {Mode(kStart, kPoint, kStep, kAxes, 1.5, true), {u"--step=1.5h"}},
      {Mode(kEnd, kNearest, kEven, kPoints),
       {u"--along", u"p1p2", u"--to=nearest-text", u"--spacing", u"even", u"--anchor", u"end"}},
      {TAlignMode{}, {u"--along=p1p2", u"--along=axes", u"--to=point", u"--spacing=none"}},
      {Mode(TAlignAnchor::Decimal), {u"--anchor", u"decimal"}},
      {With(Mode(kStart), true, false, false), {u"--table"}},
      {With(Mode(kStart, kPoint, kEven), true, false, false, 0.0), {u"--spacing=even", u"--tolerance=0", u"--table"}},
      {With(Mode(kEnd), true, false, true, 1.25), {u"--table", u"--tolerance", u"1.25", u"--anchor=end", u"--with"}},
      {With(Mode(TAlignAnchor::Decimal, kNearest), false, true, true),
       {u"--keep-notes", u"--with-lines", u"--to=nearest-text", u"--anchor=decimal"}},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(testing::Message() << r.args.size() << " arguments");
    TAlignMode m;
    EXPECT_EQ("", ParseAll(r.args, m));
    // The modes are compared field by field, so a field added to TAlignMode is not checked until
    // it gets a line here.
    EXPECT_EQ(r.expected.anchor, m.anchor);
    EXPECT_EQ(r.expected.reference, m.reference);
    EXPECT_EQ(r.expected.spacing, m.spacing);
    EXPECT_EQ(r.expected.step, m.step);
    EXPECT_EQ(r.expected.stepPerHeight, m.stepPerHeight);
    EXPECT_EQ(r.expected.direction, m.direction);
    EXPECT_EQ(r.expected.table, m.table);
    EXPECT_EQ(r.expected.haveTolerance, m.haveTolerance);
    EXPECT_EQ(r.expected.tolerance, m.tolerance);
    EXPECT_EQ(r.expected.keepNotes, m.keepNotes);
    EXPECT_EQ(r.expected.withLines, m.withLines);
    // Each of these switches alone must make the mode count as not default, even when anchor, line
    // and spacing are the usual ones.
    if (m.table || m.keepNotes || m.withLines) {
      EXPECT_FALSE(m.IsDefault());
    }
  }
}

TEST(AlignModes, BadOptionsAreNamed) {
  struct TRow {
    std::string expected;
    std::vector<std::u16string> args;
  };
  // The whole message is compared, so rewording one in the parser means changing it here. Of
  // --spacing even and --step, the one that comes second is blamed. 1e999 is refused because it
  // exceeds the range of a double, 7.5mm because of what follows the number. "--anchorage" shows
  // that a longer word starting like an option is not taken for it.
  const TRow rows[] = {
      {"--anchor: needs a value (see --help)", {u"--anchor"}},
      {"--anchor 'middle': give start, centre, end or decimal", {u"--anchor", u"middle"}},
      {"--to 'text': give point or nearest-text", {u"--to=text"}},
      {"--step '0': give a number greater than 0, or such a number and h (1.5h)", {u"--step", u"0"}},
      {"--step '-2': give a number greater than 0, or such a number and h (1.5h)", {u"--step=-2"}},
      {"--step '1e999': give a number greater than 0, or such a number and h (1.5h)", {u"--step=1e999"}},
      {"--step '7.5mm': give a number greater than 0, or such a number and h (1.5h)", {u"--step=7.5mm"}},
      {"--step 'h': give a number greater than 0, or such a number and h (1.5h)", {u"--step=h"}},
      {"--step '2': choose one of --spacing even and --step", {u"--spacing=even", u"--step=2"}},
      {"--spacing 'even': choose one of --spacing even and --step", {u"--step=2", u"--spacing", u"even"}},
      {"--along 'p1': give axes or p1p2", {u"--along", u"p1"}},
      {"--tolerance: needs a value (see --help)", {u"--table", u"--tolerance"}},
      {"--tolerance '-1': give a number of drawing units, 0 or more", {u"--table", u"--tolerance=-1"}},
      {"--tolerance 'inf': give a number of drawing units, 0 or more", {u"--table", u"--tolerance=inf"}},
      {"--tolerance '2mm': give a number of drawing units, 0 or more", {u"--table", u"--tolerance=2mm"}},
      {"--tolerance goes with --table", {u"--tolerance=2"}},
      {"--table evens its rows with --spacing even; --step does not go with it", {u"--step=2", u"--table"}},
      {"--table places its columns by point 1; --to nearest-text does not go with it",
       {u"--table", u"--to", u"nearest-text"}},
      {"--table runs along the axes; --along p1p2 does not go with it", {u"--along=p1p2", u"--table"}},
      {"--table puts every text in a cell of its own; --keep-notes does not go with it", {u"--keep-notes", u"--table"}},
      {"not mine", {u"--anchorage"}},
      {"not mine", {u"--horizontal"}},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.expected);
    TAlignMode m;
    EXPECT_EQ(r.expected, ParseAll(r.args, m));
  }
}

// The window program's command line: mode options only.
TEST(AlignModes, AWholeCommandLineOfModeOptions) {
  TAlignMode m;
  std::string error;
  // No arguments at all is a success and leaves the mode as it was, here the default.
  EXPECT_TRUE(ParseAlignOptions({}, m, error));
  EXPECT_TRUE(m.IsDefault());
  EXPECT_TRUE(ParseAlignOptions({u"--anchor", u"end", u"--spacing=even"}, m, error));
  EXPECT_EQ(kEnd, m.anchor);
  EXPECT_EQ(kEven, m.spacing);
  // No other parser gets a turn after this one, so an argument that is not a mode option is an
  // error here, where ParseAll only reports it as not its own.
  EXPECT_FALSE(ParseAlignOptions({u"--anchor=centre", u"--horizontal"}, m, error));
  EXPECT_EQ("unknown option '--horizontal'", error);
  EXPECT_FALSE(ParseAlignOptions({u"--along"}, m, error));
  EXPECT_EQ("--along: needs a value (see --help)", error);
}

TEST(AlignModes, TheWindowNamesTheModeAndWhatOkWillDo) {
  struct TRow {
    std::u16string name, status;
    TAlignMode mode;
    TAlignRefusal refusal;
  };
  // The name depends on the mode alone. The status depends on the refusal too: once there is one,
  // its reason replaces the description, while the name stays the same. The default mode has an
  // empty name, and the title then has no brackets.
  const TRow rows[] = {
      {u"", u"始点を指示点1に揃えます", TAlignMode{}, TAlignRefusal::None},
      {u"中心揃え", u"中心を指示点1に揃えます", Mode(kCentre), TAlignRefusal::None},
      {u"終点揃え", u"終点を指示点1に揃えます", Mode(kEnd), TAlignRefusal::None},
      {u"最寄りの文字へ", u"始点を最寄りの文字に揃えます", Mode(kStart, kNearest), TAlignRefusal::None},
      {u"等間隔", u"始点を指示点1に揃え、等間隔に並べます", Mode(kStart, kPoint, kEven), TAlignRefusal::None},
      {u"間隔7.5", u"始点を指示点1に揃え、間隔7.5で並べます", Mode(kStart, kPoint, kStep, kAxes, 7.5),
       TAlignRefusal::None},
      {u"間隔1.5H", u"始点を指示点1に揃え、文字高の1.5倍の間隔で並べます",
       Mode(kStart, kPoint, kStep, kAxes, 1.5, true), TAlignRefusal::None},
      {u"2点の線上", u"始点を指示点1と2を結ぶ線に揃えます", Mode(kStart, kPoint, kNone, kPoints), TAlignRefusal::None},
      {u"中心揃え・最寄りの文字へ・2点の線上", u"中心を最寄りの文字に、指示点1と2を結ぶ線の向きで揃えます",
       Mode(kCentre, kNearest, kNone, kPoints), TAlignRefusal::None},
      {u"2点の線上", u"指示点2がありません（OKは無効）", Mode(kStart, kPoint, kNone, kPoints), TAlignRefusal::NoPoint2},
      {u"2点の線上・等間隔", u"指示点2が指示点1と同じです（OKは無効）", Mode(kStart, kPoint, kEven, kPoints),
       TAlignRefusal::Point2AtPoint1},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(testing::Message() << "row with status of " << r.status.size() << " units");
    EXPECT_EQ(r.name, AlignModeName(r.mode));
    EXPECT_EQ(r.status, AlignModeStatus(r.mode, r.refusal));
    EXPECT_EQ(r.name.empty() ? u"Tsurane" : u"Tsurane [" + r.name + u"]", TitleWithMode(u"Tsurane", r.mode));
  }
}

// Split at spaces, as the BAT's command line passes the options.
std::vector<std::u16string> Words(const std::string& s) {
  std::vector<std::u16string> words;
  std::u16string w;
  // The added space ends the last word, and the check for an empty w drops the gaps that several
  // spaces would leave. Characters are widened one by one, which is right for ASCII, and quotes
  // have no special meaning.
  for (char c : s + " ") {
    if (c != ' ') {
      w.push_back(static_cast<char16_t>(c));
    } else if (!w.empty()) {
      words.push_back(w);
      w.clear();
    }
  }
  return words;
}

// Every BAT of the zip: CR LF lines, the memo first, the directives the host
// reads, point 2 asked for exactly when the mode needs it, and options the
// program takes.
TEST(AlignModes, EveryBatIsOneMenuEntryWithOptionsTheProgramTakes) {
  const std::filesystem::path packaging = std::filesystem::path(JW_TEST_DATA_DIR) / ".." / ".." / "packaging";
  // The empty quotes are the window title for start; without them the quoted program path would be
  // taken as the title. With /wait the batch goes on only after the program has ended, and %~dp0
  // is the folder of the batch file itself.
  const std::string start = "start /wait \"\" \"%~dp0Tsurane.exe\"";
  size_t bats = 0;
  for (const auto& e : std::filesystem::directory_iterator(packaging)) {
    if (e.path().extension() != ".bat") continue;
    ++bats;
    SCOPED_TRACE(e.path().filename().string());
    const std::string bytes = FileBytes(e.path());
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2) {
      lines.push_back(bytes.substr(from, at - from));
    }
    // After the loop, from stands just behind the last CR LF, so it equals the size only if
    // nothing follows that line end. For a file ending in "exit" without one, the four bytes left
    // over would fail here.
    ASSERT_EQ(bytes.size(), from) << "a line without CR LF";
    // The checks below index up to lines[7], which needs eight lines.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_TRUE(lines[0].starts_with("REM ") && lines[0].find('#') == std::string::npos) << lines[0];
    EXPECT_EQ("REM #jww", lines[1]);
    EXPECT_EQ("REM #cd", lines[2]);
    const std::string& command = lines.back();
    ASSERT_TRUE(command.starts_with(start)) << command;
    TAlignMode mode;
    EXPECT_EQ("", ParseAll(Words(command.substr(start.size())), mode));
    // With the lines the host hands over everything inside the frame.
    EXPECT_EQ(mode.withLines ? "REM #h1" : "REM #h3", lines[3]);
    EXPECT_TRUE(lines[4].starts_with("REM #hc "));
    EXPECT_TRUE(lines[5].starts_with("REM #1 "));
    // The request for point 2 is an optional line that pushes the rest down by one: "REM #e" is
    // then at index 7, not 6, and the file has nine lines, not eight. It must be there exactly
    // when the options choose the line through points 1 and 2.
    const bool asksPoint2 = lines[6].starts_with("REM #2 ");
    EXPECT_EQ("REM #e", lines[asksPoint2 ? 7 : 6]);
    ASSERT_EQ(asksPoint2 ? 9u : 8u, lines.size());
    EXPECT_EQ(asksPoint2, mode.direction == TAlignDirection::Points12);
    // Works in both directions: Tsurane.bat must give the default mode, and every other batch file
    // must pass options that change it.
    EXPECT_EQ(e.path().filename() == "Tsurane.bat", mode.IsDefault());
  }
  // Keeps the test from passing without having checked anything, as it would if the folder held no
  // batch files.
  EXPECT_GE(bats, 6u);
}

}  // namespace
