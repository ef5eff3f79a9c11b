// Common routines: number texts, 0-based text handling, geometry, files, keys.
#include "tsurane/common/MyFunc.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <system_error>

#include "common/Trig.h"
#include "text/Utf8.h"
#include "tsurane/platform/Platform.h"

namespace {

constexpr bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

// Value of a hexadecimal digit, or -1.
constexpr int HexValue(char16_t c) noexcept {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// The code units that DelSpace removes.
constexpr bool IsSpaceUnit(char16_t c) noexcept { return c < u' ' || c == u' ' || c == u'\u3000'; }

// The powers of ten that are exact doubles.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The prefix of StrToI and StrToF: spaces, then one optional sign.
// Returns the index behind them; negative tells the sign.
size_t SkipSpacesAndSign(std::u16string_view s, bool& negative) noexcept {
  size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
    negative = s[i] == u'-';
    ++i;
  }
  return i;
}

// What ScanDecimal finds in a decimal number text: |value| = m * 10^e while
// exact, else the value is left to from_chars on the text itself.
struct TDecimalScan {
  uint64_t m = 0;
  int32_t e = 0;
  bool exact = true;  // every digit went into m and the exponent is small
};

// The grammar of StrToF from index i to the end of s: digits, an optional
// point with digits, an optional exponent "E" or "e" with an optional sign
// and digits; at least one digit before the exponent. from_chars alone
// would accept more (hexadecimal, "inf", a prefix of the text). Returns
// false for any other text.
bool ScanDecimal(std::u16string_view s, size_t i, TDecimalScan& d) noexcept {
  const size_t len = s.size();
  size_t mantissaDigits = 0;
  auto addDigit = [&](char16_t c) {
    if (d.m < 100000000000000000u) {
      d.m = d.m * 10 + static_cast<uint64_t>(c - u'0');
    } else {
      d.exact = false;
    }
  };
  for (; i < len && IsDigit(s[i]); ++i, ++mantissaDigits) addDigit(s[i]);
  if (i < len && s[i] == u'.') {
    ++i;
    for (; i < len && IsDigit(s[i]); ++i, ++mantissaDigits) {
      addDigit(s[i]);
      if (d.exact) --d.e;  // beyond that e is not used, and must not overflow
    }
  }
  if (i < len && (s[i] == u'E' || s[i] == u'e')) {
    ++i;
    bool expNegative = false;
    if (i < len && (s[i] == u'-' || s[i] == u'+')) expNegative = s[i++] == u'-';
    const size_t expStart = i;
    int32_t x = 0;
    for (; i < len && IsDigit(s[i]); ++i) {
      if (x < 100000) x = x * 10 + (s[i] - u'0');
    }
    if (i == expStart) return false;
    if (x >= 100000) d.exact = false;  // leave the far ends to from_chars
    d.e += expNegative ? -x : x;
  }
  return i == len && mantissaDigits != 0;  // "." or an exponent alone is no number
}

// The value of a number text that from_chars finds out of range: an
// overflow saturates at the largest double, an underflow rounds to zero and
// keeps its sign. They are told apart by the decimal exponent of the first
// significant digit. buf holds n characters that ScanDecimal accepted.
double OutOfRangeValue(const char* buf, size_t n, bool negative) noexcept {
  long long intLen = 0, firstNonzero = -1, digitIndex = 0;
  bool seenPoint = false;
  size_t k = 0;
  for (; k < n && buf[k] != 'E' && buf[k] != 'e'; ++k) {
    if (buf[k] == '.') {
      seenPoint = true;
      continue;
    }
    if (!seenPoint) ++intLen;
    if (firstNonzero < 0 && buf[k] != '0') firstNonzero = digitIndex;
    ++digitIndex;
  }
  if (firstNonzero < 0) return negative ? -0.0 : 0.0;
  long long expValue = 0;
  bool expNegative = false;
  if (k < n) {
    ++k;
    if (buf[k] == '-' || buf[k] == '+') expNegative = buf[k++] == '-';
    for (; k < n && expValue < 1000000000; ++k) expValue = expValue * 10 + (buf[k] - '0');
  }
  const long long magnitude = intLen - 1 - firstNonzero + (expNegative ? -expValue : expValue);
  if (magnitude >= 0) {
    // FToStr's 15 digits round the largest doubles up past the range
    // ("1.79769313486232E308"): they must read back as what was written.
    constexpr double kMax = std::numeric_limits<double>::max();
    return negative ? -kMax : kMax;
  }
  return negative ? -0.0 : 0.0;
}

// The correctly rounded value of a number text that ScanDecimal accepted
// (digits only, no sign), through from_chars; 0 when memory for a long text
// is out.
double SlowDecimalValue(std::u16string_view digits, bool negative) noexcept {
  // Every accepted code unit is ASCII: narrow them for from_chars.
  const size_t n = digits.size();
  constexpr size_t kSmall = 128;
  char small[kSmall] = {};  // zeroed: GCC cannot see that the loop below fills what from_chars reads
  std::unique_ptr<char[]> large;
  char* buf = small;
  if (n > kSmall) {
    large.reset(new (std::nothrow) char[n]);
    if (!large) return 0;
    buf = large.get();
  }
  for (size_t k = 0; k < n; ++k) buf[k] = static_cast<char>(digits[k]);

  double value = 0;
  const auto r = std::from_chars(buf, buf + n, value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) return OutOfRangeValue(buf, n, negative);
  if (r.ec != std::errc() || r.ptr != buf + n) return 0;
  return negative ? -value : value;
}

}  // namespace

