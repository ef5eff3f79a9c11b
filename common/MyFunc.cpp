// Common routines: number texts, 0-based text handling, geometry, files, keys.
#include "common/MyFunc.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>

#include "platform/Platform.h"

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

}  // namespace

// ---- Number texts -----------------------------------------------------------

int32_t StrToI(std::u16string_view s) noexcept {
  const size_t len = s.size();
  size_t i = 0;
  while (i < len && s[i] == u' ') ++i;
  bool negative = false;
  if (i < len && (s[i] == u'-' || s[i] == u'+')) {
    negative = s[i] == u'-';
    ++i;
  }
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

double StrToF(std::u16string_view s) noexcept {
  const size_t len = s.size();
  size_t i = 0;
  while (i < len && s[i] == u' ') ++i;
  bool negative = false;
  if (i < len && (s[i] == u'-' || s[i] == u'+')) {
    negative = s[i] == u'-';
    ++i;
  }
  if (i >= len) return 0;

  // The accepted number runs from `start` to `len`; check its grammar first,
  // since from_chars alone would accept more (hexadecimal, "inf", a prefix).
  const size_t start = i;
  size_t mantissaDigits = 0;
  while (i < len && IsDigit(s[i])) ++i, ++mantissaDigits;
  if (i < len && s[i] == u'.') {
    ++i;
    while (i < len && IsDigit(s[i])) ++i, ++mantissaDigits;
  }
  if (i < len && (s[i] == u'E' || s[i] == u'e')) {
    ++i;
    if (i < len && (s[i] == u'-' || s[i] == u'+')) ++i;
    const size_t expStart = i;
    while (i < len && IsDigit(s[i])) ++i;
    if (i == expStart) return 0;
  }
  if (i != len) return 0;
  if (mantissaDigits == 0) return 0;  // "." or an exponent alone

  // Every accepted code unit is ASCII: narrow them for from_chars.
  const size_t n = len - start;
  constexpr size_t kSmall = 128;
  char small[kSmall];
  std::unique_ptr<char[]> large;
  char* buf = small;
  if (n > kSmall) {
    large.reset(new (std::nothrow) char[n]);
    if (!large) return 0;
    buf = large.get();
  }
  for (size_t k = 0; k < n; ++k) buf[k] = static_cast<char>(s[start + k]);

  double value = 0;
  const auto r = std::from_chars(buf, buf + n, value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Either side of the range: an overflow is malformed (0), an underflow
    // rounds to zero and keeps its sign. Tell them apart by the decimal
    // exponent of the first significant digit.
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
    long long e = 0;
    bool expNegative = false;
    if (k < n) {
      ++k;
      if (buf[k] == '-' || buf[k] == '+') expNegative = buf[k++] == '-';
      for (; k < n && e < 1000000000; ++k) e = e * 10 + (buf[k] - '0');
    }
    const long long magnitude = intLen - 1 - firstNonzero + (expNegative ? -e : e);
    if (magnitude >= 0) return 0;  // overflow: malformed
    return negative ? -0.0 : 0.0;
  }
  if (r.ec != std::errc() || r.ptr != buf + n) return 0;
  return negative ? -value : value;
}

int FToStrBuf(double x, char16_t* out) noexcept {
  int pos = 0;
  auto put = [&](char c) { out[pos++] = static_cast<char16_t>(c); };
  auto putText = [&](const char* t) {
    for (; *t; ++t) put(*t);
  };

  if (std::isnan(x)) {
    putText("NAN");
    return pos;
  }
  const bool negative = std::signbit(x);
  if (std::isinf(x)) {
    putText(negative ? "-INF" : "INF");
    return pos;
  }
  if (x == 0) {
    put('0');
    return pos;
  }

  // 18 correctly rounded significant digits: "d.ddddddddddddddddde[+-]XXX".
  char sci[40];
  const auto r = std::to_chars(sci, sci + sizeof sci, std::fabs(x), std::chars_format::scientific, 17);
  char digits[18];
  digits[0] = sci[0];
  std::memcpy(digits + 1, sci + 2, 17);
  int e10 = 0;
  {
    const char* p = sci + 20;  // past "d.", 17 digits and "e"
    const bool expNegative = *p == '-';
    for (++p; p < r.ptr; ++p) e10 = e10 * 10 + (*p - '0');
    if (expNegative) e10 = -e10;
  }
  int N = e10 + 1;  // |x| ~ 0.d1d2... x 10^N

  // To 15 digits by the 16th alone, carrying as far as needed.
  if (digits[15] >= '5') {
    int k = 14;
    while (k >= 0 && digits[k] == '9') digits[k--] = '0';
    if (k >= 0) {
      ++digits[k];
    } else {
      digits[0] = '1';  // 999...9 became 1000...0
      ++N;
    }
  }
  int count = 15;
  while (count > 1 && digits[count - 1] == '0') --count;

  if (negative) put('-');
  if (N >= -3 && N <= 15) {
    if (N >= 1) {
      for (int k = 0; k < N; ++k) put(k < count ? digits[k] : '0');
      if (count > N) {
        put('.');
        for (int k = N; k < count; ++k) put(digits[k]);
      }
    } else {
      put('0');
      put('.');
      for (int k = 0; k < -N; ++k) put('0');
      for (int k = 0; k < count; ++k) put(digits[k]);
    }
  } else {
    put(digits[0]);
    if (count > 1) {
      put('.');
      for (int k = 1; k < count; ++k) put(digits[k]);
    }
    put('E');
    int e = N - 1;
    if (e < 0) {
      put('-');
      e = -e;
    }
    char eb[8];
    const auto er = std::to_chars(eb, eb + sizeof eb, e);
    for (const char* p = eb; p < er.ptr; ++p) put(*p);
  }
  return pos;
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
  const double c = std::cos(t);
  const double sn = std::sin(t);
  const double dx = px - cx;
  const double dy = py - cy;
  rx = cx + c * dx - sn * dy;
  ry = cy + sn * dx + c * dy;
}

double Dist2P(double x1, double y1, double x2, double y2) noexcept {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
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
