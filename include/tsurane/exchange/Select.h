/// @file
/// @brief Select: what an entity's attribute block means (layer, colour, line
/// type, attribute bits), where an entity lies, and a small filter of
/// entities for VisitEntities and EraseEntitiesIf.
///
/// Coordinates are millimetres on the drawing's own scale, as the store
/// holds them (Records.h); colours and line types are the host's numbers as
/// stored in TJwwEntAttr. Nothing here allocates or throws, but a
/// TJwwFilter's lists when they are filled.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "tsurane/exchange/JwwGaibu.h"

// ---- Layers --------------------------------------------------------------------

/// @brief The index of an entity's layer in LayName and LayStat: group * 16 + layer.
/// @return 0..255, or -1 when the group or the layer lies outside 0..15 (the store builders can put it there).
constexpr int32_t LayerIndex(const TJwwEntAttr& a) noexcept {
  return a.LGrp >= 0 && a.LGrp <= 15 && a.Lay >= 0 && a.Lay <= 15 ? a.LGrp * 16 + a.Lay : -1;
}
/// @brief The name of an entity's layer ("lyn"); empty when it has none or lies outside the tables.
std::u16string_view LayerName(const TJGdata& jg, const TJwwEntAttr& a) noexcept;
/// @brief The name of an entity's layer group ("lgn"); empty when it has none or lies outside the tables.
std::u16string_view LayerGroupName(const TJGdata& jg, const TJwwEntAttr& a) noexcept;

// ---- Colours ---------------------------------------------------------------------

/// @brief The screen colour of a host colour number: red + green * 256 + blue * 65536.
///
/// Pens 1..9 and the extended colours 101..116 have one; every other number
/// gives 0, the value of black too (pens 2, 101 and 108).
int32_t ColourRgb(int32_t hostColour) noexcept;

/// @brief A host colour number in the gap-free numbering of the commands' mode 1 (the reverse of that mapping).
/// @return 1..9 for pens 1..9, 10 and up for 101 and up; 0 for a number mode 1 cannot give (10, 11..100, 0 and
///   below).
constexpr int32_t ColourCallerNumber(int32_t hostColour) noexcept {
  if (hostColour >= 1 && hostColour <= 9) return hostColour;
  return hostColour >= 101 ? hostColour - 91 : 0;
}

/// @brief A host line-type number in the gap-free numbering of mode 1 (the reverse of that mapping).
/// @return 1..9 for 1..9, 10..18 for 11..19, 19 and up for 31 and up; 0 for a number mode 1 cannot give.
constexpr int32_t LineTypeCallerNumber(int32_t hostLineType) noexcept {
  if (hostLineType >= 1 && hostLineType <= 9) return hostLineType;
  if (hostLineType >= 11 && hostLineType <= 19) return hostLineType - 1;
  return hostLineType >= 31 ? hostLineType - 12 : 0;
}

/// @brief The three parts of an RGB value.
struct TJwwRgb {
  int32_t r;  ///< red 0..255
  int32_t g;  ///< green 0..255
  int32_t b;  ///< blue 0..255
};
/// @brief An RGB value (red + green * 256 + blue * 65536) in its three parts.
constexpr TJwwRgb SplitRgb(int32_t rgb) noexcept { return {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF}; }

/// @brief An entity's colour: the number it is drawn in, and that colour on the screen.
struct TJwwColour {
  int32_t number;  ///< the host's colour number as stored (att.Col): the text colour of texts, the point
                   ///< colour of points and marks, the line colour of the rest; 10 for a solid in its RGB colour
  int32_t rgb;     ///< the screen colour, red + green * 256 + blue * 65536
  bool isRgb;      ///< the colour is an RGB value of its own (a solid with number 10), not a pen
};

