/// @file
/// @brief Records: the plain records of the drawing store, the kind codes of
/// the file-order list, and the names the records use.
///
/// Everything here is a value; nothing allocates but the texts, and nothing
/// throws but std::bad_alloc when a text is copied.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// ---- Records ------------------------------------------------------------------
// Plain values, copied by assignment. Value-initialised records (as new array
// slots are) read 0 in every number and empty in every text.

/// @brief The attribute block every entity carries.
struct TJwwEntAttr {
  int32_t IPNo;  ///< indicated point named by the last "hhp" before the entity; 0 = none
  int32_t LGrp;  ///< layer group 0..15
  int32_t Lay;   ///< layer 0..15 within the group
  int32_t Col;   ///< colour number: text colour for texts, point colour for points and marks
  int32_t Ltp;   ///< line-type number
  int32_t Wid;   ///< line width
  int32_t Attr;  ///< attribute bits: 1 "z1", 2 "z2", 4 "z3", 8 "z4", 16 "z5"
};

/// @brief One indicated point ("hp" k).
struct TJwwIndPoint {
  bool flg;     ///< the point was given
  double x;     ///< x in drawing units
  double y;     ///< y in drawing units
  int32_t sta;  ///< how the label was written: 0 plain, 1 "-", 2 "ln", 3 "ci", 4 "ch"
};

/// @brief One entry of the file-order list (TJGdata::EntNo).
struct TJwwEntNo {
  int32_t yn;  ///< kind code (kKind...)
  int32_t no;  ///< 0-based index into that kind's array
};

/// @brief A straight line (kind 1), also a polyline segment.
struct TJwwEntLine {
  TJwwEntAttr att;  ///< the attribute block
  int32_t CrvNo;    ///< polyline group number; 0 = not part of one
  double x1;        ///< x of the first end
  double y1;        ///< y of the first end
  double x2;        ///< x of the second end
  double y2;        ///< y of the second end
};

/// @brief A circle (kind 2).
struct TJwwEntCircle {
  TJwwEntAttr att;  ///< the attribute block
  double cx;        ///< centre x
  double cy;        ///< centre y
  double cr;        ///< radius
};

/// @brief An arc (kind 3): a part of an ellipse.
struct TJwwEntArc {
  TJwwEntAttr att;  ///< the attribute block
  double cx;        ///< centre x
  double cy;        ///< centre y
  double cr;        ///< radius
  double sa;        ///< start angle
  double ea;        ///< end angle
  double he;        ///< flatness ratio
  double ka;        ///< tilt angle
};

/// @brief A font name, shared by every text that was given the same one.
///
/// A file names a font once and may then hold any number of texts in it; a
/// copy per text made memory grow with texts times font length (a long
/// crafted font name took gigabytes). Reads as a const std::u16string& (and
/// as a std::u16string_view); a new value only replaces this holder's name.
/// The text itself never changes, so sharing it keeps value semantics.
class TJwwFontName {
 public:
  /// @brief The empty name. Never allocates.
  TJwwFontName() noexcept = default;
  /// @brief A new name for this holder alone (an empty one holds nothing).
  TJwwFontName& operator=(std::u16string_view s) {
    p_ = s.empty() ? nullptr : std::make_shared<const std::u16string>(s);
    return *this;
  }
  /// @brief A new name for this holder alone.
  TJwwFontName& operator=(const std::u16string& s) { return *this = std::u16string_view(s); }
  /// @brief A new name for this holder alone.
  TJwwFontName& operator=(const char16_t* s) { return *this = std::u16string_view(s); }