// ---- Number texts -----------------------------------------------------------

int32_t StrToI(std::u16string_view s) noexcept {
  const size_t len = s.size();
  bool negative = false;
  size_t i = SkipSpacesAndSign(s, negative);
  if (i >= len) return 0;

  bool hex = false;
  if (s[i] == u'$' || s[i] == u'x' || s[i] == u'X') {
    hex = true;
    i += 1;
  } else if (s[i] == u'0' && i + 1 < len && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i >= len) return 0;  // a sign or prefix without digits

  uint32_t value = 0;
  if (hex) {
    // Leading zeros are allowed; only a value beyond 32 bits is malformed.
    for (; i < len; ++i) {
      const int d = HexValue(s[i]);
      if (d < 0 || (value >> 28) != 0) return 0;
      value = (value << 4) | static_cast<uint32_t>(d);
    }
  } else {
    // 2^31 is the largest magnitude (for "-2147483648"); stop as soon as it is
    // passed, so that long digit strings cannot overflow the accumulator.
    constexpr uint32_t kLimit = 2147483648u;
    for (; i < len; ++i) {
      if (!IsDigit(s[i])) return 0;
      const uint32_t d = static_cast<uint32_t>(s[i] - u'0');
      if (value > (kLimit - d) / 10) return 0;
      value = value * 10 + d;
    }
    if (!negative && value == kLimit) return 0;
  }
  // Unsigned negation wraps, so "-$80000000" stays -2147483648.
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

std::u16string IToStr(int32_t n) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::u16string(buf, r.ptr);
}

std::u16string Utf8ToStr(std::string_view s) {
  std::u16string out;
  utf8::Decode(s, out, utf8::TInvalid::kReplace);
  return out;
}

std::string StrToUtf8(std::u16string_view s) {
  std::string out;
  utf8::Append(s, out, utf8::TInvalid::kReplace);
  return out;
}

double StrToF(std::u16string_view s) noexcept {
  bool negative = false;
  const size_t start = SkipSpacesAndSign(s, negative);
  TDecimalScan d;
  if (start >= s.size() || !ScanDecimal(s, start, d)) return 0;
  // Fast path for the usual field: when m and 10^|e| are exact doubles, one
  // IEEE multiplication or division rounds correctly.
  if (d.exact && d.m <= (uint64_t{1} << 53) && d.e >= -22 && d.e <= 22) {
    const double m = static_cast<double>(d.m);
    const double v = d.e >= 0 ? m * kPow10[d.e] : m / kPow10[-d.e];
    return negative ? -v : v;
  }
  return SlowDecimalValue(s.substr(start), negative);
}

// ---- FToStr in stages ----------------------------------------------------------
// The text of a double: at most 15 significant digits, rounded from the 18
// correctly rounded ones by the 16th digit alone (the two-stage rounding),
// trailing zeros dropped, laid out positionally for 10^-4 <= |x| < 10^15 and
// as "d.dddE[-]n" otherwise. Most values of a drawing have a short exact
// decimal text; the first two stages find it without the 18-digit rounding,
// which the third does for everything else. Each stage's result is the full
// rule's result: FToStrTest.RandomAgainstReferenceAndRoundTrip (tests/common_test.cpp)
// compares them with a slow reference on random doubles.

