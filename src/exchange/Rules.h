// The rules the writer, the store builders and the reader share: one home
// for each tolerance, clamp, reduction and character rule, so the S_
// commands and the A_ appenders cannot drift apart. Each rule is a small
// function with its contract in one line above it.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tsurane/exchange/JwwGaibu.h"

// ---- Room reserved ahead ------------------------------------------------------
// From this size of file on, room is made ahead: the reader's entity arrays
// after a sample of the file's start, the output buffer when the store is
// emitted. Below it growing costs little and reserved room would lie idle.
inline constexpr uintmax_t kReserveFromBytes = uintmax_t{1} << 20;

// ---- Geometry tolerance of the writer and the store builders -----------------
// Held in extended precision: 1e-10 as a long double lies just below the
// double nearest to 1e-10, and the boundary behaves as the host's does.
inline constexpr long double kZeroTol = 1e-10L;

// Two points coincide when both differences are strictly below the tolerance.
inline bool PointsCoincide(double xa, double ya, double xb, double yb) noexcept {
  return std::fabs(static_cast<long double>(xa) - xb) < kZeroTol &&
         std::fabs(static_cast<long double>(ya) - yb) < kZeroTol;
}
// The reader's own, finer test for the corners of a solid it reads: within
// 1e-12 in each coordinate, bound included, in double precision. It differs
// from PointsCoincide on purpose: the reader reduces what the host wrote
// (down to a two-point solid), the writer and builders drop what a caller
// passes, and each keeps the boundary its side has always had.
inline bool ReadPointsCoincide(double xa, double ya, double xb, double yb) noexcept {
  return std::fabs(xa - xb) <= 1e-12 && std::fabs(ya - yb) <= 1e-12;
}
// A vector component or flatness counts as zero when |v| <= tolerance.
inline bool IsZeroValue(double v) noexcept { return std::fabs(static_cast<long double>(v)) <= kZeroTol; }
// A radius counts as zero when r <= tolerance (negative radii too).
inline bool IsZeroRadius(double r) noexcept { return static_cast<long double>(r) <= kZeroTol; }
// A dimension length brought to the nearest multiple of 1e-10, halves upwards,
// computed in extended precision and held as a double.
inline double RoundDimLength(double d) noexcept {
  return static_cast<double>(std::trunc(static_cast<long double>(d) / kZeroTol + 0.5L) * kZeroTol);
}

// ---- Degenerate geometry ----------------------------------------------------------
// A triangle is kept only when no two of its corners coincide.
inline bool TriangleHolds(double x1, double y1, double x2, double y2, double x3, double y3) noexcept {
  return !PointsCoincide(x1, y1, x2, y2) && !PointsCoincide(x2, y2, x3, y3) && !PointsCoincide(x3, y3, x1, y1);
}

// What a quadrilateral comes to: n = 4 corners as given, 3 the triangle that
// remains of it, 0 nothing.
struct TSolidCorners {
  int32_t n = 0;
  double x[4] = {};
  double y[4] = {};
};
// A corner that repeats another makes the triangle of the other three, or
// nothing when the repeated corners are opposite ones; the first pair in the
// order 1-2, 1-3, 1-4, 2-3, 2-4, 3-4 that coincides decides.
inline TSolidCorners ReduceQuadrilateral(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                         double y4) noexcept {
  const auto tri = [](double ax, double ay, double bx, double by, double cx, double cy) {
    return TSolidCorners{3, {ax, bx, cx, 0.0}, {ay, by, cy, 0.0}};
  };
  if (PointsCoincide(x1, y1, x2, y2)) return tri(x1, y1, x3, y3, x4, y4);
  if (PointsCoincide(x1, y1, x3, y3)) return {};
  if (PointsCoincide(x1, y1, x4, y4)) return tri(x1, y1, x2, y2, x3, y3);
  if (PointsCoincide(x2, y2, x3, y3)) return tri(x1, y1, x2, y2, x4, y4);
  if (PointsCoincide(x2, y2, x4, y4)) return {};
  if (PointsCoincide(x3, y3, x4, y4)) return tri(x1, y1, x2, y2, x3, y3);
  return TSolidCorners{4, {x1, x2, x3, x4}, {y1, y2, y3, y4}};
}

// A ring ("so", "sg") holds when its inner radius is above zero and lies
// below the outer one by more than the tolerance; a NaN radius fails.
inline bool RingHolds(double r, double ri) noexcept {
  return !IsZeroRadius(ri) && static_cast<long double>(ri) < static_cast<long double>(r) - kZeroTol;
}
// A circular solid ("sc" .. "sg") holds when its radius and flatness are not zero.
inline bool RoundSolidHolds(double r, double h) noexcept { return !IsZeroRadius(r) && !IsZeroValue(h); }
// The codes a filled circle ("sc") may carry: 0, 5, 100, -1.
inline bool IsSolidCCode(int32_t cod) noexcept { return cod == 0 || cod == 5 || cod == 100 || cod == -1; }
// The codes a filled ellipse ("se") may carry: 0, 100.
inline bool IsSolidDCode(int32_t cod) noexcept { return cod == 0 || cod == 100; }

