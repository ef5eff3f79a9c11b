// Text geometry: direction, extent, end, centre and box of a text, on texts
// built by hand and on texts as the reader fills them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/exchange/TextGeometry.h"

namespace {

TJwwEntText Text(double x1, double y1, double x2, double y2, std::u16string st, double mw = 3.0, double mh = 4.0,
                 double md = 0.5) {
  TJwwEntText t{};
  t.x1 = x1;
  t.y1 = y1;
  t.x2 = x2;
  t.y2 = y2;
  t.st = std::move(st);
  t.mw = mw;
  t.mh = mh;
  t.md = md;
  return t;
}

void ExpectPoint(TTextPoint expected, TTextPoint actual, double tolerance = 0.0) {
  if (tolerance == 0.0) {
    EXPECT_EQ(expected.x, actual.x);
    EXPECT_EQ(expected.y, actual.y);
  } else {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
  }
}

TEST(TextGeometry, DrawnLengthCountsFullAndHalfWidthCharacters) {
  // Width 3, spacing 0.5: a full-width character takes 3.5, a half-width one 1.75.
  struct TRow {
    double expected;
    std::u16string s;
  };
  const TRow rows[] = {
      {0.0, u""},
      {7.0, u"文字"},
      {5.25, u"ab1"},
      {1.75, u" "},
      // Half-width katakana are one byte in the host's code page, the
      // full-width ones two; the range ends at U+FF9F.
      {1.75 + 3.5 + 1.75, u"ｱ文ﾟ"},
      {3.5 + 3.5, u"ア\uFFA0"},
      // A letter with an accent is outside the single-byte range.
      {1.75 + 3.5, u"e\u00E9"},
      // A surrogate pair is one character; a lone surrogate counts as one.
      {3.5, u"\U00020BB7"},
      {3.5 + 1.75,
       u"\xD842"
       u"a"},
      {1.75 + 3.5 + 3.5, u"a\xDFB7\U00020BB7"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(testing::Message() << "string of " << r.s.size() << " code units, first "
                                    << int(r.s.empty() ? 0 : r.s[0]));
    EXPECT_EQ(r.expected, DrawnTextLength(r.s, 3.0, 0.5));
  }
  EXPECT_TRUE(IsHalfWidthChar(u'\0'));
  EXPECT_TRUE(IsHalfWidthChar(u'\x7F'));
  EXPECT_FALSE(IsHalfWidthChar(u'\x80'));
  EXPECT_FALSE(IsHalfWidthChar(u'\xFF60'));
  EXPECT_TRUE(IsHalfWidthChar(u'\xFF61'));
  EXPECT_TRUE(IsHalfWidthChar(u'\xFF9F'));
  EXPECT_FALSE(IsHalfWidthChar(u'\xFFA0'));
}

TEST(TextGeometry, DirectionOfWrittenAndMissingVectors) {
  struct TRow {
    double ux, uy, angle;
    double x2, y2;
  };
  const double r3 = std::sqrt(3.0);
  const TRow rows[] = {
      {1, 0, 0, 10, 0},
      {0, 1, 90, 0, 0.25},
      {-1, 0, 180, -7, 0},
      // Against the x direction with a y of -0, or one too small to move
      // the angle off the half turn: 180, never -180.
      {-1, 0, 180, -1, -0.0},
      {-1, 0, 180, -5, -1e-300},
      {0, -1, -90, 0, -3},
      {r3 / 2, 0.5, 30, 5 * r3, 5},
      {-0.6, 0.8, std::atan2(0.8, -0.6) * 180 / 3.14159265358979323846, -3, 4},
      // Near the largest double and subnormal: scaled before the root.
      {std::sqrt(0.5), std::sqrt(0.5), 45, 1.7e308, 1.7e308},
      {0.6, -0.8, std::atan2(-0.8, 0.6) * 180 / 3.14159265358979323846, 3e-320, -4e-320},
      // No length, or not finite: the drawing's x direction.
      {1, 0, 0, 0, 0},
      {1, 0, 0, -0.0, 0.0},
      {1, 0, 0, INFINITY, 1},
      {1, 0, 0, 1, NAN},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(testing::Message() << "vector " << r.x2 << ", " << r.y2);
    const TTextDirection d = TextDirection(Text(1, 2, r.x2, r.y2, u"a"));
    EXPECT_NEAR(r.ux, d.ux, 1e-15);
    EXPECT_NEAR(r.uy, d.uy, 1e-15);
    EXPECT_NEAR(r.angle, d.angle, 1e-12);
    EXPECT_GT(d.angle, -180.0);  // the range the header gives: -180 < angle <= 180
    EXPECT_LE(d.angle, 180.0);
  }
}

// The end is the start plus the vector as written; only a vector without
// length falls back to the drawn length, along x.
TEST(TextGeometry, EndAndCentreOfTexts) {
  struct TRow {
    const char* how;
    TTextPoint end, centre;
    TJwwEntText t;
  };
  const TRow rows[] = {
      {"written vector, full-width", {13, 2}, {7, 2}, Text(1, 2, 12, 0, u"文字")},
      {"written vector, turned by 30 degrees", {1 + 0.75, 2 + 0.5}, {1.375, 2.25}, Text(1, 2, 0.75, 0.5, u"文字")},
      {"written vector wins over the drawn length", {-4, 2}, {-1.5, 2}, Text(1, 2, -5, 0, u"abcdefgh")},
      {"no vector, full-width", {1 + 7, 2}, {1 + 3.5, 2}, Text(1, 2, 0, 0, u"文字")},
      {"no vector, half-width", {1 + 5.25, 2}, {1 + 2.625, 2}, Text(1, 2, 0, 0, u"ab1")},
      {"no vector, mixed", {10 + 3.5 + 1.75, -1}, {10 + 2.625, -1}, Text(10, -1, 0, 0, u"字x")},
      {"no vector, empty string", {1, 2}, {1, 2}, Text(1, 2, 0, 0, u"")},
      {"no vector, no spacing", {1 + 2.5 + 1.25, 0}, {1 + 1.875, 0}, Text(1, 0, 0, 0, u"字a", 2.5, 2.5, 0.0)},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.how);
    ExpectPoint({r.t.x1, r.t.y1}, TextStart(r.t));
    ExpectPoint(r.end, TextEnd(r.t));
    ExpectPoint(r.centre, TextCentre(r.t));
    ExpectPoint({r.end.x - r.t.x1, r.end.y - r.t.y1}, TextExtent(r.t));
  }
}

TEST(TextGeometry, BoxStandsOnTheBaselineLeftOfTheDirection) {
  struct TRow {
    const char* how;
    TTextBox expected;
    TJwwEntText t;
  };
  const double r3 = std::sqrt(3.0);
  const TRow rows[] = {
      {"unturned, height 4", {{{{1, 2}, {13, 2}, {13, 6}, {1, 6}}}}, Text(1, 2, 12, 0, u"文字")},
      {"upright (90 degrees)", {{{{0, 0}, {0, 6}, {-4, 6}, {-4, 0}}}}, Text(0, 0, 0, 6, u"字")},
      {"upside down (180 degrees)", {{{{0, 0}, {-6, 0}, {-6, -4}, {0, -4}}}}, Text(0, 0, -6, 0, u"字")},
      // 30 degrees: the baseline along (cos 30, sin 30) * 8, the top 2 away
      // along (-sin 30, cos 30).
      {"turned by 30 degrees, height 2",
       {{{{0, 0}, {4 * r3, 4}, {4 * r3 - 1, 4 + r3}, {-1, r3}}}},
       Text(0, 0, 4 * r3, 4, u"字", 3, 2)},
      {"no vector: drawn length along x", {{{{5, 5}, {5 + 5.25, 5}, {5 + 5.25, 9}, {5, 9}}}}, Text(5, 5, 0, 0, u"ab1")},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.how);
    const TTextBox box = TextBox(r.t);
    for (size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(testing::Message() << "corner " << i);
      ExpectPoint(r.expected.corners[i], box.corners[i], 1e-14);
    }
  }
}