namespace {

// Significant digits d1 d2 ... dcount of |x| = d1.d2...dcount x 10^e10.
struct TDecimalDigits {
  char digits[20];
  int count;
  int e10;
};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// "NAN", "INF", "-INF" or "0" for the values that have no digits; -1 for the rest.
int PutSpecial(double x, char16_t* out) noexcept {
  const char* text = nullptr;
  if (std::isnan(x)) {
    text = "NAN";
  } else if (std::isinf(x)) {
    text = std::signbit(x) ? "-INF" : "INF";
  } else if (x == 0) {
    text = "0";
  } else {
    return -1;
  }
  int n = 0;
  for (; text[n] != '\0'; ++n) out[n] = static_cast<char16_t>(text[n]);
  return n;
}

// For 10^-8 <= a < 10^15: true when the shortest text that reads back as a has
// at most 15 digits, which is then mantissa / 10^decimals; false when it has
// more. K, the most decimals with a * 10^K below 10^15, makes every text of at
// most 15 digits near a a K-decimal. K-decimals lie more than four units of
// the last place of a apart: at most one of them reads back as a, and the
// integer m nearest the rounded product a * 10^K (off by under 0.11) is that
// one whenever it exists; m / 10^K == a, one correctly rounded division of
// exact operands, tells.
bool ScaledShortest(double a, uint64_t& mantissa, int& decimals) noexcept {
  uint64_t bits = 0;
  std::memcpy(&bits, &a, sizeof bits);
  const int e2 = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  int k = 14 - ((e2 * 78913) >> 18);  // 14 - floor(e2 * log10(2)), within one of the mark
  if (k > 22) k = 22;
  while (k > 0 && a * kPow10[k] >= 1e15) --k;
  while (k < 22 && a * kPow10[k + 1] < 1e15) ++k;
  const double m = static_cast<double>(static_cast<int64_t>(a * kPow10[k] + 0.5));
  if (m < 1 || m / kPow10[k] != a) return false;
  mantissa = static_cast<uint64_t>(m);
  decimals = k;
  return true;
}

// The positional text of mantissa / 10^decimals (at most 15 digits), its
// trailing decimal zeros dropped, written two digits at a time. Returns the
// code units written.
int PutPositionalScaled(uint64_t mantissa, int decimals, bool negative, char16_t* out) noexcept {
  uint64_t mi = mantissa;
  int d = decimals;
  while (d >= 8 && mi % 100000000 == 0) mi /= 100000000, d -= 8;
  if (d >= 4 && mi % 10000 == 0) mi /= 10000, d -= 4;
  if (d >= 2 && mi % 100 == 0) mi /= 100, d -= 2;
  if (d >= 1 && mi % 10 == 0) mi /= 10, --d;
  char16_t tmp[40];
  int t = 40;
  auto putPair = [&](uint64_t pair) {
    const auto r = static_cast<size_t>(pair) * 2;
    tmp[--t] = static_cast<char16_t>(kDigitPairs[r + 1]);
    tmp[--t] = static_cast<char16_t>(kDigitPairs[r]);
  };
  int q = 0;
  for (; q + 2 <= d; q += 2) {
    putPair(mi % 100);
    mi /= 100;
  }
  if (q < d) {
    tmp[--t] = static_cast<char16_t>(u'0' + mi % 10);
    mi /= 10;
  }
  if (d > 0) tmp[--t] = u'.';
  while (mi >= 100) {
    putPair(mi % 100);
    mi /= 100;
  }
  if (mi >= 10) {
    putPair(mi);
  } else {
    tmp[--t] = static_cast<char16_t>(u'0' + mi);
  }
  int pos = 0;
  if (negative) out[pos++] = u'-';
  while (t < 40) out[pos++] = tmp[t++];
  return pos;
}

// The digits of mantissa / 10^decimals without the zeros at their end.
TDecimalDigits DigitsOfScaled(uint64_t mantissa, int decimals) noexcept {
  TDecimalDigits r{};
  uint64_t mi = mantissa;
  int cut = 0;
  while (mi % 10 == 0) {
    mi /= 10;
    ++cut;
  }
  char rev[20];
  int n = 0;
  do {
    rev[n++] = static_cast<char>('0' + mi % 10);
    mi /= 10;
  } while (mi != 0);
  r.count = n;
  for (int q = 0; q < n; ++q) r.digits[q] = rev[n - 1 - q];
  r.e10 = n - 1 + cut - decimals;
  return r;
}

// Reads std::to_chars' scientific text "d[.ddd]e[+-]XX".
TDecimalDigits ParseScientific(const char* p, const char* end) noexcept {
  TDecimalDigits r{};
  for (; *p != 'e'; ++p) {
    if (*p != '.') r.digits[r.count++] = *p;
  }
  ++p;
  const bool expNegative = *p++ == '-';
  for (; p < end; ++p) r.e10 = r.e10 * 10 + (*p - '0');
  if (expNegative) r.e10 = -r.e10;
  return r;
}

// For a normal a: true with the shortest round-trip digits when they number at
// most 15. Those digits D lie within half a unit of the last place of a, under
// 0.12 units of the 15th digit: the 18-digit rounding then sits just above D
// (16th digit 0 or 1, cut) or just below it (8 or 9, rounded up to D again),
// so D is the answer. Not for subnormals, whose last place is relatively wider.
bool ShortestUpTo15(double a, TDecimalDigits& r) noexcept {
  char sci[40];
  const auto end = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific);
  r = ParseScientific(sci, end.ptr);
  return r.count <= 15;
}