  /// @brief The name (empty when none). Never allocates.
  const std::u16string& str() const noexcept { return p_ ? *p_ : Empty(); }
  /// @brief The name, as str().
  operator const std::u16string&() const noexcept { return str(); }
  /// @brief The name as a view.
  operator std::u16string_view() const noexcept { return str(); }
  /// @brief Code units of the name.
  size_t size() const noexcept { return str().size(); }
  /// @brief No name.
  bool empty() const noexcept { return str().empty(); }
  /// @brief The name, NUL-terminated.
  const char16_t* c_str() const noexcept { return str().c_str(); }
  /// @brief The same shared text (true also for two empty names).
  bool SharesWith(const TJwwFontName& o) const noexcept { return p_ == o.p_; }

  /// @brief Equal names, shared or not.
  friend bool operator==(const TJwwFontName& a, const TJwwFontName& b) noexcept {
    return a.p_ == b.p_ || a.str() == b.str();
  }
  /// @brief The name is b.
  friend bool operator==(const TJwwFontName& a, std::u16string_view b) noexcept { return a.str() == b; }
  /// @brief The name is b.
  friend bool operator==(const TJwwFontName& a, const char16_t* b) noexcept { return a.str() == b; }

 private:
  static const std::u16string& Empty() noexcept {
    static const std::u16string kEmpty;
    return kEmpty;
  }
  std::shared_ptr<const std::u16string> p_;
};

/// @brief A text (kind 4), also the text part of a dimension.
struct TJwwEntText {
  TJwwEntAttr att;    ///< the attribute block
  int32_t no;         ///< text record code: 0 "ch", 1 "cv", 2 "cs", ... 9 "c2"
  int32_t cc;         ///< the "cc" code 0..8 in force
  int32_t cn;         ///< text kind: 1..10 a row of Mojisyu, any other value a free size
  double mw;          ///< character width
  double mh;          ///< character height
  double md;          ///< character spacing
  double x1;          ///< x of the start point
  double y1;          ///< y of the start point
  double x2;          ///< x of the direction from the start point (not an end point)
  double y2;          ///< y of the direction from the start point (not an end point)
  TJwwFontName fo;    ///< font name (shared; reads as a std::u16string)
  std::u16string st;  ///< the string
};

/// @brief A point (kind 5).
struct TJwwEntPnt {
  TJwwEntAttr att;  ///< the attribute block
  double px;        ///< x
  double py;        ///< y
};

/// @brief A mark (kind 6): a point drawn as a symbol.
struct TJwwEntMark {
  TJwwEntAttr att;  ///< the attribute block
  double px;        ///< x
  double py;        ///< y
  double bai;       ///< scale factor
  double ang;       ///< angle
  int32_t cod;      ///< mark code
};

/// @brief A dimension (kind 7): its line and its text.
struct TJwwEntDim {
  TJwwEntAttr att;  ///< the attribute block
  TJwwEntLine lin;  ///< the dimension line (CrvNo 0)
  TJwwEntText txt;  ///< the dimension text (no 2)
};

/// @brief A block insertion (kind 8; read, never written back).
struct TJwwEntBlk {
  TJwwEntAttr att;     ///< the attribute block
  double px;           ///< x of the insertion point
  double py;           ///< y of the insertion point
  std::u16string nam;  ///< block name
};

/// @brief A solid of two points (kind 9).
struct TJwwEntSld2 {
  TJwwEntAttr att;  ///< the attribute block
  int32_t Color;    ///< solid colour as an RGB value
  double x1;        ///< x of point 1
  double y1;        ///< y of point 1
  double x2;        ///< x of point 2
  double y2;        ///< y of point 2
};

/// @brief A solid of three points (kind 10).
struct TJwwEntSld3 {
  TJwwEntAttr att;  ///< the attribute block
  int32_t Color;    ///< solid colour as an RGB value (red + green * 256 + blue * 65536)
  double x1;        ///< x of point 1
  double y1;        ///< y of point 1
  double x2;        ///< x of point 2
  double y2;        ///< y of point 2
  double x3;        ///< x of point 3
  double y3;        ///< y of point 3
};

