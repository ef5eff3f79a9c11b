// The table: rows and columns found, lines and baselines chosen, the moves,
// and the refusals, on hand-computed tables.
//
// Sizes: width 3, spacing 0.5, height 3 unless said otherwise, so a
// half-width character is drawn 1.75 long, a full-width one 3.5, and the
// default row tolerance is 1.5.
#include "app/Table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/testutil.h"
#include "tsurane/common/MyFunc.h"

namespace {

struct TPt {
  double x, y;
};

TPt Turn(TPt p, double angle) {
  TPt r{};
  RotPoint(p.x, p.y, 0, 0, angle, r.x, r.y);
  return r;
}

TJwwEntText& Add(TJGdata& g, std::u16string st, double x, double y, double x2 = 0, double y2 = 0) {
  TJwwEntText& t = GrowByBlock(g.EntText, g.EntTextN);
  t.x1 = x;
  t.y1 = y;
  t.x2 = x2;
  t.y2 = y2;
  t.st = std::move(st);
  t.mw = 3;
  t.mh = 3;
  t.md = 0.5;
  return t;
}

// The schedule: a text column, an integer column and a ragged column of
// numbers, four rows; a vertical note beside it and a line under it.
TJGdata Schedule() {
  TJGdata g;
  EXPECT_TRUE(g.ReadTempFile(testutil::DataDir() / "table" / "schedule.txt").complete());
  EXPECT_EQ(13u, g.Texts().size());
  return g;
}

// The same drawing turned by angle about the origin, drawn in a drawing
// whose axes are turned by it.
void TurnDrawing(TJGdata& g, double angle) {
  g.Jikukaku = angle;
  for (TJwwEntText& t : g.Texts()) {
    const TPt s = Turn({t.x1, t.y1}, angle), v = Turn({t.x2, t.y2}, angle);
    t.x1 = s.x;
    t.y1 = s.y;
    t.x2 = v.x;
    t.y2 = v.y;
  }
}

struct TMoveCase {
  size_t text;
  TPt from, to;  // the anchor, in the turned axes
};

struct TCell {
  size_t text, row, column;
};

void ExpectCells(const std::vector<TCell>& expected, const TTablePlan& plan) {
  ASSERT_EQ(expected.size(), plan.cells.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "cell " << k);
    EXPECT_EQ(expected[k].text, plan.cells[k].text);
    EXPECT_EQ(expected[k].row, plan.cells[k].row);
    EXPECT_EQ(expected[k].column, plan.cells[k].column);
  }
}

// The moves in the turned axes (exactly at angle 0, else within rounding).
void ExpectMoves(const std::vector<TMoveCase>& expected, const TTablePlan& plan, double angle) {
  ASSERT_EQ(expected.size(), plan.moves.size());
  const double eps = angle == 0 ? 0.0 : 1e-9;
  for (size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "move of text " << expected[k].text);
    const TTextMove& m = plan.moves[k];
    EXPECT_EQ(expected[k].text, m.text);
    const TPt from = Turn({m.fromX, m.fromY}, -angle), to = Turn({m.toX, m.toY}, -angle);
    EXPECT_NEAR(expected[k].from.x, from.x, eps);
    EXPECT_NEAR(expected[k].from.y, from.y, eps);
    EXPECT_NEAR(expected[k].to.x, to.x, eps);
    EXPECT_NEAR(expected[k].to.y, to.y, eps);
  }
}

// Every start after ApplyTable, in the turned axes.
void ExpectStarts(const std::vector<TPt>& expected, const TJGdata& g, double angle) {
  ASSERT_LE(expected.size(), g.Texts().size());
  const double eps = angle == 0 ? 0.0 : 1e-9;
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "text " << i);
    const TPt s = Turn({g.Texts()[i].x1, g.Texts()[i].y1}, -angle);
    EXPECT_NEAR(expected[i].x, s.x, eps);
    EXPECT_NEAR(expected[i].y, s.y, eps);
  }
}

const std::vector<TCell> kScheduleCells = {
    {0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 1, 0}, {4, 1, 1},  {5, 1, 2},
    {6, 2, 0}, {7, 2, 1}, {8, 2, 2}, {9, 3, 0}, {10, 3, 1}, {11, 3, 2},
};

