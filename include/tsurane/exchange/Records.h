// Records: the plain records of the drawing store, the kind codes of the
// file-order list, and the names the records use. Everything here is a value;
// nothing allocates but the texts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// ---- Records ------------------------------------------------------------------
// Plain values, copied by assignment. Value-initialised records (as new array
// slots are) read 0 in every number and empty in every text.

// The attribute block every entity carries.
struct TJwwEntAttr {
  int32_t IPNo;  // indicated point named by the last "hhp" before the entity; 0 = none
  int32_t LGrp;  // layer group 0..15
  int32_t Lay;   // layer 0..15 within the group
  int32_t Col;   // colour number: text colour for texts, point colour for points and marks
  int32_t Ltp;   // line-type number
  int32_t Wid;   // line width
  int32_t Attr;  // attribute bits: 1 "z1", 2 "z2", 4 "z3", 8 "z4", 16 "z5"
};

// One indicated point ("hp" k).
struct TJwwIndPoint {
  bool flg;  // the point was given
  double x;
  double y;
  int32_t sta;  // how the label was written: 0 plain, 1 "-", 2 "ln", 3 "ci", 4 "ch"
};

// One entry of the file-order list.
struct TJwwEntNo {
  int32_t yn;  // kind code (kKind...)
  int32_t no;  // 0-based index into that kind's array
};

struct TJwwEntLine {
  TJwwEntAttr att;
  int32_t CrvNo;          // polyline group number; 0 = not part of one
  double x1, y1, x2, y2;  // end points
};

struct TJwwEntCircle {
  TJwwEntAttr att;
  double cx, cy;  // centre
  double cr;      // radius
};

struct TJwwEntArc {
  TJwwEntAttr att;
  double cx, cy, cr;
  double sa;  // start angle
  double ea;  // end angle
  double he;  // flatness ratio
  double ka;  // tilt angle
};

// A font name, shared by every text that was given the same one. A file
// names a font once and may then hold any number of texts in it; a copy per
// text made memory grow with texts times font length (a long crafted font
// name took gigabytes). Reads as a const std::u16string& (and as a
// std::u16string_view); a new value only
// replaces this holder's name. The text itself never changes, so sharing it
// keeps value semantics.
class TJwwFontName {
 public:
  TJwwFontName() noexcept = default;
  TJwwFontName& operator=(std::u16string_view s) {
    p_ = s.empty() ? nullptr : std::make_shared<const std::u16string>(s);
    return *this;
  }
  TJwwFontName& operator=(const std::u16string& s) { return *this = std::u16string_view(s); }
  TJwwFontName& operator=(const char16_t* s) { return *this = std::u16string_view(s); }

  const std::u16string& str() const noexcept { return p_ ? *p_ : Empty(); }
  operator const std::u16string&() const noexcept { return str(); }
  operator std::u16string_view() const noexcept { return str(); }
  size_t size() const noexcept { return str().size(); }
  bool empty() const noexcept { return str().empty(); }
  const char16_t* c_str() const noexcept { return str().c_str(); }
  // The same shared text (true also for two empty names).
  bool SharesWith(const TJwwFontName& o) const noexcept { return p_ == o.p_; }

  friend bool operator==(const TJwwFontName& a, const TJwwFontName& b) noexcept {
    return a.p_ == b.p_ || a.str() == b.str();
  }
  friend bool operator==(const TJwwFontName& a, std::u16string_view b) noexcept { return a.str() == b; }
  friend bool operator==(const TJwwFontName& a, const char16_t* b) noexcept { return a.str() == b; }

 private:
  static const std::u16string& Empty() noexcept {
    static const std::u16string kEmpty;
    return kEmpty;
  }
  std::shared_ptr<const std::u16string> p_;
};

struct TJwwEntText {
  TJwwEntAttr att;
  int32_t no;         // text record code: 0 "ch", 1 "cv", 2 "cs", ... 9 "c2"
  int32_t cc;         // the "cc" code 0..8 in force
  int32_t cn;         // text kind: 1..10 a row of Mojisyu, any other value a free size
  double mw, mh;      // character width and height
  double md;          // character spacing
  double x1, y1;      // start point
  double x2, y2;      // direction vector from the start point (not an end point)
  TJwwFontName fo;    // font name (shared; reads as a std::u16string)
  std::u16string st;  // the string
};

struct TJwwEntPnt {
  TJwwEntAttr att;
  double px, py;
};

struct TJwwEntMark {
  TJwwEntAttr att;
  double px, py;
  double bai;   // scale factor
  double ang;   // angle
  int32_t cod;  // mark code
};

struct TJwwEntDim {
  TJwwEntAttr att;
  TJwwEntLine lin;  // the dimension line (CrvNo 0)
  TJwwEntText txt;  // the dimension text (no 2)
};

struct TJwwEntBlk {
  TJwwEntAttr att;
  double px, py;       // insertion point
  std::u16string nam;  // block name
};

struct TJwwEntSld2 {
  TJwwEntAttr att;
  int32_t Color;  // solid colour as an RGB value
  double x1, y1, x2, y2;
};

struct TJwwEntSld3 {
  TJwwEntAttr att;
  int32_t Color;
  double x1, y1, x2, y2, x3, y3;
};

struct TJwwEntSld4 {
  TJwwEntAttr att;
  int32_t Color;
  double x1, y1, x2, y2, x3, y3, x4, y4;
};

// Circular solids "sc" and "se".
struct TJwwEntSldC {
  TJwwEntAttr att;
  int32_t Color;
  double cx, cy;  // centre
  double cr;      // radius
  double he;      // flatness ratio
  double ka;      // tilt angle
  double sa, da;  // the two angles, in record order
  int32_t fl;     // the solid's code (last value of its record)
};

// Circular solids "so" and "sg".
struct TJwwEntSldD {
  TJwwEntAttr att;
  int32_t Color;
  double cx, cy, cr, he, ka, sa, da;
  double ri;  // inner radius, smaller than cr
};

// One collected polyline segment of the writer.
struct TJwwPLine {
  double x1, y1, x2, y2;
};

// One row of the text-kind table.
struct TJwwMojisyu {
  double W;   // character width
  double H;   // character height
  double D;   // spacing
  int32_t C;  // colour number
};

// Kind codes of TJwwEntNo.yn.
inline constexpr int32_t kKindLine = 1;
inline constexpr int32_t kKindCircle = 2;
inline constexpr int32_t kKindArc = 3;
inline constexpr int32_t kKindText = 4;
inline constexpr int32_t kKindPoint = 5;
inline constexpr int32_t kKindMark = 6;
inline constexpr int32_t kKindDim = 7;
inline constexpr int32_t kKindBlock = 8;
inline constexpr int32_t kKindSolid2 = 9;
inline constexpr int32_t kKindSolid3 = 10;
inline constexpr int32_t kKindSolid4 = 11;
inline constexpr int32_t kKindSolidC = 12;  // "sc"
inline constexpr int32_t kKindSolidE = 13;  // "se"
inline constexpr int32_t kKindSolidO = 14;  // "so"
inline constexpr int32_t kKindSolidG = 15;  // "sg"

// Keywords of the text records, by text record code 0..9.
inline constexpr std::array<std::u16string_view, 10> kTextKeywords = {u"ch", u"cv", u"cs", u"cr", u"co",
                                                                      u"cp", u"ct", u"ck", u"cz", u"c2"};

// The default font of a new store and of the writer's reset.
inline constexpr std::u16string_view kDefaultFont = u"<ＭＳ ゴシック>";
