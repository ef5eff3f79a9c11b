/// @file
/// @brief MyFunc: the small free routines that every layer above uses.
///
/// Texts are UTF-16 (`std::u16string`); every position and length counts
/// UTF-16 code units from 0. None of these routines throws (apart from
/// `std::bad_alloc` where a routine returns a new text), and none reports an
/// error: conversions give 0 for malformed texts, text routines clip, file
/// routines give false.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// ---- Number texts -----------------------------------------------------------

/// @brief The integer of a field text.
///
/// Grammar: spaces (U+0020 only), one optional sign, then either a
/// hexadecimal form ("$", "x", "X", "0x" or "0X" and hex digits whose value
/// fits in 32 bits; leading zeros do not count; all 32 bits may be used and
/// are read as a signed value, so "$FFFFFFFF" is -1) or decimal digits within
/// -2147483648..2147483647. Nothing may follow.
/// @param s the field text.
/// @return its value; 0 for anything else, the empty text included.
/// Never allocates; never wraps an out-of-range decimal (that gives 0).
int32_t StrToI(std::u16string_view s) noexcept;

/// @brief The decimal text of an integer.
/// @param n any 32-bit value, INT32_MIN included.
/// @return its digits, with a leading "-" for negative values; never a "+"
/// or leading zeros.
std::u16string IToStr(int32_t n);

/// @brief The floating value of a field text.
///
/// Grammar: spaces (U+0020 only), one optional sign, digits with an optional
/// "." and more digits, an optional exponent ("E" or "e", optional sign,
/// digits). Nothing may follow. The value is the decimal rounded to the
/// nearest double; underflow rounds to the nearest double (a subnormal or 0).
///
/// A text whose magnitude lies beyond the largest double (such as "1E400")
/// gives the largest double with its sign: the 15 digits that FToStr writes
/// round the largest doubles up past the range, and they must read back.
/// @param s the field text.
/// @return its value; 0 for anything else, the empty text included.
/// Never produces an infinity or a NaN (a written "INF" is not a number the
/// host reads). Does not allocate, except one buffer for a number text of
/// more than 128 code units.
double StrToF(std::u16string_view s) noexcept;

/// @brief The exact text of a floating value, as the exchange file holds it.
///
/// At most 15 significant digits (rounded to 18 digits first, then to 15,
/// as the host rounds), trailing zeros dropped. Fixed notation for magnitudes
/// from 0.0001 to below 1E15 ("0.0001", "0.333333333333333",
/// "123456789012345"), "E" notation otherwise ("1E15", "-2.5E-7",
/// "1.23456789012346E17"); "." is the decimal separator whatever the locale.
/// @param x any double.
/// @return its text; "0" for both zeros, "INF", "-INF" and "NAN" for the
/// special values. Never writes a "+", digit grouping or a trailing ".".
std::u16string FToStr(double x);

/// The room FToStrBuf needs: no text of FToStr is longer.
inline constexpr int kFToStrMax = 32;
/// @brief FToStr into a caller's buffer.
/// @param x any double.
/// @param out a buffer of at least kFToStrMax code units; no terminating NUL
/// is written.
/// @return the number of code units written.
/// Never allocates.
int FToStrBuf(double x, char16_t* out) noexcept;

// ---- Geometry ----------------------------------------------------------------

/// @brief Turns a point about a centre.
///
/// Counter-clockwise with the y axis up. The degree factor is pi cut after 14
/// decimals over 180, as the host computes it.
/// @param px,py the point.
/// @param cx,cy the centre.
/// @param ang the angle in degrees; 0 returns the point exactly unchanged.
/// @param[out] rx,ry the turned point; the inputs are taken by value, so
/// these may be the variables passed as px and py.
void RotPoint(double px, double py, double cx, double cy, double ang, double& rx, double& ry) noexcept;

/// @brief The distance between two points.
/// @param x1,y1 the first point.
/// @param x2,y2 the second point.
/// @return the Euclidean distance, never negative.
double Dist2P(double x1, double y1, double x2, double y2) noexcept;

// ---- 0-based text routines -----------------------------------------------------