// The full rule: 18 correctly rounded significant digits, then 15 by the 16th
// digit alone, carrying as far as needed.
TDecimalDigits TwoStageRounding(double a) noexcept {
  char sci[40];
  const auto end = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 17);
  TDecimalDigits r = ParseScientific(sci, end.ptr);
  r.count = 15;
  if (r.digits[15] >= '5') {
    int k = 14;
    while (k >= 0 && r.digits[k] == '9') r.digits[k--] = '0';
    if (k >= 0) {
      ++r.digits[k];
    } else {
      r.digits[0] = '1';  // 999...9 became 1000...0
      ++r.e10;
    }
  }
  return r;
}

// Lays the digits out: positional for exponents -4..14, else "d.dddE[-]n";
// trailing zeros dropped. Returns the code units written.
int PutLayout(const TDecimalDigits& r, bool negative, char16_t* out) noexcept {
  int pos = 0;
  auto put = [&](char c) { out[pos++] = static_cast<char16_t>(c); };
  const int n = r.e10 + 1;  // |x| ~ 0.d1d2... x 10^n
  int count = r.count;
  while (count > 1 && r.digits[count - 1] == '0') --count;

  if (negative) put('-');
  if (n >= -3 && n <= 15) {
    if (n >= 1) {
      for (int k = 0; k < n; ++k) put(k < count ? r.digits[k] : '0');
      if (count > n) {
        put('.');
        for (int k = n; k < count; ++k) put(r.digits[k]);
      }
    } else {
      put('0');
      put('.');
      for (int k = 0; k < -n; ++k) put('0');
      for (int k = 0; k < count; ++k) put(r.digits[k]);
    }
    return pos;
  }
  put(r.digits[0]);
  if (count > 1) {
    put('.');
    for (int k = 1; k < count; ++k) put(r.digits[k]);
  }
  put('E');
  int e = n - 1;
  if (e < 0) {
    put('-');
    e = -e;
  }
  char eb[8];
  const auto er = std::to_chars(eb, eb + sizeof eb, e);
  for (const char* p = eb; p < er.ptr; ++p) put(*p);
  return pos;
}

}  // namespace

int FToStrBuf(double x, char16_t* out) noexcept {
  const int special = PutSpecial(x, out);
  if (special >= 0) return special;
  const bool negative = std::signbit(x);
  const double a = std::fabs(x);

  TDecimalDigits digits{};
  bool longer = false;  // the shortest digits are known to be more than 15
  if (a >= 1e-8 && a < 1e15) {
    uint64_t mantissa = 0;
    int decimals = 0;
    if (ScaledShortest(a, mantissa, decimals)) {
      if (a >= 1e-4) return PutPositionalScaled(mantissa, decimals, negative, out);
      return PutLayout(DigitsOfScaled(mantissa, decimals), negative, out);
    }
    longer = true;
  }
  if (longer || a < std::numeric_limits<double>::min() || !ShortestUpTo15(a, digits)) {
    digits = TwoStageRounding(a);
  }
  return PutLayout(digits, negative, out);
}