/// @brief The colour of an entity (its own attribute block, for a dimension its line's colour is lin.att.Col).
///
/// A solid whose number is 10 is drawn in its RGB value Color; every other
/// entity in the screen colour of its number (ColourRgb).
template <class Record>
TJwwColour EntityColour(const Record& rec) noexcept {
  if constexpr (requires { rec.Color; }) {
    if (rec.att.Col == kColourRgb) return {rec.att.Col, rec.Color, true};
  }
  return {rec.att.Col, ColourRgb(rec.att.Col), false};
}

// ---- Attribute bits ----------------------------------------------------------------

/// @brief Attribute bit n (1..5: "z1" .. "z5") is set in the block.
constexpr bool HasAttrBit(const TJwwEntAttr& a, int32_t n) noexcept {
  return n >= 1 && n <= 5 && (a.Attr & (1 << (n - 1))) != 0;
}

// ---- Where an entity lies ------------------------------------------------------------

/// @brief An axis-parallel box, in drawing millimetres.
struct TJwwBox {
  double x1;  ///< left
  double y1;  ///< bottom
  double x2;  ///< right
  double y2;  ///< top

  /// @brief Every coordinate is finite (not infinite, not NaN).
  constexpr bool Finite() const noexcept { return IsFinite(x1) && IsFinite(y1) && IsFinite(x2) && IsFinite(y2); }
  /// @brief The point lies in the box, its border included.
  constexpr bool Holds(double x, double y) const noexcept { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
  /// @brief The box o lies wholly in this one. A box o that is not Finite() lies in none.
  constexpr bool Holds(const TJwwBox& o) const noexcept { return o.Finite() && Holds(o.x1, o.y1) && Holds(o.x2, o.y2); }
  /// @brief The two boxes share a point. A box o that is not Finite() meets none.
  constexpr bool Meets(const TJwwBox& o) const noexcept {
    return o.Finite() && o.x1 <= x2 && o.x2 >= x1 && o.y1 <= y2 && o.y2 >= y1;
  }

 private:
  // v - v is 0 for a finite v and NaN for an infinite or NaN one (std::isfinite is not constexpr).
  static constexpr bool IsFinite(double v) noexcept { return v - v == 0.0; }
};

/// @name The box of an entity
/// The smallest box around the points that place it: a line's ends; a
/// circle's circle; an arc's and a circular solid's whole ellipse (cr along
/// the tilt ka, cr * he across it), so an arc's box may be larger than the
/// arc; a solid's corners; a text's box as TextGeometry.h's TextBox gives
/// it (its baseline from start to end, its height on the left); a
/// dimension's line and its text's box; a point's, a mark's and a block
/// insertion's point. A coordinate that is NaN makes the whole box NaN,
/// whichever point holds it, so the box is not Finite().
/// @{
TJwwBox EntityBox(const TJwwEntLine& e) noexcept;    ///< a line's ends
TJwwBox EntityBox(const TJwwEntCircle& e) noexcept;  ///< a circle
TJwwBox EntityBox(const TJwwEntArc& e) noexcept;     ///< an arc's whole ellipse
TJwwBox EntityBox(const TJwwEntText& e) noexcept;    ///< a text's box (TextBox)
TJwwBox EntityBox(const TJwwEntPnt& e) noexcept;     ///< a point
TJwwBox EntityBox(const TJwwEntMark& e) noexcept;    ///< a mark's point
TJwwBox EntityBox(const TJwwEntDim& e) noexcept;     ///< a dimension's line and text box
TJwwBox EntityBox(const TJwwEntBlk& e) noexcept;     ///< a block insertion's point
TJwwBox EntityBox(const TJwwEntSld2& e) noexcept;    ///< two corners
TJwwBox EntityBox(const TJwwEntSld3& e) noexcept;    ///< three corners
TJwwBox EntityBox(const TJwwEntSld4& e) noexcept;    ///< four corners
TJwwBox EntityBox(const TJwwEntSldC& e) noexcept;    ///< the whole ellipse
TJwwBox EntityBox(const TJwwEntSldD& e) noexcept;    ///< the whole outer ellipse
/// @}

// ---- The filter --------------------------------------------------------------------

/// @brief Which entities a tool means: kinds, layers, colours, line types, attribute bits, a box.
///
/// Every condition left at its default lets every entity through; an entity
/// is picked when it meets all the others. The layer condition holds when
/// neither groups nor layers name anything, or when the entity's group is in
/// groups or its layer in layers. Used as the predicate of
/// VisitEntities' callers and of EraseEntitiesIf:
///
///     TJwwFilter f;
///     f.Kinds({kKindText}).Layer(0, 3);
///     jg.VisitEntities([&](const TJwwEntNo& e, auto& rec) { if (f(e, rec)) ...; });
///     EraseEntitiesIf(jg, f);
///
/// The conditions read the entity's own attribute block (a dimension's:
/// att, not lin.att or txt.att).
struct TJwwFilter {
  uint32_t kinds = 0;                 ///< bit k set: kind code k is picked; 0: every kind
  uint32_t groups = 0;                ///< bit g set: every layer of layer group g is picked
  std::array<uint16_t, 16> layers{};  ///< layers[g] bit l set: layer l of group g is picked
  std::vector<int32_t> colours;       ///< host colour numbers (att.Col) picked; empty: every colour
  std::vector<int32_t> lineTypes;     ///< host line-type numbers (att.Ltp) picked; empty: every line type
  int32_t attrSet = 0;                ///< attribute bits that must all be set (1 "z1" ... 16 "z5")
  int32_t attrClear = 0;              ///< attribute bits that must all be clear
  bool useBox = false;                ///< the box below applies
  TJwwBox box{};                      ///< the box, used when useBox
  bool wholeInBox = true;             ///< true: the entity's box lies wholly in the box; false: it meets the box