// An arc of zero flatness: the writer drops it ("ci" with h = 0 is not an
// arc to the host), while the builders keep the arc and store it round. The
// two differ on purpose: a stored arc must stay drawable, a written one must
// not reach the host broken. This is the builders' half.
inline double StoredArcFlatness(double h) noexcept { return IsZeroValue(h) ? 1.0 : h; }

// ---- Clamps of attribute and entity values ---------------------------------------
// A line width: -1 is the file's first width, anything outside 0..30000 is 0.
inline int32_t LineWidth(int32_t wid, int32_t firstWid) noexcept {
  if (wid == -1) wid = firstWid;
  return wid < 0 || wid > 30000 ? 0 : wid;
}
// A mark code outside -7..11 becomes -3.
inline int32_t MarkCode(int32_t cod) noexcept { return cod < -7 || cod > 11 ? -3 : cod; }
// A mark scale of zero becomes 1.
inline double MarkScale(double bai) noexcept { return IsZeroValue(bai) ? 1.0 : bai; }
// A "cc" code outside 0..8 is 0.
inline int32_t TextCode(int32_t mbs) noexcept { return mbs < 0 || mbs > 8 ? 0 : mbs; }
// A text record number outside 0..9 is 0 ("ch").
inline int32_t TextRecordNo(int32_t no) noexcept { return no < 0 || no > 9 ? 0 : no; }
// Text kinds are 0 (free size) and 1..10; any other is not one.
inline bool IsTextKind(int32_t mjs) noexcept { return mjs >= 0 && mjs <= 10; }
// The kind a stored text goes out with: its own, or the free size (0) for a
// kind outside 0..10, which was read with the free size.
inline int32_t EmittedTextKind(int32_t cn) noexcept { return IsTextKind(cn) ? cn : 0; }
// Text kinds 1..10 are rows of the text-kind table; any other is free size.
inline bool IsMojisyuKind(int32_t cn) noexcept { return cn >= 1 && cn <= 10; }
// A solid's RGB colour outside 0..0xFFFFFF is 0 (black).
inline int32_t SolidColour(int32_t rgb) noexcept { return rgb < 0 || rgb > 0xFFFFFF ? 0 : rgb; }
// One RGB component outside 0..255 is 0.
inline int32_t RgbComponent(int32_t v) noexcept { return v < 0 || v > 255 ? 0 : v; }

// A text kind with its free size and colour (the colour a host number).
struct TTextKind {
  int32_t mjs;
  double w, h, d;
  int32_t col;
};
// A kind outside 0..10 becomes the file's first kind; a free-size first kind
// brings its own size and colour too.
inline TTextKind ResolveTextKind(TTextKind asked, const TTextKind& first) noexcept {
  if (IsTextKind(asked.mjs)) return asked;
  if (first.mjs == 0) return first;
  asked.mjs = first.mjs;
  return asked;
}

// A text's kind, "cc" code, size, colour and font, as the reader and the
// builders give them: a table kind takes its row's size and colour, any other
// kind the free size and colour in force.
inline void FillTextKind(TJwwEntText& t, const TTextKind& kind, int32_t cc, const TJwwFontName& font,
                         const std::array<TJwwMojisyu, 11>& table) {
  t.cc = cc;
  t.cn = kind.mjs;
  t.fo = font;
  if (IsMojisyuKind(t.cn)) {
    const TJwwMojisyu& row = table[static_cast<size_t>(t.cn)];
    t.mw = row.W;
    t.mh = row.H;
    t.md = row.D;
    t.att.Col = row.C;
  } else {
    t.mw = kind.w;
    t.mh = kind.h;
    t.md = kind.d;
    t.att.Col = kind.col;
  }
}

// An empty font name or "<>" means the file's first font.
inline bool MeansFirstFont(std::u16string_view fnt) noexcept { return fnt.empty() || fnt == u"<>"; }

// ---- Control characters -------------------------------------------------------------
// Two rules on purpose. The builders store a text as the reader would read it
// back, and the reader drops every code unit below U+0020 inside a field. The
// output buffer only has to keep a line one record: CR, LF and NUL would end it in
// the written file, while a tab or another control character a caller sends
// is written as it stands (a tab separates fields when read back), so the
// buffer must not drop them.

// Dropped from a text or font name a builder stores: every code unit below U+0020.
inline bool IsDroppedControl(char16_t c) noexcept { return c < u' '; }
// Dropped from an output line: what would end its record, CR, LF and NUL.
inline bool IsRecordBreak(char16_t c) noexcept { return c == u'\r' || c == u'\n' || c == u'\0'; }

// s without the code units drop(c) holds for.
template <class Drop>
std::u16string Without(std::u16string_view s, Drop drop) {
  std::u16string out;
  out.reserve(s.size());
  for (const char16_t c : s) {
    if (!drop(c)) out.push_back(c);
  }
  return out;
}

// ---- The system's reason for a failure ---------------------------------------------
// The platform layer's text for its last failure on this thread, as read and
// save results carry it (reader.cpp): one conversion for both.
std::u16string LastSystemReason();