/// @brief The length of a text.
/// @param s the text.
/// @return its number of UTF-16 code units (a surrogate pair counts 2).
int32_t StrLen(std::u16string_view s) noexcept;
/// @brief One code unit of a text, as a text.
/// @param s the text.
/// @param i the position, from 0.
/// @return the code unit at i; empty outside 0..StrLen(s)-1. Never reads
/// outside the text.
std::u16string StrChar(std::u16string_view s, int32_t i);
/// @brief Where a text first occurs in another.
/// @param sub the text looked for.
/// @param s the text looked in.
/// @return the position of the first occurrence, from 0; -1 if absent or if
/// either text is empty.
int32_t StrPos(std::u16string_view sub, std::u16string_view s) noexcept;
/// @brief The rest of a text from a position on.
/// @param s the text.
/// @param i the first position kept; below 0 counts as 0.
/// @return the code units from i to the end; empty when i lies at or past the
/// end. Never reads outside the text.
std::u16string StrFrom(std::u16string_view s, int32_t i);
/// @brief A piece of a text.
/// @param s the text.
/// @param i the first position; below 0 counts as 0.
/// @param n the number of code units; clipped at the end of the text.
/// @return the piece; empty for a negative n or an i at or past the end.
std::u16string StrMid(std::u16string_view s, int32_t i, int32_t n);
/// @brief A text without its spaces and control characters.
/// @param s the text.
/// @return s without U+0020, U+3000 (the full-width space) and every code
/// unit below U+0020; every other code unit kept in order.
std::u16string DelSpace(std::u16string_view s);
/// @brief Whether a text counts as half-width.
///
/// The whole text is compared with the bounds " ".."~" and U+FF61..U+FF9F,
/// as the host compares texts; for one code unit that is printable ASCII or
/// half-width katakana.
/// @param s the text, usually one code unit.
/// @return true when s lies within either pair of bounds; false for the empty
/// text.
bool IsHankaku(std::u16string_view s) noexcept;
/// @brief The surrogate kind of a text's first code unit.
/// @param s the text.
/// @return 1 for a high surrogate (U+D800..U+DBFF), 2 for a low one
/// (U+DC00..U+DFFF), 0 otherwise and for the empty text.
int32_t SurrogateKind(std::u16string_view s) noexcept;

/// @brief Whether a text holds nothing but spaces and control characters.
/// @param s the text.
/// @return true when DelSpace(s) would be empty (the empty text included).
/// Never allocates.
bool IsBlankText(std::u16string_view s) noexcept;

// ---- UTF-8 texts ---------------------------------------------------------------

/// @brief The UTF-16 text of UTF-8 bytes, for text from a console, argv or a UTF-8 source file.
/// @param s the bytes (no signature handling: a leading EF BB BF is U+FEFF).
/// @return the text; each ill-formed part of the bytes (a stray byte, a cut-off
/// sequence, an overlong form, an encoded surrogate) becomes one U+FFFD.
std::u16string Utf8ToStr(std::string_view s);

/// @brief The UTF-8 bytes of a UTF-16 text, for a console, a log or a file name on POSIX.
/// @param s the text.
/// @return its bytes; a lone surrogate becomes U+FFFD (EF BF BD).
std::string StrToUtf8(std::u16string_view s);

// ---- Files and keys ------------------------------------------------------------

/// @brief Whether a file exists.
/// @param name the path.
/// @return true for a file, following links; false for a folder, a missing
/// file or an empty name.
bool FileExist(const std::u16string& name);
/// @brief Deletes a file.
/// @param name the path.
/// @return true when the file was deleted; false otherwise (an empty name
/// included). Never deletes a folder.
bool FileDel(const std::u16string& name);
/// @brief Whether the Escape key is held down at this moment.
/// @return the key's state now on Windows; elsewhere false, or what a probe
/// that a test sets answers. A press that is over before
/// the call is not seen.
bool EscPressed();

/// @brief An RGB value as the exchange file holds it.
/// @param r,g,b the components, normally 0..255.
/// @return r + g * 256 + b * 65536. Never clamps or masks the components:
/// out-of-range values wrap in 32 bits.
constexpr int32_t MakeRGB(int32_t r, int32_t g, int32_t b) noexcept {
  // Plain arithmetic as the host defines it: no clamping, no masking. Done in
  // unsigned so that out-of-range components wrap instead of overflowing.
  return static_cast<int32_t>(static_cast<uint32_t>(r) + static_cast<uint32_t>(g) * 256u +
                              static_cast<uint32_t>(b) * 65536u);
}
