// Where a text lies: its direction, extent, end, centre and box.
#include <cmath>
#include <numbers>

#include "tsurane/exchange/TextGeometry.h"

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool HasNoLength(const TJwwEntText& t) { return t.x2 == 0.0 && t.y2 == 0.0; }

}  // namespace

bool IsHalfWidthChar(char16_t c) noexcept { return c <= 0x007F || (c >= 0xFF61 && c <= 0xFF9F); }

double DrawnTextLength(std::u16string_view s, double w, double d) noexcept {
  double length = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsHalfWidthChar(s[i])) {
      length += w / 2 + d / 2;
      continue;
    }
    if (IsHighSurrogate(s[i]) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) ++i;
    length += w + d;
  }
  return length;
}

TTextDirection TextDirection(const TJwwEntText& t) noexcept {
  if (HasNoLength(t) || !std::isfinite(t.x2) || !std::isfinite(t.y2)) return {1.0, 0.0, 0.0};
  // Scaled first, so that neither a vector near the largest double nor a
  // subnormal one loses its direction in the square root.
  const double m = std::fmax(std::fabs(t.x2), std::fabs(t.y2));
  const double sx = t.x2 / m, sy = t.y2 / m;
  // The square root of exact IEEE operations, not std::hypot, whose last bit
  // differs between C libraries: every build finds the same direction.
  const double h = std::sqrt(sx * sx + sy * sy);
  // A y component of -0 is 0: atan2 would turn the direction (-1, -0) to
  // -180, outside the range the angle is given in.
  const double ux = sx / h, uy = sy / h + 0.0;
  const double angle = std::atan2(uy, ux) * (180.0 / std::numbers::pi);
  // A y component too small to move atan2 off -pi is the same direction.
  return {ux, uy, angle > -180.0 ? angle : 180.0};
}

TTextPoint TextExtent(const TJwwEntText& t) noexcept {
  if (!HasNoLength(t)) return {t.x2, t.y2};
  return {DrawnTextLength(t.st, t.mw, t.md), 0.0};
}

TTextPoint TextStart(const TJwwEntText& t) noexcept { return {t.x1, t.y1}; }

TTextPoint TextEnd(const TJwwEntText& t) noexcept {
  const TTextPoint e = TextExtent(t);
  return {t.x1 + e.x, t.y1 + e.y};
}

TTextPoint TextCentre(const TJwwEntText& t) noexcept {
  const TTextPoint e = TextExtent(t);
  return {t.x1 + e.x / 2, t.y1 + e.y / 2};
}

TTextBox TextBox(const TJwwEntText& t) noexcept {
  const TTextDirection dir = TextDirection(t);
  const TTextPoint up{-dir.uy * t.mh, dir.ux * t.mh};
  const TTextPoint start = TextStart(t), end = TextEnd(t);
  return {{{start, end, {end.x + up.x, end.y + up.y}, {start.x + up.x, start.y + up.y}}}};
}
