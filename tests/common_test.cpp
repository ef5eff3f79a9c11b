// Common routines: number texts, text routines, geometry, files and keys.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "src/platform/TestHooks.h"
#include "tests/testutil.h"
#include "tsurane/common/MyFunc.h"
#include "tsurane/platform/Platform.h"

namespace {

using testutil::Show;

// ---- FToStr ---------------------------------------------------------------------

struct FCase {
  // For a new row, take the text from the two-step rounding worked out by hand, not from a
  // 15-digit printf, which disagrees on some of the rows below.
  const char16_t* text;
  double value;
  const char* why;
};

// The rows pin a rounding in two steps: first to 18 significant digits, then to 15 by the 16th
// digit alone. 1.000000000000145 is stored as slightly less, so one direct rounding to 15 digits
// would end in 14; its 18 digits end in 14500, the 16th digit is 5, and the text ends in 15.
TEST(FToStrTest, Table) {
  const double inf = std::numeric_limits<double>::infinity();
  const FCase cases[] = {
      // The documented examples.
      {u"1", 1, "integer"},
      {u"-1.5", -1.5, "negative"},
      {u"1189", 1189, "integer"},
      {u"0.1", 0.1, "0.1"},
      {u"0.0001", 0.0001, "smallest fixed exponent"},
      {u"1E-5", 0.00001, "first E exponent below"},
      {u"1.23E-5", 0.0000123, "E with fraction"},
      {u"0.333333333333333", 1.0 / 3, "1/3"},
      {u"0.666666666666667", 2.0 / 3, "2/3 rounds up"},
      {u"0.3", 0.1 + 0.2, "0.30000000000000004 at 15 digits"},
      {u"999999999999999", 1e15 - 1, "largest fixed integer"},
      {u"1E15", 1e15, "N = 16 is E notation"},
      {u"1.23456789012346E17", 123456789012345678.0, "E above"},
      {u"123456789012346", 123456789012345.6, "fraction rounded away"},
      {u"1.5E300", 1.5e300, "big"},
      {u"1E-300", 1e-300, "small"},
      // Zeros and the special values.
      {u"0", 0.0, "zero"},
      {u"0", -0.0, "negative zero"},
      {u"INF", inf, "infinity"},
      {u"-INF", -inf, "negative infinity"},
      {u"NAN", std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {u"NAN", -std::numeric_limits<double>::quiet_NaN(), "NaN with sign bit"},
      // Digits 16-18: the 18-digit rounding comes first, then the 16th digit alone decides.
      {u"1.00000000000015", 1.000000000000145, "exact ...144995: 18 digits ...14500 round up"},
      {u"1.0000000000007", 1.000000000000695, "exact ...694999: 18 digits ...69500 round up"},
      {u"1.00000000000042", 1.000000000000425, "18 digits ...42499 cut"},
      {u"1.0000000000007", 1.000000000000705, "18 digits ...70499 cut, trailing zero dropped"},
      {u"1.00000000000001", 1.000000000000005, "18 digits ...00511: 16th digit 5 rounds up"},
      {u"1.00000000000002", 1.0000000000000151, "18 digits ...0151: 16th digit 5 rounds up"},
      {u"1", 1.0000000000000049, "18 digits ...00488: cut"},
      {u"2.2250738585072E-308", DBL_MIN, "18 digits ...720138 cut"},
      {u"1.79769313486232E308", DBL_MAX, "18 digits ...231571 round up"},
      {u"1E17", 100000000000000496.0, "exact integer, digits 16-18 496"},
      {u"1.00000000000001E17", 100000000000000512.0, "exact integer, digits 16-18 512"},
      // Carry through nines into a new leading digit.
      {u"100000000000000", 99999999999999.95, "carry stays fixed"},
      {u"1E15", 999999999999999.5, "carry makes N = 16"},
      {u"1E15", 999999999999999.875, "largest double below 1e15"},
      {u"999999999999999", 999999999999999.375, "16th digit 3 cut"},
      {u"9.99999999999999E17", 999999999999999488.0, "digits 16-18 488 cut"},
      {u"1E18", 999999999999999616.0, "digits 16-18 616 carry"},
      {u"1E23", 1e23, "exact 9.99999999999999916E22 carries"},
      {u"9.99999999999999", 9.999999999999995, "exact ...467 cut"},
      // Both sides of the fixed range.
      {u"0.0001", 0.000099999999999999991, "largest double below 1e-4 carries into fixed"},
      {u"1E-5", 0.0000099999999999999991, "largest double below 1e-5 carries, stays E"},
      {u"9.9E-5", 0.000099, "N = -4"},
      {u"0.001", 0.00099999999999999980, "carry into N = -2"},
      {u"0.000123456789012346", 0.000123456789012345678, "longest fixed fraction"},
      {u"-0.000123456789012346", -0.000123456789012345678, "longest text"},
      {u"100000000000000", 1e14, "padding zeros"},
      {u"1234.5", 1234.5, "fraction after integer part"},
      {u"1E16", 1e16 + 2, "digits 17-18 ignored"},
      {u"1.5E15", 1.5e15, "E with fraction above"},
      // Subnormals.
      {u"4.94065645841247E-324", 5e-324, "smallest subnormal: 18 digits ...246544 round up"},
      {u"1.48219693752374E-323", 3 * 5e-324, "18 digits ...373963 round up"},
      {u"2.2250738585072E-308", 2.2250738585072009e-308, "largest subnormal"},
  };
  for (const FCase& c : cases) {
    SCOPED_TRACE(c.why);
    // FToStr returns a std::u16string, so this compares characters and not pointers, although the
    // expected side is a plain pointer.
    EXPECT_EQ(c.text, FToStr(c.value)) << Show(c.text);
  }
}

// The values give long texts, where a buffer that is too small would show. The first one comes to
// 21 characters: a sign, "0.", three zeros and 15 digits.
TEST(FToStrTest, BufferFormMatchesAndFits) {
  const double values[] = {-0.000123456789012345678, -2.2250738585072009e-308, -DBL_MAX, -1.0 / 3, 1e15 - 1};
  for (const double x : values) {
    char16_t buf[kFToStrMax];
    const int n = FToStrBuf(x, buf);
    // These two checks stop the test on failure, because n is used as a length just below: a
    // negative or too large n would read outside buf.
    ASSERT_GT(n, 0);
    ASSERT_LE(n, kFToStrMax);
    // The text is built from the returned length, so the buffer form need not end it with a zero
    // character.
    EXPECT_EQ(FToStr(x), std::u16string(buf, static_cast<size_t>(n)));
  }
}

// An independent slow reference: the same 18 correctly rounded digits, then
// the 15-digit rounding done on an integer and the layout built by string
// insertion.
std::u16string ReferenceFToStr(double x) {
  // The special values leave first, since to_chars writes them without an exponent and the search
  // for 'e' would find nothing.
  if (std::isnan(x)) return u"NAN";
  if (std::isinf(x)) return x < 0 ? u"-INF" : u"INF";
  // This catches -0.0 as well and drops its sign. Zero must not go further: the loop that strips
  // trailing zeros would never end on a head of 0.
  if (x == 0) return u"0";
  char sci[64];
  // A precision of 17 counts the digits after the point, so with the one before it there are 18.
  // The sign is taken off here and put back when the layout is built.
  const auto r = std::to_chars(sci, sci + sizeof sci, std::fabs(x), std::chars_format::scientific, 17);
  const std::string t(sci, r.ptr);
  const size_t ePos = t.find('e');
  std::string mant = t.substr(0, ePos);
  mant.erase(1, 1);  // the point
  // Eighteen digits stay below 10^18, so neither the value nor the 500 added to it can overflow 64
  // bits.
  uint64_t d18 = std::stoull(mant);
  // n is the place of the decimal point counted from the first digit: 1234.5 is 1.2345e+03 and
  // gives 4, while 0.0001 is 1e-04 and gives -3.
  int n = std::stoi(t.substr(ePos + 1)) + 1;
  // For 1.000000000000145 the 18 digits are 100000000000014500; adding 500 and dividing by 1000
  // leaves 100000000000015.
  uint64_t head = (d18 + 500) / 1000;  // rounds on the 16th digit alone
  // Rounding up fifteen nines gives a 16-digit head, so the point moves by one. 999999999999999.5
  // has n = 15 before this and 16 after it, which turns the text into "1E15". The carry must
  // therefore be settled before the layout is chosen.
  if (head == 1000000000000000ull) {
    head /= 10;
    ++n;
  }
  while (head % 10 == 0) head /= 10;
  // Trailing zeros are gone by now, so k is between 1 and 15 and the last digit is not 0.
  std::string digits = std::to_string(head);
  const int k = static_cast<int>(digits.size());
  std::string text = x < 0 ? "-" : "";
  // The fixed layout covers 0.0001 (n = -3) up to 999999999999999 (n = 15); 0.00001 has n = -4 and
  // goes to the E form.
  if (n >= -3 && n <= 15) {
    if (n >= 1) {
      // No digits are left for a fraction, so zeros fill up to the point: 1e14 has the single
      // digit 1 and n = 15, hence 14 zeros.
      if (k <= n) {
        text.append(digits).append(static_cast<size_t>(n - k), '0');
      } else {
        // The digits are split at n: 12345 with n = 4 becomes "1234", a point and "5".
        text.append(digits, 0, static_cast<size_t>(n)).append(".").append(digits, static_cast<size_t>(n));
      }
    } else {
      // Here n is 0 or negative, and -n zeros stand between the point and the first digit: 0.0001
      // has n = -3 and gets three.
      text.append("0.").append(static_cast<size_t>(-n), '0').append(digits);
    }
  } else {
    text.append(digits, 0, 1);
    // A single digit takes no point, so the text is "1E15" and not "1.E15".
    if (k > 1) text.append(".").append(digits, 1);
    // The exponent counts from the first digit, one less than n. It has no plus sign and no
    // leading zeros: n = -4 gives "E-5", n = 16 gives "E15".
    text.append("E").append(std::to_string(n - 1));
  }
  // The text holds ASCII characters only, so widening them one by one is a correct conversion to
  // UTF-16.
  return std::u16string(text.begin(), text.end());
}

// Each value goes through three checks: the text against the slow reference, StrToF against
// std::from_chars on that text, and the value read back against the one that was written.
TEST(FToStrTest, RandomAgainstReferenceAndRoundTrip) {
  // The seed is fixed, so a failure can be repeated. The standard fixes the engine's numbers but
  // not those of the distributions, so another standard library may draw other values.
  std::mt19937_64 rng(20261230);
  std::uniform_int_distribution<int> exp10(-25, 25);
  // Just the 15-digit integers, so that adding a half below puts a 5 in the 16th place.
  std::uniform_int_distribution<uint64_t> head15(100000000000000ull, 999999999999999ull);
  std::uniform_int_distribution<uint64_t> any17(1, 99999999999999999ull);
  std::vector<double> values;
  values.reserve(400000);
  for (int i = 0; i < 100000; ++i) {
    // Any bit pattern: every exponent, subnormals included.
    const uint64_t bits = rng();
    const double x = std::bit_cast<double>(bits);
    // Infinities and NaN are left out because StrToF reads their texts as 0, so the round trip
    // below could not hold.
    if (std::isfinite(x)) values.push_back(x);
  }
  for (int i = 0; i < 100000; ++i) {
    // Decimal-looking values, mostly in the fixed range.
    values.push_back(static_cast<double>(any17(rng)) * std::pow(10.0, exp10(rng)));
  }
  for (int i = 0; i < 50000; ++i) {
    // Right at a 15-digit halfway point and its neighbours: the 16th digit
    // is 4 or 5 and digits 17-18 decide nothing.
    const double mid = (static_cast<double>(head15(rng)) + 0.5) * std::pow(10.0, exp10(rng) - 14);
    // The power of ten and the product are themselves rounded, so mid may lie on either side of
    // the decimal halfway point. Taking the doubles next to it as well covers both sides.
    values.push_back(mid);
    values.push_back(std::nextafter(mid, 0.0));
    values.push_back(std::nextafter(mid, 1e300));
  }
  // The range includes 1e-4 and 1e15, where the layout changes between fixed and E notation.
  for (int e = -30; e <= 30; ++e) {
    // Around the powers of ten, where the exponent N changes.
    const double p = std::pow(10.0, e);
    double lo = p, hi = p;
    values.push_back(p);
    // Twenty steps to each side take in values that still round to the power of ten and, where
    // doubles are dense enough, some that do not.
    for (int j = 0; j < 20; ++j) {
      lo = std::nextafter(lo, 0.0);
      hi = std::nextafter(hi, 1e300);
      values.push_back(lo);
      values.push_back(hi);
    }
  }
  // Counts every failed check. The increment comes after the && and so runs only on a failure, and
  // the limit of 10 cuts just the messages, not the count tested at the end.
  int mismatches = 0;
  for (const double x0 : values) {
    for (const double x : {x0, -x0}) {
      const std::u16string text = FToStr(x);
      const std::u16string want = ReferenceFToStr(x);
      if (text != want && ++mismatches <= 10) {
        ADD_FAILURE() << "value " << x << ": " << Show(text) << " instead of " << Show(want);
      }
      // 15 digits are within half a unit of the 15th digit (5e-15 relative),
      // the first rounding to 18 digits and the read back add a little.
      const double back = StrToF(text);
      // std::from_chars reads char and not char16_t, so the text is narrowed; it is ASCII, so
      // nothing is lost.
      const std::string narrow(text.begin(), text.end());
      double wantBack = 0;
      std::from_chars(narrow.data(), narrow.data() + narrow.size(), wantBack);
      // Written as !(a == b) so that a NaN from StrToF, which is unequal to everything, counts as
      // a mismatch.
      if (!(back == wantBack) && ++mismatches <= 10) {
        ADD_FAILURE() << "text " << narrow << " read as " << back << " instead of " << wantBack;
      }
      // The distance to the next double is added to the relative bound for the sake of subnormals.
      // At 5e-324 the relative part rounds to 0, and a result one step away would fail without it.
      const double ulp = std::nextafter(std::fabs(x), std::numeric_limits<double>::infinity()) - std::fabs(x);
      if (!(std::fabs(back - x) <= 5.01e-15 * std::fabs(x) + ulp) && ++mismatches <= 10) {
        ADD_FAILURE() << "value " << x << " read back as " << back << " from " << Show(text);
      }
    }
  }
  EXPECT_EQ(0, mismatches);
}

// ---- StrToF / StrToI --------------------------------------------------------------

struct FRead {
  // The value stands before the text so that JW_LITERAL can fill a row from one literal: once as a
  // number for the compiler, once as its spelling.
  double value;
  const char16_t* text;
};

// Leading spaces are accepted, but tabs, trailing spaces and leftover characters make the whole
// text malformed. Malformed input gives 0, so a caller cannot tell it from a real zero.
TEST(StrToFTest, Grammar) {
  const FRead cases[] = {
      {1.5, u"1.5"},
      {-2000, u" -2e3"},
      {-2000, u"   -2E+3"},
      {0.5, u".5"},
      {5, u"5."},
      {5, u"+.5e+1"},
      {0.012, u"1.2e-2"},
      {42, u"0042"},
      {0.1, u"0.1"},
      {0.30000000000000004, u"0.30000000000000004"},
      {DBL_MAX, u"1.7976931348623157E308"},
      {5e-324, u"4.9E-324"},
      {1e-320, u"1e-320"},
// Both sides of the limits of a single exact multiplication or division:
// the value is the one the compiler gives the same literal.
#define JW_LITERAL(x) {x, u"" #x}
      JW_LITERAL(9007199254740992.0),
      JW_LITERAL(9007199254740993.0),
      JW_LITERAL(9007199254740995.0),
      JW_LITERAL(1e22),
      JW_LITERAL(1e23),
      JW_LITERAL(9007199254740991e22),
      JW_LITERAL(9007199254740991e23),
      JW_LITERAL(9007199254740991e-22),
      JW_LITERAL(9007199254740991e-23),
      JW_LITERAL(123456.789e-20),
      JW_LITERAL(0.000000000000000000000000000001),
      JW_LITERAL(12345678901234567890.0),
      JW_LITERAL(1234567890.1234567890),
      JW_LITERAL(2.2250738585072011e-308),
#undef JW_LITERAL
      {5e-324, u"2.4703282292062328e-324"},  // just above half the smallest subnormal
      {0, u"2.4703282292062327e-324"},       // just below: underflow to zero
      // Malformed.
      {0, u""},
      {0, u" "},
      {0, u"+"},
      {0, u"-"},
      {0, u"1,5"},
      {0, u"1.5 "},
      {0, u"1E"},
      {0, u"1E+"},
      {0, u"1e5x"},
      {0, u"\t5"},
      {0, u"5\t"},
      {0, u"--1"},
      {0, u"+-1"},
      {0, u"- 1"},
      {0, u"1 .5"},
      {0, u"1.5.2"},
      {0, u"1e2.5"},
      {0, u"0x10"},
      {0, u"inf"},
      {0, u"nan"},
      {0, u"INF"},
      {0, u"\uFF11"},  // full-width digit one
      {0, u"\u0131"},  // its low byte is "1"
      {0, u"1\u0130"},
      {0, u"."},
      {0, u"E5"},
      {0, u"-.e1"},
      // Out of range: overflow saturates at the largest double, underflow rounds to zero.
      {DBL_MAX, u"1E400"},
      {-DBL_MAX, u"-1E400"},
      {DBL_MAX, u"1.8E308"},
      {DBL_MAX, u"1.79769313486232E308"},  // what FToStr writes for DBL_MAX
      {DBL_MAX, u"1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000e300"},
      {0, u"1E-400"},
      {0, u"0.0000000000000000000000000000000000000000000000000000000000000000000000000000000001e-300"},
      {0, u"0e999999999999999999999"},
  };
  for (const FRead& c : cases) {
    SCOPED_TRACE(Show(c.text));
    // The comparison is exact, so an error of one unit in the last place fails. Only the sign of a
    // zero goes unnoticed, since -0.0 equals 0.0.
    EXPECT_EQ(c.value, StrToF(c.text));
  }
}

// prefix, n copies of c, suffix.
std::u16string Repeat(std::u16string_view prefix, size_t n, char16_t c, std::u16string_view suffix) {
  std::u16string s(prefix);
  s.append(n, c).append(suffix);
  return s;
}

TEST(StrToFTest, LongDigitStringsRoundCorrectly) {
  // 2^53 + 1 is halfway between two doubles: only a nonzero digit far behind
  // decides, so the whole text must reach the conversion.
  EXPECT_EQ(9007199254740992.0, StrToF(Repeat(u"9007199254740993.", 300, u'0', u"")));
  // The final 1 puts the value just above the halfway point, so it rounds up to the next double. A
  // reader that cut the digits after a fixed count would see a tie and return ...992.
  EXPECT_EQ(9007199254740994.0, StrToF(Repeat(u"9007199254740993.", 300, u'0', u"1")));
  // The same decision has to survive leading spaces, a sign and an exponent.
  EXPECT_EQ(-9007199254740994.0, StrToF(Repeat(u"  -9007199254740993.", 300, u'0', u"1E0")));
  EXPECT_EQ(1e300, StrToF(Repeat(u"1", 300, u'0', u"")));
  EXPECT_EQ(DBL_MAX, StrToF(Repeat(u"1", 309, u'0', u"")));  // overflow saturates
  // The 1 is the 201st digit after the point. The leading zeros carry no precision but must still
  // count towards the exponent.
  EXPECT_EQ(1e-201, StrToF(Repeat(u"0.", 200, u'0', u"1")));
  // A trailing space spoils a long text just as it does a short one.
  EXPECT_EQ(0, StrToF(Repeat(u"", 300, u'1', u" ")));
}

struct IRead {
  int32_t value;
  const char16_t* text;
};

// Decimal texts must fit a signed 32-bit integer, while hexadecimal ones may use all 32 bits and
// are taken as a bit pattern: $FFFFFFFF is -1. A minus is applied after that and wraps, so
// -$FFFFFFFF is 1 and -$80000000 stays the smallest integer. Whatever does not fit gives 0, with
// no saturation as in StrToF.
TEST(StrToITest, Grammar) {
  const IRead cases[] = {
      {12, u"12"},
      {12, u" 12"},
      {-12, u"   -12"},
      {7, u"+7"},
      {0, u"-0"},
      {0, u"0"},
      {7, u"007"},
      {10, u"$A"},
      {15, u"$f"},
      {31, u"0x1F"},
      {31, u"0X1f"},
      {16, u"x10"},
      {1, u"X1"},
      {-16, u"-$10"},
      {10, u"+$A"},
      {2147483647, u"2147483647"},
      {-2147483647 - 1, u"-2147483648"},
      {-1, u"$FFFFFFFF"},
      {2147483647, u"$7FFFFFFF"},
      {-2147483647 - 1, u"$80000000"},
      {-2147483647 - 1, u"-$80000000"},
      {1, u"-$FFFFFFFF"},
      {1, u"$000000001"},  // leading zeros do not count against 32 bits
      // Malformed.
      {0, u""},
      {0, u" "},
      {0, u"+"},
      {0, u"-"},
      {0, u"12 "},
      {0, u"\t5"},
      {0, u"$"},
      {0, u"-$"},
      {0, u"0x"},
      {0, u"1.0"},
      {0, u"1e3"},
      {0, u"2147483648"},
      {0, u"-2147483649"},
      {0, u"99999999999999999999"},
      {0, u"$100000000"},
      {0, u"$G"},
      {0, u"$-1"},
      {0, u"$ A"},
      {0, u"0x0x1"},
      {0, u"--1"},
      {0, u"- 5"},
      {0, u"\uFF11\uFF12"},  // full-width digits
      {0, u"\u0131"},        // its low byte is "1"
  };
  for (const IRead& c : cases) {
    SCOPED_TRACE(Show(c.text));
    EXPECT_EQ(c.value, StrToI(c.text));
  }
}

// Random short texts over the characters that matter, checked against the
// grammar written as a pattern and the standard conversions.
TEST(NumberTextTest, RandomTextsAgainstPattern) {
  // The sign is a group of its own because std::from_chars accepts no plus. Group 2 is the number
  // without it.
  const std::regex floatPattern(R"(^ *([+-]?)((\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)$)");
  const std::regex intPattern(R"(^ *([+-]?)(\d+)$)");
  // The prefix may be $, x or 0x. Plain digits match the decimal pattern, which is tried first, so
  // 010 is ten.
  const std::regex hexPattern(R"(^ *([+-]?)(\$|[xX]|0[xX])([0-9A-Fa-f]+)$)");
  // The tab and the comma are in no valid text; they are here to produce malformed ones.
  const std::string alphabet = " +-.eE0123456789$xXAf\t,";
  std::mt19937 rng(7);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 10);
  int mismatches = 0;
  for (int i = 0; i < 50000; ++i) {
    std::string t;
    for (int n = length(rng); n > 0; --n) t.push_back(alphabet[pick(rng)]);
    const std::u16string text(t.begin(), t.end());
    std::smatch m;

    double wantF = 0;
    if (std::regex_match(t, m, floatPattern)) {
      const std::string number = m[2].str();
      // from_chars reports overflow and underflow with the same error code and leaves wantF alone,
      // so strtod is asked which of the two it was.
      const auto r = std::from_chars(number.data(), number.data() + number.size(), wantF);
      // Out of range: an overflow saturates at the largest double, an underflow gives 0.
      if (r.ec != std::errc()) wantF = std::isinf(std::strtod(number.c_str(), nullptr)) ? DBL_MAX : 0;
      if (m[1].str() == "-") wantF = -wantF;
    }
    const double gotF = StrToF(text);
    if (!(gotF == wantF) && ++mismatches <= 10) ADD_FAILURE() << "StrToF(\"" << t << "\") = " << gotF;

    int64_t wantI = 0;
    if (std::regex_match(t, m, intPattern)) {
      const std::string digits = m[2].str();
      // Texts here have at most ten characters, so this limit always holds and stoll cannot
      // overflow.
      if (digits.size() <= 12) wantI = std::stoll(digits);
      if (m[1].str() == "-") wantI = -wantI;
      // The range is tested after the sign is applied, because -2147483648 is valid and 2147483648
      // is not.
      if (wantI < INT32_MIN || wantI > INT32_MAX) wantI = 0;
    } else if (std::regex_match(t, m, hexPattern)) {
      const std::string digits = m[3].str();
      uint64_t u = 0;
      std::from_chars(digits.data(), digits.data() + digits.size(), u, 16);
      wantI = u > 0xFFFFFFFFu ? 0 : static_cast<int32_t>(static_cast<uint32_t>(u));
      // The negation is done on unsigned numbers, where it wraps. As a signed operation it would
      // overflow for $80000000.
      if (m[1].str() == "-") wantI = static_cast<int32_t>(0u - static_cast<uint32_t>(wantI));
    }
    const int32_t gotI = StrToI(text);
    if (gotI != wantI && ++mismatches <= 10) ADD_FAILURE() << "StrToI(\"" << t << "\") = " << gotI;
  }
  EXPECT_EQ(0, mismatches);
}

// Long and short decimals around the limits of exact arithmetic, each read
// as the standard conversion reads it.
TEST(NumberTextTest, RandomDecimalsAgainstFromChars) {
  std::mt19937_64 rng(11);
  // Up to 22 digits goes past what a double holds exactly, and past what fits in 64 bits.
  std::uniform_int_distribution<int> digitCount(1, 22);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> exponent(-40, 40);
  int mismatches = 0;
  for (int i = 0; i < 100000; ++i) {
    std::string t;
    const int n = digitCount(rng);
    // A point at 0 gives texts such as ".5". When it equals n the loop ends before reaching it,
    // and the text has no point.
    const int point = std::uniform_int_distribution<int>(0, n)(rng);
    for (int k = 0; k < n; ++k) {
      if (k == point) t.push_back('.');
      t.push_back(static_cast<char>('0' + digit(rng)));
    }
    if (rng() % 2) t.append("e").append(std::to_string(exponent(rng)));
    double want = 0;
    // Values other than zero lie between about 1e-62 and 1e62, so from_chars cannot run out of
    // range and no special case is needed.
    std::from_chars(t.data(), t.data() + t.size(), want);
    const double got = StrToF(std::u16string(t.begin(), t.end()));
    if (!(got == want) && ++mismatches <= 10) ADD_FAILURE() << t << " read as " << got << " instead of " << want;
  }
  EXPECT_EQ(0, mismatches);
}

TEST(IToStrTest, Texts) {
  EXPECT_EQ(u"0", IToStr(0));
  EXPECT_EQ(u"1000", IToStr(1000));
  EXPECT_EQ(u"-1", IToStr(-1));
  EXPECT_EQ(u"2147483647", IToStr(2147483647));
  // Written as a subtraction because 2147483648 does not fit in an int, so -2147483648 would not
  // be an int constant.
  EXPECT_EQ(u"-2147483648", IToStr(-2147483647 - 1));
}

// Both directions of UTF-8, with what has no form on the other side.
TEST(Utf8Test, BothDirections) {
  struct TRow {
    std::string_view bytes;
    std::u16string_view text;
  };
  // These rows convert both ways without loss. A literal is split after a hex escape when a letter
  // from a to f follows, as the escape would otherwise take that letter in as a digit.
  const TRow both[] = {
      {"", u""},
      {"abc 123", u"abc 123"},
      {"\xE6\x96\x87\xE5\xAD\x97", u"文字"},
      {"\xEF\xBD\xB1", u"\uFF71"},          // half-width katakana
      {"\xF0\x9F\x98\x80", u"\U0001F600"},  // a surrogate pair
      {"\xEF\xBB\xBF"
       "a",
       u"\uFEFFa"},  // no signature handling
  };
  for (const TRow& r : both) {
    SCOPED_TRACE(testutil::Show(r.text));
    EXPECT_EQ(r.text, Utf8ToStr(r.bytes));
    EXPECT_EQ(r.bytes, StrToUtf8(r.text));
  }
  // Checked in one direction only, since U+FFFD does not lead back to the bytes it replaced. A
  // sequence that is cut off gives one replacement in all, whereas the overlong form and the
  // encoded surrogate give one for each byte.
  const TRow toText[] = {
      {"a\xFF"
       "b",
       u"a\uFFFDb"},                            // a stray byte
      {"\xE6\x96", u"\uFFFD"},                  // cut off
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
  };
  for (const TRow& r : toText) {
    SCOPED_TRACE(testutil::Show(r.text));
    EXPECT_EQ(r.text, Utf8ToStr(r.bytes));
  }
  EXPECT_EQ("a\xEF\xBF\xBD", StrToUtf8(u"a\xD800"));  // a lone surrogate
  EXPECT_EQ("-42", StrToUtf8(IToStr(-42)));           // a number for a console
}

// ---- Geometry ------------------------------------------------------------------

TEST(RotPointTest, HostDegreeFactor) {
  // Neither result is expected to be -1, so an output that was never written cannot pass.
  double rx = -1, ry = -1;
  // pi cut after 14 decimals: a quarter turn leaves about 1.6e-15 behind.
  RotPoint(1, 0, 0, 0, 90, rx, ry);
  // A factor from pi at full double precision would leave about 6e-17 here, so the tight tolerance
  // also fails a well-meant correction of the constant.
  EXPECT_NEAR(1.6155e-15, rx, 1e-19);
  EXPECT_EQ(1.0, ry);
  // A half turn about (1, 1): the sine of 3.14159265358979 is about 3.2e-15.
  RotPoint(2, 1, 1, 1, 180, rx, ry);
  // The offset from the centre is (1, 0), which a half turn makes (-1, 0); added to (1, 1) that
  // gives x = 0.
  EXPECT_EQ(0.0, rx);
  EXPECT_NEAR(3.2384626e-15, ry - 1, 2.3e-16);  // within one unit of the last place of 1
  // A negative angle takes (0, 1) to (1, 0), which fixes the direction of turning: positive angles
  // go counterclockwise when y points up.
  RotPoint(0, 1, 0, 0, -90, rx, ry);
  EXPECT_NEAR(1.0, rx, 1e-14);
  EXPECT_NEAR(0.0, ry, 1e-14);
}

TEST(RotPointTest, ZeroAngleIsExact) {
  // cx + (px - cx) would not give these back.
  double rx = 0, ry = 0;
  // Near 1e10 doubles are about 2e-6 apart, so subtracting that centre from 0.1 and adding it back
  // would lose most of its digits. An angle of 0 has to return the point itself.
  RotPoint(0.1, 0.7, 1e10, -3.3, 0, rx, ry);
  EXPECT_EQ(0.1, rx);
  EXPECT_EQ(0.7, ry);
}

TEST(Dist2PTest, Distances) {
  EXPECT_EQ(5.0, Dist2P(0, 0, 3, 4));
  // Both differences are negative here, -3 and -4, and must not affect the result.
  EXPECT_EQ(5.0, Dist2P(4, 3, 1, -1));
  EXPECT_EQ(0.0, Dist2P(1.5, -2, 1.5, -2));
}

// ---- 0-based text routines ---------------------------------------------------------

TEST(TextTest, LengthCharPosition) {
  EXPECT_EQ(0, StrLen(u""));
  EXPECT_EQ(3, StrLen(u"a\U0001F600"));  // a surrogate pair counts as two
  EXPECT_EQ(u"a", StrChar(u"abc", 0));
  EXPECT_EQ(u"c", StrChar(u"abc", 2));
  // An index outside the text gives an empty text, at either end.
  EXPECT_EQ(u"", StrChar(u"abc", 3));
  EXPECT_EQ(u"", StrChar(u"abc", -1));
  // The index counts UTF-16 units, so it can return half of a surrogate pair.
  EXPECT_EQ(u"\xD83D", StrChar(u"\U0001F600", 0));

  EXPECT_EQ(0, StrPos(u"lg", u"lgn"));
  EXPECT_EQ(3, StrPos(u"ln", u"hp1ln"));
  // An empty search text is never found, unlike std::u16string::find, which would answer 0.
  EXPECT_EQ(-1, StrPos(u"", u"hp1ln"));
  EXPECT_EQ(-1, StrPos(u"ln", u""));
  EXPECT_EQ(-1, StrPos(u"lnx", u"hp1ln"));
}

TEST(TextTest, FromAndMidClip) {
  struct Row {
    const char16_t* want;
    int32_t i, n;  // n < -1000: StrFrom
  };
  // A negative start moves to 0 and leaves the count as it is, so -5 with 2 gives "hp" and not an
  // empty text. The last row would overflow if the end were computed as start plus count in 32
  // bits.
  const Row rows[] = {
      {u"12", 2, 2}, {u"hp", -5, 2}, {u"hp12ln", 0, 100}, {u"ln", 4, 100},    {u"", 6, 1},
      {u"", 2, -1},  {u"", 2, 0},    {u"", 100, 5},       {u"hp12ln", -1, 6}, {u"12ln", 2, 2147483647},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.i) + "," + std::to_string(r.n));
    EXPECT_EQ(r.want, StrMid(u"hp12ln", r.i, r.n));
  }
  EXPECT_EQ(u"ABC", StrFrom(u"cn$ABC", 3));
  EXPECT_EQ(u"cn$ABC", StrFrom(u"cn$ABC", -2));
  EXPECT_EQ(u"", StrFrom(u"ab", 2));
  EXPECT_EQ(u"", StrFrom(u"ab", 5));
}