  /// @brief Picks the kinds given (kind codes 1..15); adds to the kinds picked before.
  TJwwFilter& Kinds(std::initializer_list<int32_t> codes) {
    for (int32_t k : codes)
      if (k >= 1 && k <= 31) kinds |= 1u << k;
    return *this;
  }
  /// @brief Picks every layer of layer group g (0..15).
  TJwwFilter& Group(int32_t g) {
    if (g >= 0 && g <= 15) groups |= 1u << g;
    return *this;
  }
  /// @brief Picks layer l (0..15) of layer group g (0..15).
  TJwwFilter& Layer(int32_t g, int32_t l) {
    if (g >= 0 && g <= 15 && l >= 0 && l <= 15) layers[static_cast<size_t>(g)] |= static_cast<uint16_t>(1u << l);
    return *this;
  }
  /// @brief Picks layer l (0..15) in every layer group: "layer 3" wherever it lies.
  TJwwFilter& LayerInAnyGroup(int32_t l) {
    for (int32_t g = 0; g <= 15; ++g) Layer(g, l);
    return *this;
  }
  /// @brief Picks the host colour numbers given.
  TJwwFilter& Colours(std::initializer_list<int32_t> numbers);
  /// @brief Picks the host line-type numbers given.
  TJwwFilter& LineTypes(std::initializer_list<int32_t> numbers);
  /// @brief Picks the entities whose box lies wholly in b (whole) or meets it.
  TJwwFilter& InBox(const TJwwBox& b, bool whole = true) {
    useBox = true;
    box = b;
    wholeInBox = whole;
    return *this;
  }

  /// @brief The entity named by entry, with record rec, meets every condition.
  template <class Record>
  bool operator()(const TJwwEntNo& entry, const Record& rec) const noexcept {
    if (kinds != 0 && (entry.yn < 0 || entry.yn > 31 || (kinds & (1u << entry.yn)) == 0)) return false;
    return AttrMatches(rec.att) && (!useBox || BoxMatches(EntityBox(rec)));
  }
  /// @brief The attribute block meets the layer, colour, line-type and attribute-bit conditions.
  bool AttrMatches(const TJwwEntAttr& a) const noexcept;
  /// @brief An entity's box meets the box condition.
  bool BoxMatches(const TJwwBox& b) const noexcept { return wholeInBox ? box.Holds(b) : box.Meets(b); }
};
