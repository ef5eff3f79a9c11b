// The default mode's moves and the answer on a store filled in place.
#include "app/Align.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "app/Job.h"

namespace {

struct TPt {
  double x, y;
};

// A store with indicated point 1 (unless hasPoint is false), the axis angle
// and one text per start point, each with its own direction vector.
void Fill(TJGdata& g, double jikukaku, bool hasPoint, TPt p, const std::vector<TPt>& starts) {
  g.Jikukaku = jikukaku;
  if (hasPoint) g.IPoints[1] = TJwwIndPoint{true, p.x, p.y, 0};
  for (size_t i = 0; i < starts.size(); ++i) {
    TJwwEntText& t = GrowByBlock(g.EntText, g.EntTextN);
    t.x1 = starts[i].x;
    t.y1 = starts[i].y;
    t.x2 = 3.0 + static_cast<double>(i);
    t.y2 = -1.5;
    t.st = u"文字";
  }
}

// The tool's own move: the default mode's plan, applied; the texts left in
// place.
int32_t DefaultMove(TJGdata& g, int32_t choice) {
  const TAlignPlan plan = PlanAlignment(g, choice, TAlignMode{});
  ApplyAlignment(g, plan);
  return plan.leftInPlace;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(DefaultMove, AxisAngleZeroMovesOneCoordinateExactly) {
  struct TRow {
    std::vector<TPt> expected;
    int32_t choice;
    bool hasPoint;
    TPt point;
    std::vector<TPt> starts;
  };
  const TRow rows[] = {
      {{{10, 4}, {10, 9}}, 0, true, {10, 20}, {{3, 4}, {7, 9}}},
      {{{3, 20}, {7, 20}}, 1, true, {10, 20}, {{3, 4}, {7, 9}}},
      // No item selected counts as the vertical choice.
      {{{3, 20}, {7, 20}}, -1, true, {10, 20}, {{3, 4}, {7, 9}}},
      {{{3, 20}}, 7, true, {10, 20}, {{3, 4}}},
      // Without point 1 the reference is the origin.
      {{{0, 4}, {0, -9}}, 0, false, {0, 0}, {{3, 4}, {-7, -9}}},
      {{{3, 0}}, 1, false, {0, 0}, {{3, 4}}},
      // The coordinate that is not moved keeps every bit.
      {{{0.1, 0.30000000000000004}}, 0, true, {0.1, 5}, {{1e300, 0.1 + 0.2}}},
      {{{-0.0, 1e-310}}, 1, true, {1, 1e-310}, {{-0.0, 7}}},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(testing::Message() << "choice " << r.choice << ", first start " << r.starts[0].x << ","
                                    << r.starts[0].y);
    TJGdata g;
    Fill(g, 0.0, r.hasPoint, r.point, r.starts);
    DefaultMove(g, r.choice);
    ASSERT_EQ(static_cast<int32_t>(r.expected.size()), g.EntTextN);
    for (size_t i = 0; i < r.expected.size(); ++i) {
      EXPECT_TRUE(SameBits(r.expected[i].x, g.EntText[i].x1)) << i << ": x " << g.EntText[i].x1;
      EXPECT_TRUE(SameBits(r.expected[i].y, g.EntText[i].y1)) << i << ": y " << g.EntText[i].y1;
    }
  }
}

// In a turned axis system the texts move along one axis of that system only,
// onto the line through point 1 along the other.
TEST(DefaultMove, TurnedAxisSystem) {
  struct TRow {
    TPt expected;  // NAN where only the geometric conditions are checked
    double jikukaku;
    int32_t choice;
    TPt point;
    TPt start;
  };
  const TRow rows[] = {
      {{2, 5}, 90, 0, {0, 5}, {2, 1}},
      {{0, 1}, 90, 1, {0, 5}, {2, 1}},
      {{NAN, NAN}, 30, 0, {10, 20}, {3, 4}},
      {{NAN, NAN}, 30, 1, {10, 20}, {3, 4}},
      {{NAN, NAN}, -135.5, 0, {-4, 2.5}, {12, -7}},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(testing::Message() << "angle " << r.jikukaku << ", choice " << r.choice);
    TJGdata g;
    Fill(g, r.jikukaku, true, r.point, {r.start});
    DefaultMove(g, r.choice);
    const double x = g.EntText[0].x1, y = g.EntText[0].y1;
    if (!std::isnan(r.expected.x)) {
      EXPECT_NEAR(r.expected.x, x, 1e-12);
      EXPECT_NEAR(r.expected.y, y, 1e-12);
    }
    const double a = r.jikukaku * std::numbers::pi / 180.0;
    const TPt ax{std::cos(a), std::sin(a)}, ay{-std::sin(a), std::cos(a)};
    // The axis along which the text moved, and the one it now shares with point 1.
    const TPt moved = r.choice == 0 ? ax : ay, kept = r.choice == 0 ? ay : ax;
    EXPECT_NEAR(0.0, (x - r.point.x) * moved.x + (y - r.point.y) * moved.y, 1e-9);
    EXPECT_NEAR(0.0, (x - r.start.x) * kept.x + (y - r.start.y) * kept.y, 1e-9);
  }
}

TEST(DefaultMove, KeepsDirectionsAndDimensionTextsAndTheAnswerBeginsWithHd) {
  TJGdata g;
  Fill(g, 30, true, {10, 20}, {{3, 4}, {-8, 2}});
  TJwwEntDim& d = GrowByBlock(g.EntDim, g.EntDimN);
  d.txt.x1 = 1.25;
  d.txt.y1 = 2.5;
  DefaultMove(g, 0);
  EXPECT_EQ(0, g.t_MemN);  // moving writes nothing
  EmitAnswer(g);
  EXPECT_EQ(3.0, g.EntText[0].x2);
  EXPECT_EQ(-1.5, g.EntText[0].y2);
  EXPECT_EQ(4.0, g.EntText[1].x2);
  EXPECT_EQ(-1.5, g.EntText[1].y2);
  EXPECT_EQ(u"文字", g.EntText[1].st);
  EXPECT_EQ(1.25, d.txt.x1);
  EXPECT_EQ(2.5, d.txt.y1);
  // The buffer starts with "hd"; the store's order list is empty here, so
  // only the closing layer records follow.
  ASSERT_GE(g.t_MemN, 1);
  EXPECT_EQ(u"hd", g.t_Mem[0]);
}

}  // namespace

namespace {

// A turn near the largest double overflows; such a text must stay put, or
// the file gets "INF"/"NAN", which the host cannot read.
TEST(DefaultMove, ATextWhosePlaceWouldNotBeFiniteStaysAndIsCounted) {
  struct TRow {
    const char* how;
    double jikukaku;
    TPt point;
    std::vector<TPt> starts;
    int32_t choice;
    int32_t left;
  };
  const TRow rows[] = {
      {"text near the largest double at 45 degrees", 45.0, {0, 0}, {{1.7e308, 1.7e308}, {1, 2}}, 1, 1},
      {"point near the largest double at 45 degrees", 45.0, {1.7e308, 1.7e308}, {{1, 2}, {3, 4}}, 0, 2},
      {"nothing overflows at 0 degrees", 0.0, {1.7e308, 0}, {{1.7e308, 1.7e308}}, 0, 0},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.how);
    TJGdata g;
    Fill(g, r.jikukaku, true, r.point, r.starts);
    g.StopEmission = {};
    g.S_Init();
    EXPECT_EQ(r.left, DefaultMove(g, r.choice));
    EmitAnswer(g);
    for (int32_t i = 0; i < g.EntTextN; ++i) {
      const TJwwEntText& t = g.EntText[static_cast<size_t>(i)];
      EXPECT_TRUE(std::isfinite(t.x1) && std::isfinite(t.y1));
    }
    for (int32_t i = 0; i < g.t_MemN; ++i) {
      const std::u16string line = g.t_Mem[static_cast<size_t>(i)];
      EXPECT_EQ(std::u16string::npos, line.find(u"INF"));
      EXPECT_EQ(std::u16string::npos, line.find(u"NAN"));
    }
  }
  // The unmoved text keeps its place bit for bit.
  TJGdata g;
  Fill(g, 45.0, true, {0, 0}, {{1.7e308, 1.6e308}});
  EXPECT_EQ(1, DefaultMove(g, 1));
  EXPECT_TRUE(SameBits(1.7e308, g.EntText[0].x1));
  EXPECT_TRUE(SameBits(1.6e308, g.EntText[0].y1));
}

}  // namespace