TEST(TextTest, DelSpaceAndBlank) {
  struct Row {
    const char16_t* want;
    // A std::u16string and not a pointer, because one row contains a zero character, where a plain
    // literal would end.
    std::u16string text;
  };
  // Characters up to U+0020 and the ideographic space U+3000 are removed wherever they stand, also
  // between letters. The no-break space U+00A0 stays.
  const Row rows[] = {
      {u"ab", u" \u3000a b\t"},
      {u"", u""},
      {u"", std::u16string(u"\r\n \u3000\x1F\x01") + u'\0'},
      {u"\x7F", u"\x7F"},  // DEL is not below U+0020
      {u"\u00A0", u"\u00A0"},
      {u"\U0001F600x", u" \U0001F600 x"},  // surrogates pass through
      {u"\xDC00", u"\xDC00 "},             // even unpaired ones
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Show(r.text));
    EXPECT_EQ(r.want, DelSpace(r.text));
    // Ties the two functions together: a text is blank exactly when DelSpace leaves nothing of it.
    EXPECT_EQ(std::u16string(r.want).empty(), IsBlankText(r.text));
  }
}

TEST(TextTest, HankakuAndSurrogates) {
  struct Row {
    bool want;
    const char16_t* text;
  };
  // The single characters accepted run from U+0020 to U+007E and from U+FF61 to U+FF9F, and the
  // rows test both sides of these limits. For longer texts, "AB" sorts between " " and "~" and
  // passes, while "~A" sorts after "~" and fails.
  const Row rows[] = {
      {true, u"A"},
      {true, u" "},
      {true, u"~"},
      {true, u"\uFF71"},
      {true, u"\uFF61"},
      {true, u"\uFF9F"},
      {false, u"\u3042"},
      {false, u""},
      {false, u"\x1F"},
      {false, u"\x7F"},
      {false, u"\uFF60"},
      {false, u"\uFFA0"},
      {false, u"\uFF21"},
      {false, u"\t"},
      // Longer texts compare as texts, unit by unit.
      {true, u"AB"},
      {false, u"~A"},
      {true, u"\uFF61a"},
      {false, u"\uFF9Fa"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Show(r.text));
    EXPECT_EQ(r.want, IsHankaku(r.text));
  }

  EXPECT_EQ(0, SurrogateKind(u""));
  // Only the first unit counts, so a surrogate further on is not seen. The results are 1 for a
  // high surrogate, 2 for a low one and 0 for anything else, the empty text included.
  EXPECT_EQ(0, SurrogateKind(u"a\xD800"));
  EXPECT_EQ(0, SurrogateKind(u"\xD7FF"));
  EXPECT_EQ(1, SurrogateKind(u"\xD800"));
  EXPECT_EQ(1, SurrogateKind(u"\xDBFF\xDC00"));
  EXPECT_EQ(2, SurrogateKind(u"\xDC00"));
  EXPECT_EQ(2, SurrogateKind(u"\xDFFF"));
  EXPECT_EQ(0, SurrogateKind(u"\xE000"));
}