// Column 0 on its starts (line 9.75), column 1 (integers) on their ends
// (42.75), column 2 on the decimal point (63.5); each row on its first text's
// baseline: 100, 94, 88.25, 82. Text 6 is already in place.
const std::vector<TMoveCase> kScheduleMoves = {
    {0, {10, 100}, {9.75, 100}},      {1, {42.75, 100.25}, {42.75, 100}}, {2, {65.5, 99.75}, {63.5, 100}},
    {3, {10.5, 94}, {9.75, 94}},      {4, {43.75, 93.75}, {42.75, 94}},   {5, {68.25, 94.25}, {63.5, 94}},
    {7, {43.25, 88}, {42.75, 88.25}}, {8, {63.5, 87.75}, {63.5, 88.25}},  {9, {10.25, 82}, {9.75, 82}},
    {10, {44.75, 82.5}, {42.75, 82}}, {11, {64.5, 81.75}, {63.5, 82}},
};

const std::vector<TPt> kScheduleStarts = {
    {9.75, 100},   {41, 100},   {60, 100},      {9.75, 94}, {39.25, 94}, {54.75, 94},
    {9.75, 88.25}, {41, 88.25}, {61.75, 88.25}, {9.75, 82}, {37.5, 82},  {60, 82},
};

TEST(Table, ScheduleAtZeroAndThirtyDegrees) {
  for (double angle : {0.0, 30.0}) {
    SCOPED_TRACE(testing::Message() << "axis angle " << angle);
    TJGdata g = Schedule();
    if (angle != 0) TurnDrawing(g, angle);
    const TTablePlan plan = PlanTable(g, {});
    ASSERT_EQ(TTableRefusal::None, plan.refusal);
    EXPECT_EQ(1.5, plan.tolerance);
    ExpectCells(kScheduleCells, plan);
    ASSERT_EQ(1u, plan.left.size());  // the vertical note
    EXPECT_EQ(12u, plan.left[0].text);
    EXPECT_EQ(TTableLeftReason::OtherAngle, plan.left[0].why);
    ASSERT_EQ(3u, plan.columns.size());
    EXPECT_EQ(TAlignAnchor::Start, plan.columns[0].anchor);
    EXPECT_FALSE(plan.columns[0].numbers);
    EXPECT_EQ(TAlignAnchor::Decimal, plan.columns[1].anchor);
    EXPECT_EQ(TAlignAnchor::Decimal, plan.columns[2].anchor);
    ASSERT_EQ(4u, plan.rows.size());
    const size_t leftmost[] = {0, 3, 6, 9};
    for (size_t r = 0; r < 4; ++r) EXPECT_EQ(leftmost[r], plan.rows[r].leftmost);
    ExpectMoves(kScheduleMoves, plan, angle);
    const TJwwEntText note = g.Texts()[12];
    ApplyTable(g, plan);
    ExpectStarts(kScheduleStarts, g, angle);
    EXPECT_EQ(note.x1, g.Texts()[12].x1);
    EXPECT_EQ(note.y1, g.Texts()[12].y1);
    // Once aligned, the table is found again with the same grid and nothing moves.
    const TTablePlan again = PlanTable(g, {});
    ExpectCells(kScheduleCells, again);
    EXPECT_TRUE(again.moves.empty() || angle != 0);
    for (const TTextMove& m : again.moves) {
      EXPECT_NEAR(m.fromX, m.toX, 1e-9);
      EXPECT_NEAR(m.fromY, m.toY, 1e-9);
    }
  }
}

