// The decimal-point anchor: where the separator is, what a number is, the
// anchor by the host's length rule for every text kind, and the engine's
// modes on it.
#include "app/Decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Align.h"
#include "tests/testutil.h"
#include "tsurane/common/MyFunc.h"

namespace {

// Checks the decimal-point anchor from the bottom up: the separator's index in a string, the test
// for a whole number, the anchor's place along the drawn text, then the alignment modes that move
// texts by that anchor. Texts are built in memory by small helpers, or read from a file's bytes
// where the sizes must come from a kind table. The engine cases state their positions in the
// turned axes, are planned and applied on a store in drawing coordinates, and are turned back for
// comparison.
const double kR3 = std::sqrt(3.0);

// The defaults give the sizes the expected values rest on, and a zero written vector, so a case
// that sets no vector lies along the x axis.
TJwwEntText Text(std::u16string st, double x1, double y1, double x2 = 0, double y2 = 0, double mw = 3,
                 double md = 0.5) {
  TJwwEntText t{};
  t.x1 = x1;
  t.y1 = y1;
  t.x2 = x2;
  t.y2 = y2;
  t.st = std::move(st);
  t.mw = mw;
  t.mh = 3;
  t.md = md;
  return t;
}

TEST(DecimalSeparator, FirstPointRightAfterADigit) {
  struct TCase {
    std::u16string s;
    // Counted in UTF-16 units, not characters: the surrogate pair in the table takes two, so the
    // point after "1" stands at 3.
    size_t at;
  };
  const size_t none = std::u16string_view::npos;
  // A point counts only if a digit stands directly before it. In "No.12.5" the point at 2 follows
  // a letter and is passed over, so the answer is 5; in "1 .5" the space breaks the pair and there
  // is none.
  const std::vector<TCase> cases = {
      {u"12.5", 2},     {u"1,234.75", 5}, {u"-0.5", 2},  {u"３．１４", 1}, {u"12", none},
      {u"TOTAL", none}, {u"", none},      {u".5", none}, {u"1.", 1},       {u"No.12.5", 5},
      {u"v1.2.3", 2},   {u"12．5", 2},    {u"１2.5", 2}, {u"1 .5", none},  {u"\U00020BB71.5", 3},
      {u"٣.5", none},  // an Arabic-Indic digit is no digit of ours
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testutil::Show(c.s));
    EXPECT_EQ(c.at, DecimalSeparatorAt(c.s));
  }
}

TEST(DecimalNumbers, WhatAColumnOfFiguresHolds) {
  // Signs, full-width forms, commas in groups of three and blanks around the number are all
  // accepted.
  const std::vector<std::u16string> numbers = {
      u"12.5", u"1,234.75", u"-0.5", u"３．１４", u"12",     u"+7",      u"－１，２００", u"＋3",
      u"0",    u"1,234",    u"123",  u" 12.5 ",   u"　42　", u"1234567", u"12,345,678.9",
  };
  // A separator needs digits on both sides here, so "1." is refused although DecimalSeparatorAt
  // finds its point. Once commas are used, each group must fit: "1234,567" has four digits ahead
  // of the comma and fails.
  const std::vector<std::u16string> others = {
      u"TOTAL", u"",    u".5",   u"1.",     u"12.5m", u"1,23", u"1234,567", u"12,3456", u"1..5",  u"--1",
      u"1 2",   u"1e5", u"φ100", u"GL+100", u"-",     u"1,",   u"1.2.3",    u"±0",      u"1.5 m", u" ",
  };
  for (const std::u16string& s : numbers) {
    SCOPED_TRACE(testutil::Show(s));
    EXPECT_TRUE(IsNumberText(s));
  }
  for (const std::u16string& s : others) {
    SCOPED_TRACE(testutil::Show(s));
    EXPECT_FALSE(IsNumberText(s));
  }
}