TEST(MakeRGBTest, PlainArithmetic) {
  static_assert(MakeRGB(255, 255, 255) == 16777215);
  // Red is the lowest byte: 1 + 2 * 256 + 3 * 65536 = 197121.
  EXPECT_EQ(197121, MakeRGB(1, 2, 3));
  EXPECT_EQ(256, MakeRGB(256, 0, 0));  // no masking
  EXPECT_EQ(16777216, MakeRGB(0, 0, 256));
  EXPECT_EQ(-1, MakeRGB(-1, 0, 0));  // no clamping
  // The parts are added as plain numbers, so a negative one borrows from the others: 511 - 256 =
  // 255.
  EXPECT_EQ(255, MakeRGB(511, -1, 0));
  EXPECT_EQ(-2147483647 - 1, MakeRGB(0, 0, 32768));  // wraps
}

// ---- Files and keys ------------------------------------------------------------

TEST(FileTest, ExistAndDelete) {
  testutil::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  testutil::WriteBytes(dir.FilePath("a.txt"), "x");
  std::filesystem::create_directory(dir.FilePath("sub"));
  const std::u16string file = dir.File("a.txt");
  const std::u16string folder = dir.File("sub");

  EXPECT_FALSE(FileExist(u""));
  EXPECT_FALSE(FileDel(u""));
  EXPECT_TRUE(FileExist(file));
  EXPECT_FALSE(FileExist(folder));
  EXPECT_FALSE(FileExist(dir.File("missing.txt")));

  // The folder is empty, so std::filesystem::remove would delete it. FileDel has to refuse because
  // it is not a file.
  EXPECT_FALSE(FileDel(folder));
  EXPECT_TRUE(std::filesystem::is_directory(dir.FilePath("sub")));
  EXPECT_FALSE(FileDel(dir.File("missing.txt")));

  EXPECT_TRUE(FileDel(file));
  EXPECT_FALSE(std::filesystem::exists(dir.FilePath("a.txt")));
  EXPECT_FALSE(FileExist(file));
  // Deleting again returns false: the result says whether a file was removed, not merely that none
  // is there.
  EXPECT_FALSE(FileDel(file));
}