TEST(Table, ScheduleOptions) {
  struct TCase {
    const char* how;
    TTableOptions options;
    std::optional<TPt> p1;
    std::vector<TPt> starts;
  };
  TTableOptions even;
  even.evenRows = true;
  TTableOptions ends;
  ends.textAnchor = TAlignAnchor::End;
  TTableOptions noPoint1;
  noPoint1.usePoint1 = false;
  const std::vector<TCase> cases = {
      {"even rows: 100, 94, 88, 82",
       even,
       {},
       {{9.75, 100},
        {41, 100},
        {60, 100},
        {9.75, 94},
        {39.25, 94},
        {54.75, 94},
        {9.75, 88},
        {41, 88},
        {61.75, 88},
        {9.75, 82},
        {37.5, 82},
        {60, 82}}},
      {"point 1 at x 45: column 1 (line 42.75) goes through it, the others move by 2.25 too",
       {},
       TPt{45, -7},
       {{12, 100},
        {43.25, 100},
        {62.25, 100},
        {12, 94},
        {41.5, 94},
        {57, 94},
        {12, 88.25},
        {43.25, 88.25},
        {64, 88.25},
        {12, 82},
        {39.75, 82},
        {62.25, 82}}},
      {"point 1 halfway between the lines 9.75 and 42.75: the left column goes through it",
       {},
       TPt{26.25, 0},
       {{26.25, 100},
        {57.5, 100},
        {76.5, 100},
        {26.25, 94},
        {55.75, 94},
        {71.25, 94},
        {26.25, 88.25},
        {57.5, 88.25},
        {78.25, 88.25},
        {26.25, 82},
        {54, 82},
        {76.5, 82}}},
      {"point 1 not used", noPoint1, TPt{45, -7}, kScheduleStarts},
      {"the text column on its ends (line 20.75, the end of 親子扉)",
       ends,
       {},
       {{6.75, 100},
        {41, 100},
        {60, 100},
        {6.75, 94},
        {39.25, 94},
        {54.75, 94},
        {6.75, 88.25},
        {41, 88.25},
        {61.75, 88.25},
        {10.25, 82},
        {37.5, 82},
        {60, 82}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.how);
    TJGdata g = Schedule();
    if (c.p1) g.IPoints[1] = TJwwIndPoint{true, c.p1->x, c.p1->y, 0};
    const TTablePlan plan = PlanTable(g, c.options);
    ASSERT_EQ(TTableRefusal::None, plan.refusal);
    EXPECT_EQ(c.p1 && c.options.usePoint1, plan.placedByPoint1);
    ApplyTable(g, plan);
    ExpectStarts(c.starts, g, 0);
  }
}

// A row alone: every text takes the first one's baseline, and no x changes,
// bit for bit (each text is a column of its own, already on its line).
TEST(Table, SingleRow) {
  TJGdata g;
  Add(g, u"品名", 0.1, 10.3);
  Add(g, u"12.5", 20.1, 10.05);
  Add(g, u"3", 30.7, 9.6);
  const TTablePlan plan = PlanTable(g, {});
  ASSERT_EQ(TTableRefusal::None, plan.refusal);
  ExpectCells({{0, 0, 0}, {1, 0, 1}, {2, 0, 2}}, plan);
  ApplyTable(g, plan);
  ExpectStarts({{0.1, 10.3}, {20.1, 10.3}, {30.7, 10.3}}, g, 0);
}

// Point 1 places the nearest column's line exactly, a start-anchored text
// starts exactly on it, and a text takes its row's baseline exactly:
// 0.7 + (0.1 - 0.7) would not be 0.1.
TEST(Table, OnTheLineAndTheBaselineExactly) {
  TJGdata g;
  Add(g, u"a", 0.7, 10);
  Add(g, u"b", 0.9, 5);
  Add(g, u"c", 20, 0.1);
  Add(g, u"d", 30, 0.7);
  g.IPoints[1] = TJwwIndPoint{true, 0.1, 0, 0};
  const TTablePlan plan = PlanTable(g, {});
  ASSERT_EQ(TTableRefusal::None, plan.refusal);
  ASSERT_EQ(3u, plan.columns.size());
  EXPECT_EQ(0.1, plan.columns[0].line);
  ApplyTable(g, plan);
  ExpectStarts({{0.1, 10}, {0.1, 5}, {20 + (0.1 - 0.7), 0.1}, {30 + (0.1 - 0.7), 0.1}}, g, 0);
}

// A column alone, of numbers: on the decimal point (line 13.5); the rows keep
// their baselines bit for bit, or, evened, the middle one goes halfway.
TEST(Table, SingleColumn) {
  for (bool evenRows : {false, true}) {
    SCOPED_TRACE(evenRows ? "even rows" : "rows as they are");
    TJGdata g;
    Add(g, u"12.5", 10, 30.1);
    Add(g, u"1,234.75", 8, 20.7);
    Add(g, u"3", 12, 10.3);
    TTableOptions options;
    options.evenRows = evenRows;
    const TTablePlan plan = PlanTable(g, options);
    ASSERT_EQ(TTableRefusal::None, plan.refusal);
    ExpectCells({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, plan);
    ApplyTable(g, plan);
    const double middle = evenRows ? 30.1 + (10.3 - 30.1) * 0.5 : 20.7;
    ExpectStarts({{10, 30.1}, {4.75, middle}, {11.75, 10.3}}, g, 0);
  }
}

TEST(Table, RowsByTolerance) {
  struct TCase {
    const char* how;
    std::optional<double> tolerance;
    std::vector<double> heights, baselines;  // texts side by side, 10 apart
    std::vector<size_t> rows;                // each text's row
    TTableRefusal refusal = TTableRefusal::None;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<TCase> cases = {
      {"exactly the tolerance apart is one row", 0.5, {3, 3}, {10, 9.5}, {0, 0}},
      {"a little further is the next row", 0.5, {3, 3}, {10, 9.25}, {0, 1}},
      {"measured from the row's top text, not chained", 0.5, {3, 3, 3}, {10, 9.6, 9.2}, {0, 0, 1}},
      {"tolerance 0: equal baselines only", 0.0, {3, 3, 3}, {10, 10, 9.9}, {0, 0, 1}},
      {"default: half the smallest height (1)", {}, {3, 2, 3}, {10, 9, 7.9}, {0, 0, 1}},
      {"ties from the top in file order", {}, {3, 3}, {5, 5}, {0, 0}},
      {"a negative tolerance", -1.0, {3}, {0}, {}, TTableRefusal::BadTolerance},
      {"a tolerance that is not finite", inf, {3}, {0}, {}, TTableRefusal::BadTolerance},
      {"no number at all", std::numeric_limits<double>::quiet_NaN(), {3}, {0}, {}, TTableRefusal::BadTolerance},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.how);
    TJGdata g;
    for (size_t i = 0; i < c.baselines.size(); ++i)
      Add(g, u"a", 10.0 * static_cast<double>(i), c.baselines[i]).mh = c.heights[i];
    TTableOptions options;
    options.tolerance = c.tolerance;
    const TTablePlan plan = PlanTable(g, options);
    if (c.refusal != TTableRefusal::None) {
      EXPECT_EQ(c.refusal, plan.refusal);
      EXPECT_TRUE(plan.moves.empty());
      EXPECT_TRUE(plan.cells.empty());
      EXPECT_FALSE(TableRefusalText(plan).empty());
      continue;
    }
    ASSERT_EQ(c.rows.size(), plan.cells.size());
    for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(c.rows[i], plan.cells[i].row) << "text " << i;
  }
}

// Empty texts are drawn 0 long: texts 0 and 1 start at the same x without
// overlapping, and the first in file order leads the row, though 1 is higher.
TEST(Table, LeftAloneAndLeftmostTies) {
  TJGdata g;
  Add(g, u"", 5, 10);
  Add(g, u"", 5, 10.5);
  Add(g, u"斜め", 0, 0, 1, 1);  // at 45 degrees
  Add(g, u"x", std::numeric_limits<double>::infinity(), 10);
  Add(g, u"c", 20, 9.5);
  const TTablePlan plan = PlanTable(g, {});
  ASSERT_EQ(TTableRefusal::None, plan.refusal);
  ASSERT_EQ(2u, plan.left.size());
  EXPECT_EQ(2u, plan.left[0].text);
  EXPECT_EQ(TTableLeftReason::OtherAngle, plan.left[0].why);
  EXPECT_EQ(3u, plan.left[1].text);
  EXPECT_EQ(TTableLeftReason::NotFinite, plan.left[1].why);
  ExpectCells({{0, 0, 0}, {1, 0, 1}, {4, 0, 2}}, plan);
  ASSERT_EQ(1u, plan.rows.size());
  EXPECT_EQ(0u, plan.rows[0].leftmost);
  ExpectMoves({{1, {5, 10.5}, {5, 10}}, {4, {20, 9.5}, {20, 10}}}, plan, 0);
}

// The columns found in one sweep are those of every pair of texts of
// different rows whose ranges overlap, chained, on crowded layouts: ranges
// on a coarse grid, so that they touch, coincide, nest, are empty (no
// characters), and overlap within a row too.
TEST(Table, ColumnsAreTheChainedOverlapsOfEveryPair) {
  const std::u16string strings[] = {u"", u"a", u"ab", u"abcd", u"全角", u"1,234.5"};
  uint32_t seed = 12345;
  auto next = [&](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  for (int layout = 0; layout < 200; ++layout) {
    SCOPED_TRACE(testing::Message() << "layout " << layout);
    TJGdata g;
    const uint32_t n = 1 + next(40);
    for (uint32_t i = 0; i < n; ++i) {
      Add(g, strings[next(6)], 1.75 * static_cast<double>(next(12)), 10.0 * static_cast<double>(next(6)));
    }
    const TTablePlan plan = PlanTable(g, {});
    ASSERT_EQ(n, plan.cells.size());
    std::vector<size_t> parent(n);
    for (size_t k = 0; k < n; ++k) parent[k] = k;
    auto root = [&](size_t k) {
      while (parent[k] != k) k = parent[k];
      return k;
    };
    for (size_t a = 0; a < n; ++a) {
      for (size_t b = 0; b < n; ++b) {
        const TJwwEntText &ta = g.Texts()[a], &tb = g.Texts()[b];
        const double ea = ta.x1 + DrawnTextLength(ta.st, 3, 0.5), eb = tb.x1 + DrawnTextLength(tb.st, 3, 0.5);
        if (plan.cells[a].row != plan.cells[b].row && ta.x1 < eb && tb.x1 < ea) parent[root(a)] = root(b);
      }
    }
    for (size_t a = 0; a < n; ++a) {
      for (size_t b = 0; b < n; ++b) {
        EXPECT_EQ(root(a) == root(b), plan.cells[a].column == plan.cells[b].column) << "texts " << a << ", " << b;
      }
    }
  }
}

TEST(Table, Refusals) {
  struct TCase {
    const char* how;
    std::vector<std::pair<std::u16string, TPt>> texts;
    TTableRefusal refusal;
    size_t first, second;
  };
  const std::vector<TCase> cases = {
      {"the decimal point would push 1234.5 (to start -5.25) into ABCD's column ([-9, -2])",
       {{u"ABCD", {-9, 10}}, {u"1.5", {0, 10}}, {u"1234.5", {0, 5}}},
       TTableRefusal::ColumnsWouldMeet,
       0,
       1},
      {"two texts over one another in one row are two columns already overlapping",
       {{u"ABCDEF", {0, 10}}, {u"XY", {5, 10}}},
       TTableRefusal::ColumnsWouldMeet,
       0,
       1},
      {"a heading over two columns",
       {{u"DOOR SCHEDULE", {0, 20}}, {u"A", {0, 10}}, {u"B", {15, 10}}},
       TTableRefusal::SpanningText,
       1,
       2},
      {"two rows on their first texts' baselines 9 and 8.7, within the tolerance 1.5",
       {{u"b", {20, 10.25}}, {u"a", {0, 9}}, {u"c", {0, 8.7}}},
       TTableRefusal::RowsWouldMeet,
       0,
       1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.how);
    TJGdata g;
    for (const auto& [st, at] : c.texts) Add(g, st, at.x, at.y);
    const TTablePlan plan = PlanTable(g, {});
    EXPECT_EQ(c.refusal, plan.refusal);
    EXPECT_EQ(c.first, plan.first);
    EXPECT_EQ(c.second, plan.second);
    EXPECT_TRUE(plan.moves.empty());
    EXPECT_EQ(c.texts.size(), plan.cells.size());
    EXPECT_FALSE(TableRefusalText(plan).empty());
  }
}

}  // namespace