/// @brief A solid of four points (kind 11).
struct TJwwEntSld4 {
  TJwwEntAttr att;  ///< the attribute block
  int32_t Color;    ///< solid colour as an RGB value (red + green * 256 + blue * 65536)
  double x1;        ///< x of point 1
  double y1;        ///< y of point 1
  double x2;        ///< x of point 2
  double y2;        ///< y of point 2
  double x3;        ///< x of point 3
  double y3;        ///< y of point 3
  double x4;        ///< x of point 4
  double y4;        ///< y of point 4
};

/// @brief Circular solids "sc" (kind 12) and "se" (kind 13).
struct TJwwEntSldC {
  TJwwEntAttr att;  ///< the attribute block
  int32_t Color;    ///< solid colour as an RGB value (red + green * 256 + blue * 65536)
  double cx;        ///< centre x
  double cy;        ///< centre y
  double cr;        ///< radius
  double he;        ///< flatness ratio
  double ka;        ///< tilt angle
  double sa;        ///< first angle, in record order
  double da;        ///< second angle, in record order
  int32_t fl;       ///< the solid's code (last value of its record)
};

/// @brief Ring solids "so" (kind 14) and "sg" (kind 15).
struct TJwwEntSldD {
  TJwwEntAttr att;  ///< the attribute block
  int32_t Color;    ///< solid colour as an RGB value (red + green * 256 + blue * 65536)
  double cx;        ///< centre x
  double cy;        ///< centre y
  double cr;        ///< radius
  double he;        ///< flatness ratio
  double ka;        ///< tilt angle
  double sa;        ///< first angle
  double da;        ///< second angle
  double ri;        ///< inner radius, smaller than cr
};

/// @brief One collected polyline segment of the writer (TJGdata::S_PLineSet).
struct TJwwPLine {
  double x1;  ///< x of point 1
  double y1;  ///< y of point 1
  double x2;  ///< x of point 2
  double y2;  ///< y of point 2
};

/// @brief One row of the text-kind table (TJGdata::Mojisyu).
struct TJwwMojisyu {
  double W;   ///< character width
  double H;   ///< character height
  double D;   ///< spacing
  int32_t C;  ///< colour number
};

/// @name Kind codes of TJwwEntNo::yn
/// @{
inline constexpr int32_t kKindLine = 1;     ///< a line
inline constexpr int32_t kKindCircle = 2;   ///< a circle
inline constexpr int32_t kKindArc = 3;      ///< an arc
inline constexpr int32_t kKindText = 4;     ///< a text
inline constexpr int32_t kKindPoint = 5;    ///< a point
inline constexpr int32_t kKindMark = 6;     ///< a mark
inline constexpr int32_t kKindDim = 7;      ///< a dimension
inline constexpr int32_t kKindBlock = 8;    ///< a block insertion
inline constexpr int32_t kKindSolid2 = 9;   ///< a solid of two points
inline constexpr int32_t kKindSolid3 = 10;  ///< a solid of three points
inline constexpr int32_t kKindSolid4 = 11;  ///< a solid of four points
inline constexpr int32_t kKindSolidC = 12;  ///< a circular solid "sc"
inline constexpr int32_t kKindSolidE = 13;  ///< a circular solid "se"
inline constexpr int32_t kKindSolidO = 14;  ///< a ring solid "so"
inline constexpr int32_t kKindSolidG = 15;  ///< a ring solid "sg"
/// @}

/// @brief The host's colour number that stands for "an RGB value beside it" (solids: their Color).
inline constexpr int32_t kColourRgb = 10;

/// @brief Keywords of the text records, by text record code 0..9.
inline constexpr std::array<std::u16string_view, 10> kTextKeywords = {u"ch", u"cv", u"cs", u"cr", u"co",
                                                                      u"cp", u"ct", u"ck", u"cz", u"c2"};

/// @brief The default font of a new store and of the writer's reset.
inline constexpr std::u16string_view kDefaultFont = u"<ＭＳ ゴシック>";
