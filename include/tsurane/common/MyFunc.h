// MyFunc: the small free routines that every layer above uses.
//
// Texts are UTF-16 (std::u16string); every position and length counts UTF-16
// code units from 0. None of these routines throws, and none reports an
// error: conversions give 0 for malformed texts, text routines clip, file
// routines give false.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// ---- Number texts -----------------------------------------------------------

// Integer of a field text. Grammar: spaces (U+0020 only), one optional sign,
// then either a hexadecimal form ("$", "x", "X", "0x" or "0X" and hex digits
// whose value fits in 32 bits; leading zeros do not count; all 32 bits may be
// used and are read as a signed value, so "$FFFFFFFF" is -1) or decimal digits
// within -2147483648..2147483647. Nothing may follow. Anything else, the
// empty text included, gives 0. Does not allocate.
int32_t StrToI(std::u16string_view s) noexcept;

// Decimal digits, a leading "-" for negative values.
std::u16string IToStr(int32_t n);

// Floating value of a field text. Grammar: spaces (U+0020 only), one optional
// sign, digits with an optional "." and more digits, an optional exponent
// ("E" or "e", optional sign, digits). Nothing may follow. The value is the
// decimal rounded to the nearest double. Anything else gives 0.
// A text whose magnitude lies beyond the largest double (such as "1E400")
// gives the largest double with its sign: the 15 digits that FToStr writes
// round the largest doubles up past the range, and they must read back; an
// infinity is never produced (a written "INF" is not a number the host
// reads). Underflow rounds to the nearest double (a
// subnormal or 0). Does not allocate, except one buffer for a number text of
// more than 128 code units.
double StrToF(std::u16string_view s) noexcept;

// The exact text of a floating value: at most 15 significant digits, fixed
// notation for decimal exponents -3..15, "E" notation otherwise, "0" for
// both zeros, "INF", "-INF" and "NAN" for the special values.
std::u16string FToStr(double x);

// FToStr into a caller's buffer of at least kFToStrMax code units; returns the
// number of code units written. Does not allocate.
inline constexpr int kFToStrMax = 32;
int FToStrBuf(double x, char16_t* out) noexcept;

// ---- Geometry ----------------------------------------------------------------

// Turns (px, py) about (cx, cy) by ang degrees, counter-clockwise with the y
// axis up. The degree factor is pi cut after 14 decimals over 180, as the
// host computes it; an angle of 0 returns the point unchanged.
void RotPoint(double px, double py, double cx, double cy, double ang, double& rx, double& ry) noexcept;

double Dist2P(double x1, double y1, double x2, double y2) noexcept;

// ---- 0-based text routines -----------------------------------------------------

int32_t StrLen(std::u16string_view s) noexcept;
std::u16string StrChar(std::u16string_view s, int32_t i);                 // empty outside 0..len-1
int32_t StrPos(std::u16string_view sub, std::u16string_view s) noexcept;  // -1 if absent or either empty
std::u16string StrFrom(std::u16string_view s, int32_t i);                 // clipped
std::u16string StrMid(std::u16string_view s, int32_t i, int32_t n);       // clipped
std::u16string DelSpace(std::u16string_view s);  // without U+0020, U+3000 and code units below U+0020
// The whole text compared with the bounds " ".."~" and U+FF61..U+FF9F, as the
// host compares texts; for one code unit that is printable ASCII or half-width
// katakana. The empty text gives false.
bool IsHankaku(std::u16string_view s) noexcept;
int32_t SurrogateKind(std::u16string_view s) noexcept;  // 1 high, 2 low, 0 otherwise

// True when DelSpace(s) would be empty. Does not allocate.
bool IsBlankText(std::u16string_view s) noexcept;

// ---- Files and keys ------------------------------------------------------------

bool FileExist(const std::u16string& name);  // a file (not a folder), following links
bool FileDel(const std::u16string& name);    // true when the file was deleted
bool EscPressed();                           // the Escape key is down right now

constexpr int32_t MakeRGB(int32_t r, int32_t g, int32_t b) noexcept {
  // Plain arithmetic as the host defines it: no clamping, no masking. Done in
  // unsigned so that out-of-range components wrap instead of overflowing.
  return static_cast<int32_t>(static_cast<uint32_t>(r) + static_cast<uint32_t>(g) * 256u +
                              static_cast<uint32_t>(b) * 65536u);
}
