/// @file
/// @brief TextGeometry: where a text lies on the drawing: its direction, its
/// extent, its end and centre, and its box.
///
/// Free functions over one TJwwEntText; they read the text only and neither
/// allocate nor throw. Coordinates are drawing units, angles degrees.
///
/// **The rule for the extent.** A text starts at (x1, y1); (x2, y2) is the
/// vector from the start to the end of the string as the host wrote it, and
/// the host reads back only its direction. The extent is that vector as it
/// stands, so a text's end is exactly where the host put it. Where the vector
/// has no length (both parts 0), the extent is the length the host would draw,
/// along the text's direction (angle 0 then, the only direction left):
///
/// - every full-width character is mw wide and followed by the spacing md;
/// - every half-width character is mw / 2 wide and followed by md / 2;
/// - the spacing follows each character, the last one included, so the length
///   of a string is the sum of its characters' lengths.
///
/// mw, mh and md are the text's own sizes. The reader and the store builders
/// give a text of kind 1..10 the W, H and D of that kind's row of the text-kind
/// table ("hcw", "hch", "hcd") and a free-size text the size given with kind 0,
/// so these are the sizes the host draws it with.
///
/// **Half-width**, for a UTF-16 string: the host measures text in code page
/// 932, where a half-width character takes one byte. A code unit counts as
/// half-width when that code page writes it in one byte: U+0000..U+007F (ASCII)
/// and U+FF61..U+FF9F (half-width katakana). Every other character is
/// full-width; a surrogate pair is one character, a lone surrogate counts as
/// one character too.
///
/// **Direction**: the unit vector of (x2, y2). A vector without length, or
/// one that is not finite, has no direction of its own; the direction is
/// then the drawing's x direction (1, 0), angle 0.
///
/// **Box**: the baseline runs from the start to the end; the box stands on it,
/// mh high, on the left of the direction (the side a turn by +90 degrees
/// reaches). The centre is the middle of the baseline, so that start, centre
/// and end lie on one line, the line the text is written along.
#pragma once

#include <array>
#include <string_view>

#include "tsurane/exchange/Records.h"

/// @brief A point or a vector on the drawing.
struct TTextPoint {
  double x;  ///< x in drawing units
  double y;  ///< y in drawing units
};

/// @brief The direction a text is written in.
struct TTextDirection {
  double ux;     ///< x of the unit vector
  double uy;     ///< y of the unit vector
  double angle;  ///< the same direction as an angle in degrees, -180 < angle <= 180
};

/// @brief The four corners of a text's box, counter-clockwise for a box of
/// positive height: along the baseline first, then its top.
struct TTextBox {
  std::array<TTextPoint, 4> corners;  ///< start, end, end + height, start + height
};

/// @brief Whether the code unit c counts as a half-width character: one
/// byte in code page 932 (U+0000..U+007F, U+FF61..U+FF9F).
bool IsHalfWidthChar(char16_t c) noexcept;

/// @brief The length the host draws the string s with character width w and
/// spacing d: w + d for each full-width character, w / 2 + d / 2 for each
/// half-width one; a surrogate pair is one full-width character.
double DrawnTextLength(std::u16string_view s, double w, double d) noexcept;

/// @brief The direction of text t: the unit vector of (x2, y2), or (1, 0) at
/// angle 0 when that vector has no length or is not finite.
TTextDirection TextDirection(const TJwwEntText& t) noexcept;

/// @brief The vector from the start of text t to its end: (x2, y2) as
/// written; when both are 0, the drawn length of the string (DrawnTextLength
/// with mw and md) along (1, 0).
TTextPoint TextExtent(const TJwwEntText& t) noexcept;

/// @brief The start of text t: (x1, y1).
TTextPoint TextStart(const TJwwEntText& t) noexcept;

/// @brief The end of text t: its start plus TextExtent.
TTextPoint TextEnd(const TJwwEntText& t) noexcept;

/// @brief The centre of text t: the middle of its baseline, halfway from the
/// start to the end.
TTextPoint TextCentre(const TJwwEntText& t) noexcept;

/// @brief The box of text t: its baseline from start to end, raised by its
/// height mh on the left of its direction.
TTextBox TextBox(const TJwwEntText& t) noexcept;