// Texts as the reader fills them: a kind's size comes from the "hcw"/"hch"/
// "hcd" table, a free size from "cn0" with its four values.
TEST(TextGeometry, SizesFromTheTextKindTableAndTheFreeSize) {
  const std::string file =
      "\xEF\xBB\xBF"  // UTF-8
      "hq\r\n"
      "hcw 1 2 4 4 5 6 7 8 9 10\r\n"
      "hch 1 2 5 4 5 6 7 8 9 10\r\n"
      "hcd 0 0 1 0 0 0 0 0 0 0\r\n"
      "cn3\r\n"
      "ch 0 0 0 0 \"文字a\r\n"
      "cn0 2.5 3.5 0.5 1\r\n"
      "ch 10 20 0 0 \"字ab\r\n"
      "ch 10 20 6 8 \"字ab\r\n";
  TJGdata g;
  ASSERT_TRUE(g.ReadTempBytes(file).complete());
  ASSERT_EQ(3u, g.Texts().size());
  const TJwwEntText& kind3 = g.Texts()[0];
  const TJwwEntText& free = g.Texts()[1];
  const TJwwEntText& written = g.Texts()[2];
  // Kind 3: W 4, D 1, H 5. Two full-width characters 5 each, one half-width 2.5.
  ExpectPoint({12.5, 0}, TextEnd(kind3));
  ExpectPoint({0, 0}, TextBox(kind3).corners[0]);
  ExpectPoint({12.5, 5}, TextBox(kind3).corners[2]);
  // Free size: W 2.5, D 0.5, H 3.5. One full-width 3, two half-width 1.5 each.
  ExpectPoint({10 + 6, 20}, TextEnd(free));
  ExpectPoint({10, 23.5}, TextBox(free).corners[3]);
  // A written vector is the extent whatever the sizes: (6, 8), direction (0.6, 0.8).
  ExpectPoint({16, 28}, TextEnd(written));
  ExpectPoint({13, 24}, TextCentre(written));
  ExpectPoint({16 - 0.8 * 3.5, 28 + 0.6 * 3.5}, TextBox(written).corners[2], 1e-14);
}

}  // namespace