std::u16string FToStr(double x) {
  char16_t buf[kFToStrMax];
  const int n = FToStrBuf(x, buf);
  return std::u16string(buf, static_cast<size_t>(n));
}

// ---- Geometry ----------------------------------------------------------------

void RotPoint(double px, double py, double cx, double cy, double ang, double& rx, double& ry) noexcept {
  if (ang == 0) {
    // Exactly unchanged: cx + (px - cx) need not give px back.
    rx = px;
    ry = py;
    return;
  }
  // The host's degree factor: pi cut after 14 decimals.
  constexpr double kDegree = 3.14159265358979 / 180;
  const double t = ang * kDegree;
  // Correctly rounded, so every build turns by the same numbers. A drawing
  // turns every point by one angle and back: the last one is kept, by its
  // magnitude (sin(-t) == -sin(t) and cos(-t) == cos(t) hold exactly).
  struct TLastTurn {
    double t = 0, sin = 0, cos = 1;
  };
  thread_local TLastTurn last;
  const double at = t < 0 ? -t : t;
  if (!(at == last.t)) {
    trig::SinCos(at, last.sin, last.cos);
    last.t = at;
  }
  const double c = last.cos;
  const double sn = t < 0 ? -last.sin : last.sin;
  const double dx = px - cx;
  const double dy = py - cy;
  rx = cx + c * dx - sn * dy;
  ry = cy + sn * dx + c * dy;
}

double Dist2P(double x1, double y1, double x2, double y2) noexcept {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);  // correctly rounded by IEEE 754 on every build
}

// ---- 0-based text routines -----------------------------------------------------

int32_t StrLen(std::u16string_view s) noexcept { return static_cast<int32_t>(s.size()); }

std::u16string StrChar(std::u16string_view s, int32_t i) {
  if (i < 0 || static_cast<size_t>(i) >= s.size()) return std::u16string();
  return std::u16string(1, s[static_cast<size_t>(i)]);
}

int32_t StrPos(std::u16string_view sub, std::u16string_view s) noexcept {
  if (sub.empty() || s.empty()) return -1;
  const size_t p = s.find(sub);
  return p == std::u16string_view::npos ? -1 : static_cast<int32_t>(p);
}

std::u16string StrFrom(std::u16string_view s, int32_t i) {
  const size_t from = i < 0 ? 0 : static_cast<size_t>(i);
  if (from >= s.size()) return std::u16string();
  return std::u16string(s.substr(from));
}

std::u16string StrMid(std::u16string_view s, int32_t i, int32_t n) {
  if (n < 0) return std::u16string();
  const size_t from = i < 0 ? 0 : static_cast<size_t>(i);
  if (from >= s.size()) return std::u16string();
  return std::u16string(s.substr(from, static_cast<size_t>(n)));
}

std::u16string DelSpace(std::u16string_view s) {
  std::u16string r;
  r.reserve(s.size());
  for (const char16_t c : s) {
    if (!IsSpaceUnit(c)) r.push_back(c);
  }
  return r;
}

bool IsHankaku(std::u16string_view s) noexcept {
  // A comparison of whole texts, as the host does it; for one code unit it is
  // a range test.
  return (s >= u" " && s <= u"~") || (s >= u"\uFF61" && s <= u"\uFF9F");
}

int32_t SurrogateKind(std::u16string_view s) noexcept {
  if (s.empty()) return 0;
  const char16_t u = s[0];
  if (u >= 0xD800 && u <= 0xDBFF) return 1;
  if (u >= 0xDC00 && u <= 0xDFFF) return 2;
  return 0;
}

bool IsBlankText(std::u16string_view s) noexcept {
  for (const char16_t c : s) {
    if (!IsSpaceUnit(c)) return false;
  }
  return true;
}

// ---- Files and keys ------------------------------------------------------------

bool FileExist(const std::u16string& name) { return !name.empty() && platform::FileExists(name); }

bool FileDel(const std::u16string& name) { return !name.empty() && platform::RemoveFile(name); }

bool EscPressed() { return platform::EscapeKeyDown(); }
