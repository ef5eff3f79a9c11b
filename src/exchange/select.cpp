// The attribute block decoded, the boxes of the entities, the filter's
// attribute conditions.
#include "tsurane/exchange/Select.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>

#include "common/Trig.h"
#include "tsurane/exchange/TextGeometry.h"

namespace {

// An index below zero or past the end gives an empty view, so callers need no range check. The
// view points into the stored string and holds no copy: it goes stale when that name or the list
// is changed.
std::u16string_view NameIn(const std::vector<std::u16string>& names, int32_t i) noexcept {
  return i >= 0 && static_cast<size_t>(i) < names.size() ? std::u16string_view(names[static_cast<size_t>(i)])
                                                         : std::u16string_view();
}

// std::min and std::max would keep or drop a NaN by its place in the list:
// a NaN anywhere makes the whole box NaN instead.
TJwwBox Around(std::initializer_list<double> xs, std::initializer_list<double> ys) noexcept {
  const auto anyNaN = [](std::initializer_list<double> vs) {
    return std::any_of(vs.begin(), vs.end(), [](double v) { return std::isnan(v); });
  };
  // The test runs over both axes first, so a NaN in one y also voids the x range. Every ordered
  // comparison with such a box is then false.
  if (anyNaN(xs) || anyNaN(ys)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan, nan, nan};
  }
  return {std::min(xs), std::min(ys), std::max(xs), std::max(ys)};
}

// The box of an ellipse of radius r along the tilt ka (degrees) and r * he across it.
TJwwBox EllipseBox(double cx, double cy, double r, double he, double ka) noexcept {
  const double t = ka * std::numbers::pi / 180.0;
  // The sign of the radius and of the flattening is dropped, since a negative half axis would
  // describe the same ellipse.
  const double a = std::fabs(r);
  const double b = std::fabs(r * he);
  // The library's own sine and cosine: the same box, so the same selection, on every build.
  double s = 0.0, c = 0.0;
  trig::SinCos(t, s, c);
  // Half extents of a tilted ellipse: each axis adds its squared projection. With a = 2, b = 1 and
  // a tilt of 90 degrees, c is about 0 and s is 1, so hx comes to 1 and hy to 2.
  const double hx = std::sqrt(a * a * c * c + b * b * s * s);
  const double hy = std::sqrt(a * a * s * s + b * b * c * c);
  return {cx - hx, cy - hy, cx + hx, cy + hy};
}

// An empty list sets no condition and accepts every value.
bool Lists(const std::vector<int32_t>& list, int32_t v) noexcept {
  return list.empty() || std::find(list.begin(), list.end(), v) != list.end();
}

}  // namespace

std::u16string_view LayerName(const TJGdata& jg, const TJwwEntAttr& a) noexcept {
  return NameIn(jg.LayName, LayerIndex(a));
}

// The group is held to 0..15 before the lookup, so a longer name list cannot give a name to a
// group outside that range.
std::u16string_view LayerGroupName(const TJGdata& jg, const TJwwEntAttr& a) noexcept {
  return a.LGrp >= 0 && a.LGrp <= 15 ? NameIn(jg.LGrpName, a.LGrp) : std::u16string_view();
}

TJwwBox EntityBox(const TJwwEntLine& e) noexcept { return Around({e.x1, e.x2}, {e.y1, e.y2}); }
TJwwBox EntityBox(const TJwwEntCircle& e) noexcept { return EllipseBox(e.cx, e.cy, e.cr, 1.0, 0.0); }
// The start and end angles are not used: a short arc gets the box of its whole ellipse, which can
// reach well beyond the drawn part.
TJwwBox EntityBox(const TJwwEntArc& e) noexcept { return EllipseBox(e.cx, e.cy, e.cr, e.he, e.ka); }
// All four corners are needed because tilted text can have its extremes at any of them.
TJwwBox EntityBox(const TJwwEntText& e) noexcept {
  const TTextBox b = TextBox(e);
  const auto& c = b.corners;
  return Around({c[0].x, c[1].x, c[2].x, c[3].x}, {c[0].y, c[1].y, c[2].y, c[3].y});
}
TJwwBox EntityBox(const TJwwEntPnt& e) noexcept { return {e.px, e.py, e.px, e.py}; }
TJwwBox EntityBox(const TJwwEntMark& e) noexcept { return {e.px, e.py, e.px, e.py}; }
// The dimension line and its text share one box; a NaN in the text box makes the whole box NaN.
TJwwBox EntityBox(const TJwwEntDim& e) noexcept {
  const TJwwBox t = EntityBox(e.txt);
  return Around({e.lin.x1, e.lin.x2, t.x1, t.x2}, {e.lin.y1, e.lin.y2, t.y1, t.y2});
}
// Just the insertion point counts, not the extent of the block's contents.
TJwwBox EntityBox(const TJwwEntBlk& e) noexcept { return {e.px, e.py, e.px, e.py}; }
TJwwBox EntityBox(const TJwwEntSld2& e) noexcept { return Around({e.x1, e.x2}, {e.y1, e.y2}); }
TJwwBox EntityBox(const TJwwEntSld3& e) noexcept { return Around({e.x1, e.x2, e.x3}, {e.y1, e.y2, e.y3}); }
TJwwBox EntityBox(const TJwwEntSld4& e) noexcept { return Around({e.x1, e.x2, e.x3, e.x4}, {e.y1, e.y2, e.y3, e.y4}); }
TJwwBox EntityBox(const TJwwEntSldC& e) noexcept { return EllipseBox(e.cx, e.cy, e.cr, e.he, e.ka); }
TJwwBox EntityBox(const TJwwEntSldD& e) noexcept { return EllipseBox(e.cx, e.cy, e.cr, e.he, e.ka); }

bool TJwwFilter::AttrMatches(const TJwwEntAttr& a) const noexcept {
  const bool anyLayer = groups != 0 || std::any_of(layers.begin(), layers.end(), [](uint16_t m) { return m != 0; });
  if (anyLayer) {
    // This must come before the shifts and the array access below, which use the group and layer
    // numbers unchecked.
    if (LayerIndex(a) < 0) return false;
    // Either mask is enough: with bit 2 set in groups and bit 1 in layers[0], all of group 2
    // passes, and of group 0 only layer 1.
    const bool inGroup = (groups & (1u << a.LGrp)) != 0;
    const bool inLayer = (layers[static_cast<size_t>(a.LGrp)] & (1u << a.Lay)) != 0;
    if (!inGroup && !inLayer) return false;
  }
  // Every bit of attrSet must be present and none of attrClear: with attrSet 6 and attrClear 1,
  // Attr 6 passes while 7 and 4 fail.
  if ((a.Attr & attrSet) != attrSet || (a.Attr & attrClear) != 0) return false;
  return Lists(colours, a.Col) && Lists(lineTypes, a.Ltp);
}

// Numbers are added to those of earlier calls, so repeated calls widen the choice.
TJwwFilter& TJwwFilter::Colours(std::initializer_list<int32_t> numbers) {
  colours.insert(colours.end(), numbers);
  return *this;
}

TJwwFilter& TJwwFilter::LineTypes(std::initializer_list<int32_t> numbers) {
  lineTypes.insert(lineTypes.end(), numbers);
  return *this;
}