TEST(FileTest, NonAsciiName) {
  testutil::TempDir dir;
  // The path is built from UTF-16, so the name does not depend on the code page or locale of the
  // machine.
  const std::filesystem::path p = dir.path() / std::filesystem::path(u"\u56F3\u9762.txt");
  testutil::WriteBytes(p, "x");
  EXPECT_TRUE(FileExist(p.u16string()));
  EXPECT_TRUE(FileDel(p.u16string()));
  EXPECT_FALSE(std::filesystem::exists(p));
}

#ifndef _WIN32
TEST(FileTest, FollowsLinks) {
  testutil::TempDir dir;
  testutil::WriteBytes(dir.FilePath("target"), "x");
  std::filesystem::create_directory(dir.FilePath("folder"));
  std::filesystem::create_symlink(dir.FilePath("target"), dir.FilePath("to-file"));
  std::filesystem::create_directory_symlink(dir.FilePath("folder"), dir.FilePath("to-folder"));
  // The target "gone" is never created. A check of the link itself would find it, while one that
  // follows it finds nothing.
  std::filesystem::create_symlink(dir.FilePath("gone"), dir.FilePath("dangling"));
  EXPECT_TRUE(FileExist(dir.File("to-file")));
  EXPECT_FALSE(FileExist(dir.File("to-folder")));
  EXPECT_FALSE(FileExist(dir.File("dangling")));
}
#endif

TEST(EscPressedTest, AsksThePlatform) {
  platform::SetEscapeKeyProbe([] { return true; });
  EXPECT_TRUE(EscPressed());
  platform::SetEscapeKeyProbe([] { return false; });
  EXPECT_FALSE(EscPressed());
  // An empty function takes the probe out again. It is global state, so otherwise the last lambda
  // would go on answering for tests that run later in this process.
  platform::SetEscapeKeyProbe({});
#ifndef _WIN32
  EXPECT_FALSE(EscPressed());  // POSIX has no key state of its own
#endif
}

}  // namespace