// Width 3, spacing 0.5: a half-width character takes 1.75, a full-width one
// 3.5, a surrogate pair (one full-width character) 3.5.
TEST(DecimalAnchor, AlongTheDrawnLengthWhateverTheWrittenVector) {
  struct TCase {
    std::u16string s;
    double along;  // from the start, by the length rule
  };
  // The distance covers the characters before the separator, or the whole text if it has none. For
  // "1,234.75" that is five half-width characters, 5 * 1.75 = 8.75.
  const std::vector<TCase> cases = {
      {u"12.5", 3.5}, {u"1,234.75", 8.75},      {u"-0.5", 3.5}, {u"３．１４", 3.5}, {u"12", 3.5},      {u"TOTAL", 8.75},
      {u"", 0.0},     {u"\U00020BB71.5", 5.25}, {u"ｱ1.5", 3.5}, {u"No.12.5", 8.75}, {u"全角12", 10.5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testutil::Show(c.s));
    // No written vector, one longer than the drawn text, and one at 30 degrees.
    const TTextPoint flat = DecimalAnchor(Text(c.s, 10, 20));
    // Exact comparison works because these sums are multiples of 0.25, which a double holds
    // without rounding.
    EXPECT_EQ(10 + c.along, flat.x);
    EXPECT_EQ(20.0, flat.y);
    const TTextPoint longer = DecimalAnchor(Text(c.s, 10, 20, 100, 0));
    EXPECT_EQ(10 + c.along, longer.x);
    EXPECT_EQ(20.0, longer.y);
    // The vector (sqrt 3, 1) has length 2, so its direction is (sqrt 3 / 2, 1 / 2); only the
    // direction may affect the result, not the length.
    const TTextPoint turned = DecimalAnchor(Text(c.s, 10, 20, kR3, 1));
    EXPECT_NEAR(10 + c.along * kR3 / 2, turned.x, 1e-12);
    EXPECT_NEAR(20 + c.along / 2, turned.y, 1e-12);
    // Without a separator it is the end anchor of a text without a vector, bit for bit.
    if (DecimalSeparatorAt(c.s) == std::u16string_view::npos) {
      // 10.1 and -20.3 have no exact binary form, so equality holds only if both functions round
      // alike.
      const TJwwEntText t = Text(c.s, 10.1, -20.3);
      EXPECT_EQ(TextEnd(t).x, DecimalAnchor(t).x);
      EXPECT_EQ(TextEnd(t).y, DecimalAnchor(t).y);
    }
  }
}

// The sizes come from the text's kind (the kind table of the file) or its
// free size, as the reader gives them: "12.5" is anchored W + D from its start.
TEST(DecimalAnchor, TextKindsOneToTenAndAFreeSize) {
  // Kind k gets width k and spacing k / 4, so reading another kind's row would change the anchor.
  std::string file =
      "\xEF\xBB\xBFhq\r\n"
      "hcw 1 2 3 4 5 6 7 8 9 10\r\nhch 1 2 3 4 5 6 7 8 9 10\r\n"
      "hcd 0.25 0.5 0.75 1 1.25 1.5 1.75 2 2.25 2.5\r\nhcc 1 2 3 4 5 6 7 8 9 10\r\n";
  for (int k = 1; k <= 10; ++k) {
    file += "cn" + std::to_string(k) + "\r\nch 10 " + std::to_string(k) + " 0 0 \"12.5\r\n";
  }
  file += "cn0 2.5 2.5 0.5 3\r\nch 10 0 40 0 \"12.5\r\n";
  TJGdata g;
  ASSERT_TRUE(g.ReadTempBytes(file).complete());
  ASSERT_EQ(11u, g.Texts().size());
  for (int k = 1; k <= 10; ++k) {
    SCOPED_TRACE(k);
    // Two half-width digits take W + D together: for k = 4 that is 10 + 4 + 1 = 15.
    EXPECT_EQ(10 + k + k * 0.25, DecimalAnchor(g.Texts()[k - 1]).x);
  }
  EXPECT_EQ(13.0, DecimalAnchor(g.Texts()[10]).x);  // free size: 2.5 + 0.5, whatever the vector (40, 0)
  EXPECT_EQ(0.0, DecimalAnchor(g.Texts()[10]).y);
}

struct TPt {
  double x, y;
};

struct TModeCase {
  const char* how;
  TAlignMode mode;
  // In the cases below, 0 changes the position along the turned x axis and 1 the position along
  // the turned y axis.
  int32_t choice;
  double jikukaku;
  TPt p1, p2;
  std::vector<TJwwEntText> texts;
  std::vector<TPt> expected;  // every start afterwards, in the turned axes
};

TAlignMode Decimal(TAlignReference r = TAlignReference::Point1, TAlignSpacing s = TAlignSpacing::None,
                   TAlignDirection d = TAlignDirection::Axes) {
  TAlignMode m;
  m.anchor = TAlignAnchor::Decimal;
  m.reference = r;
  m.spacing = s;
  m.direction = d;
  return m;
}

// Rotates about the origin, by degrees; the negated angle undoes it, which is how results are
// brought back to the turned axes.
TPt Turn(TPt p, double angle) {
  TPt r{};
  RotPoint(p.x, p.y, 0, 0, angle, r.x, r.y);
  return r;
}

// A text in the turned axes at (x, y), written along them.
TJwwEntText Along(double jikukaku, std::u16string st, double x, double y) {
  const TPt s = Turn({x, y}, jikukaku);
  // The length 10 is arbitrary, since the anchor takes only the direction from the vector.
  const TPt v = Turn({10, 0}, jikukaku);
  return Text(std::move(st), s.x, s.y, v.x, v.y);
}

// Along the axis the anchors start at 13.5, 8.75, 23.5, 13.75 and 7. Moving them all to 50 puts
// the first start at 50 - 3.5 = 46.5, while the empty text, whose anchor is its start, lands on 50
// itself.
std::vector<TJwwEntText> Figures(double j) {
  return {Along(j, u"12.5", 10, 0), Along(j, u"1,234.75", 0, -5), Along(j, u"12", 20, -10), Along(j, u"TOTAL", 5, -15),
          Along(j, u"", 7, -20)};
}

TEST(DecimalAnchor, EveryReferenceSpacingAndDirection) {
  const std::vector<TModeCase> cases = {
      {"水平揃え onto point 1, axes at 0",
       Decimal(),
       0,
       0,
       {50, 0},
       {},
       Figures(0),
       {{46.5, 0}, {41.25, -5}, {46.5, -10}, {41.25, -15}, {50, -20}}},
      {"水平揃え onto point 1, axes at 30",
       Decimal(),
       0,
       30,
       Turn({50, 3}, 30),
       {},
       Figures(30),
       {{46.5, 0}, {41.25, -5}, {46.5, -10}, {41.25, -15}, {50, -20}}},
      {"onto the text nearest to point 1: \"12\" (anchor 23.5, -10) stays",
       Decimal(TAlignReference::NearestText),
       0,
       0,
       {24, -9},
       {},
       Figures(0),
       {{20, 0}, {14.75, -5}, {20, -10}, {14.75, -15}, {23.5, -20}}},
      {"垂直揃え, even: the points at 2.75 and 11.75 stay, the one between goes to 7.25",
       Decimal(TAlignReference::Point1, TAlignSpacing::Even),
       1,
       0,
       {0, 2},
       {},
       {Along(0, u"3.25", 10, 0), Along(0, u"0.5", 1, 7), Along(0, u"-1", 4, 4)},
       {{10, 2}, {1, 2}, {3.75, 2}}},
      {"the line through points 1 and 2, at 30 degrees: every point onto it",
       Decimal(TAlignReference::Point1, TAlignSpacing::None, TAlignDirection::Points12),
       0,
       30,
       Turn({50, 0}, 30),
       Turn({50, 10}, 30),
       Figures(30),
       {{46.5, 0}, {41.25, -5}, {46.5, -10}, {41.25, -15}, {50, -20}}},
  };
  for (const TModeCase& c : cases) {
    SCOPED_TRACE(c.how);
    TJGdata g;
    g.Jikukaku = c.jikukaku;
    g.IPoints[1] = TJwwIndPoint{true, c.p1.x, c.p1.y, 0};
    g.IPoints[2] = TJwwIndPoint{true, c.p2.x, c.p2.y, 0};
    // Appended in order, so an index into the store is also an index into c.texts and c.expected.
    for (const TJwwEntText& t : c.texts) GrowByBlock(g.EntText, g.EntTextN) = t;
    const TAlignPlan plan = PlanAlignment(g, c.choice, c.mode);
    ASSERT_EQ(TAlignRefusal::None, plan.refusal);
    EXPECT_EQ(0, plan.leftInPlace);
    // The origin of each move is the anchor, not the text's start, and is compared with the
    // untouched copy in the case.
    for (const TTextMove& m : plan.moves) {
      EXPECT_EQ(DecimalAnchor(c.texts[m.text]).x, m.fromX);
      EXPECT_EQ(DecimalAnchor(c.texts[m.text]).y, m.fromY);
    }
    ApplyAlignment(g, plan);
    ASSERT_EQ(c.expected.size(), g.Texts().size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "text " << i);
      // The tolerance below absorbs the rounding of turning there and back.
      const TPt s = Turn({g.Texts()[i].x1, g.Texts()[i].y1}, -c.jikukaku);
      EXPECT_NEAR(c.expected[i].x, s.x, 1e-9);
      EXPECT_NEAR(c.expected[i].y, s.y, 1e-9);
    }
  }
}

}  // namespace
