// The alignment engine: the line, the reference, the spacing and the moves.
#include "app/Align.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <span>

#include "app/Decimal.h"
#include "tsurane/common/MyFunc.h"

namespace {

// A position in the line's frame: along the line, and across it.
struct TFramePos {
  double along;
  double across;
};

bool Finite(TTextPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// The frame of the line: the axis system turned by the axis angle (through
// RotPoint about the origin, as the tool always turned), or the frame whose
// first axis runs from point 1 towards point 2.
class TLineFrame {
 public:
  static TLineFrame Axes(double jikukaku, int32_t choice) {
    TLineFrame f;
    f.jikukaku_ = jikukaku;
    f.alongIsX_ = choice != 0;
    return f;
  }

  static TLineFrame Points(TTextPoint p1, TTextPoint p2) {
    TLineFrame f;
    f.points_ = true;
    f.origin_ = p1;
    // Scaled first, so that a long or a tiny vector keeps its direction.
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    const double m = std::fmax(std::fabs(dx), std::fabs(dy));
    // The square root of exact IEEE operations, not std::hypot, whose last
    // bit differs between C libraries: every build finds the same direction.
    const double sx = dx / m, sy = dy / m;
    const double h = std::sqrt(sx * sx + sy * sy);
    f.u_ = {sx / h, sy / h};
    return f;
  }

  TFramePos To(TTextPoint p) const {
    if (points_) {
      const double dx = p.x - origin_.x, dy = p.y - origin_.y;
      return {dx * u_.x + dy * u_.y, dy * u_.x - dx * u_.y};
    }
    double tx = 0.0, ty = 0.0;
    RotPoint(p.x, p.y, 0.0, 0.0, -jikukaku_, tx, ty);
    return alongIsX_ ? TFramePos{tx, ty} : TFramePos{ty, tx};
  }

  TTextPoint From(TFramePos f) const {
    if (points_) {
      return {origin_.x + f.along * u_.x - f.across * u_.y, origin_.y + f.along * u_.y + f.across * u_.x};
    }
    const double tx = alongIsX_ ? f.along : f.across;
    const double ty = alongIsX_ ? f.across : f.along;
    TTextPoint p{};
    RotPoint(tx, ty, 0.0, 0.0, jikukaku_, p.x, p.y);
    return p;
  }

 private:
  bool points_ = false;
  double jikukaku_ = 0.0;
  bool alongIsX_ = false;
  TTextPoint origin_{};
  TTextPoint u_{1.0, 0.0};
};

TTextPoint IndicatedPoint(const TJGdata& g, size_t k) {
  if (g.IPoints.size() <= k) return {0.0, 0.0};
  return {g.IPoints[k].x, g.IPoints[k].y};
}

TAlignRefusal CheckPoints(const TJGdata& g) {
  if (g.IPoints.size() <= 2 || !g.IPoints[2].flg) return TAlignRefusal::NoPoint2;
  const TTextPoint p1 = IndicatedPoint(g, 1), p2 = IndicatedPoint(g, 2);
  const double dx = p2.x - p1.x, dy = p2.y - p1.y;
  if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.0 && dy == 0.0)) return TAlignRefusal::Point2AtPoint1;
  return TAlignRefusal::None;
}

// ---- The text nearest to a point ------------------------------------------------
//
// The offset of an anchor from the point is one rounded subtraction per
// coordinate; the squared lengths of two offsets are compared exactly, with
// integer arithmetic where doubles cannot tell them apart, so every build
// picks the same text and no product overflows or rounds two lengths into a
// false tie.

// A squared length dx² + dy² as an exact integer: the sum in units of
// 2^-2252 (the square of half the smallest subnormal's unit, below every
// square's lowest bit), in 32-bit limbs, least significant first.
class TExactSquareSum {
 public:
  TExactSquareSum(double dx, double dy) {
    AddSquare(dx);
    AddSquare(dy);
  }

  friend int Compare(const TExactSquareSum& a, const TExactSquareSum& b) {
    for (size_t k = kLimbs; k-- > 0;) {
      if (a.limbs_[k] != b.limbs_[k]) return a.limbs_[k] < b.limbs_[k] ? -1 : 1;
    }
    return 0;
  }

 private:
  static constexpr int kUnitExponent = -2252;  // 2 * (-1073 - 53): frexp's least exponent, 53 bits below it
  static constexpr size_t kLimbs = 136;        // 4302 bits: the largest sum of two squares, and a carry

  // v = m * 2^e with m an integer below 2^53; adds m² * 2^(2e).
  void AddSquare(double v) {
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(v), &exponent);
    const auto m = static_cast<uint64_t>(std::ldexp(fraction, 53));
    if (m == 0) return;
    const int bit = 2 * (exponent - 53) - kUnitExponent;
    const uint64_t lo = m & 0xFFFFFFFFu, hi = m >> 32;  // hi below 2^21
    Add(lo * lo, bit);
    Add(2 * hi * lo, bit + 32);
    Add(hi * hi, bit + 64);
  }

  // Adds value * 2^bit.
  void Add(uint64_t value, int bit) {
    size_t k = static_cast<size_t>(bit / 32);
    const int shift = bit % 32;
    const uint64_t low = value << shift;
    const uint64_t parts[3] = {low & 0xFFFFFFFFu, low >> 32, shift ? value >> (64 - shift) : 0};
    uint64_t carry = 0;
    for (size_t j = 0; k < kLimbs && (j < 3 || carry); ++j, ++k) {
      const uint64_t sum = limbs_[k] + (j < 3 ? parts[j] : 0) + carry;
      limbs_[k] = static_cast<uint32_t>(sum);
      carry = sum >> 32;
    }
  }

  std::array<uint32_t, kLimbs> limbs_{};
};

// A squared length as q * 4^e with q in [1, 8) (q 0 for the zero offset),
// the larger component scaled to [1, 2): no overflow, and q within a few
// units in its last place.
struct TScaledSquare {
  int e = 0;
  double q = 0.0;
};

TScaledSquare ScaledSquare(double dx, double dy) {
  const double m = std::fmax(std::fabs(dx), std::fabs(dy));
  if (m == 0.0) return {};
  const int e = std::ilogb(m);
  const double sx = std::ldexp(dx, -e), sy = std::ldexp(dy, -e);
  return {e, sx * sx + sy * sy};
}

// The sign of (ax² + ay²) - (bx² + by²), exactly; every value finite.
int CompareSquaredLengths(double ax, double ay, double bx, double by) {
  const TScaledSquare a = ScaledSquare(ax, ay), b = ScaledSquare(bx, by);
  if (a.q == 0.0 || b.q == 0.0) return (a.q != 0.0) - (b.q != 0.0);
  // q < 8 = 2 * 4: two or more powers of 4 apart decides.
  if (a.e > b.e + 1) return 1;
  if (b.e > a.e + 1) return -1;
  const double qa = a.e > b.e ? a.q * 4 : a.q, qb = b.e > a.e ? b.q * 4 : b.q;
  constexpr double kMargin = 1.0 + 0x1p-40;  // far beyond the rounding of q
  if (qa > qb * kMargin) return 1;
  if (qb > qa * kMargin) return -1;
  return Compare(TExactSquareSum(ax, ay), TExactSquareSum(bx, by));
}

// The text among candidates (in file order) whose anchor is nearest to p; of
// equally near ones the first. A text whose offset from p is not finite is
// none. Returns false when there is none.
bool NearestTo(TTextPoint p, const std::vector<TTextPoint>& anchors, const std::vector<size_t>& candidates,
               size_t& nearest) {
  bool found = false;
  double bestX = 0.0, bestY = 0.0;
  for (size_t i : candidates) {
    const double dx = anchors[i].x - p.x, dy = anchors[i].y - p.y;
    if (!std::isfinite(dx) || !std::isfinite(dy)) continue;
    if (found && CompareSquaredLengths(dx, dy, bestX, bestY) >= 0) continue;
    found = true;
    nearest = i;
    bestX = dx;
    bestY = dy;
  }
  return found;
}

// The texts that take part in spacing (those placed with a finite position
// along the line), ordered by that position, ties in file order.
std::vector<size_t> OrderAlong(const std::vector<TFramePos>& pos, std::span<const size_t> placed) {
  std::vector<size_t> order;
  for (size_t i : placed) {
    if (std::isfinite(pos[i].along)) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return pos[a].along < pos[b].along; });
  return order;
}

// Even spacing of the texts in order between the positions first and last:
// position k of m is first + (last - first) * (k / (m - 1)), the fraction
// rounded first; the first text gets first and the last gets last exactly.
// A single text keeps its position.
void SpreadEvenly(const std::vector<size_t>& order, double first, double last, std::vector<double>& along) {
  const size_t m = order.size();
  if (m < 2) return;
  along[order.front()] = first;
  along[order.back()] = last;
  for (size_t k = 1; k + 1 < m; ++k) {
    along[order[k]] = first + (last - first) * (static_cast<double>(k) / static_cast<double>(m - 1));
  }
}

std::vector<size_t> InFileOrder(std::vector<size_t> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

void SpreadByStep(const TJGdata& g, const TAlignMode& mode, const std::vector<size_t>& order, size_t startText,
                  std::vector<double>& along) {
  const auto texts = g.Texts();
  auto stepOf = [&](size_t i) { return mode.stepPerHeight ? mode.step * texts[i].mh : mode.step; };
  const size_t p = static_cast<size_t>(std::find(order.begin(), order.end(), startText) - order.begin());
  for (size_t k = p + 1; k < order.size(); ++k) along[order[k]] = along[order[k - 1]] + stepOf(order[k]);
  for (size_t k = p; k-- > 0;) along[order[k]] = along[order[k + 1]] - stepOf(order[k]);
}

}  // namespace

double MovedCoordinate(double start, double from, double to, TAlignAnchor anchor) noexcept {
  if (to == from) return start;
  return anchor == TAlignAnchor::Start ? to : start + (to - from);
}

bool TAlignMode::IsDefault() const noexcept {
  return anchor == TAlignAnchor::Start && reference == TAlignReference::Point1 && spacing == TAlignSpacing::None &&
         direction == TAlignDirection::Axes && !table && !keepNotes && !withLines;
}

TTextPoint AnchorOf(const TJwwEntText& t, TAlignAnchor a) noexcept {
  switch (a) {
    case TAlignAnchor::Centre:
      return TextCentre(t);
    case TAlignAnchor::End:
      return TextEnd(t);
    case TAlignAnchor::Decimal:
      return DecimalAnchor(t);
    case TAlignAnchor::Start:
      break;
  }
  return TextStart(t);
}

// The arithmetic, rule by rule (docs/modes.md gives it for users):
// - Each anchor goes into the line's frame (along, across): with the axes
//   direction by RotPoint about the origin by the negative axis angle, with
//   points 1-2 as its offset from point 1 projected onto the unit vector
//   from point 1 to point 2. The new anchor is the frame position turned
//   back.
// - Across, every anchor takes point 1's value, or the reference text's; the
//   reference text keeps its own, so it stays across the line.
// - Along, without spacing, every anchor keeps its own value. Even spacing
//   orders the texts by it (ties in file order) and gives position k of m
//   first + (last - first) * (k / (m - 1)), the fraction rounded first; the
//   first and the last get first and last exactly, which are their own
//   positions, or along points 1-2 those of the feet of points 1 and 2. A
//   single text keeps its own. A step counts from the start text.
// - The reference text does not move unless spacing changes its position
//   along the line (even spacing of a text that is not outermost, or along
//   points 1-2).
// - A text is listed as moving when its new anchor differs from the old by
//   value (==), and then moves whole (MovedCoordinate).
TAlignPlan PlanAlignment(const TJGdata& g, int32_t choice, const TAlignMode& mode) {
  std::vector<size_t> all(g.Texts().size());
  std::iota(all.begin(), all.end(), size_t{0});
  return PlanAlignment(g, choice, mode, all);
}

TAlignPlan PlanAlignment(const TJGdata& g, int32_t choice, const TAlignMode& mode, std::span<const size_t> placed) {
  TAlignPlan plan;
  plan.anchor = mode.anchor;
  plan.refusal = AlignRefusalOf(g, mode);
  if (plan.refusal != TAlignRefusal::None) return plan;
  const bool alongPoints = mode.direction == TAlignDirection::Points12;
  const TTextPoint p1 = IndicatedPoint(g, 1);
  const TLineFrame frame =
      alongPoints ? TLineFrame::Points(p1, IndicatedPoint(g, 2)) : TLineFrame::Axes(g.Jikukaku, choice);

  const auto texts = g.Texts();
  std::vector<TTextPoint> anchors(texts.size());
  std::vector<TFramePos> pos(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    anchors[i] = AnchorOf(texts[i], mode.anchor);
    pos[i] = frame.To(anchors[i]);
  }
  std::vector<size_t> all;  // the texts placed that the store holds
  for (size_t i : placed) {
    if (i < texts.size()) all.push_back(i);
  }

  double across = frame.To(p1).across;
  if (mode.reference == TAlignReference::NearestText && NearestTo(p1, anchors, all, plan.referenceText)) {
    plan.hasReferenceText = true;
    across = pos[plan.referenceText].across;
  }

  std::vector<double> along(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) along[i] = pos[i].along;
  if (mode.spacing != TAlignSpacing::None) {
    const std::vector<size_t> order = OrderAlong(pos, all);
    if (mode.spacing == TAlignSpacing::Even && alongPoints) {
      SpreadEvenly(order, frame.To(p1).along, frame.To(IndicatedPoint(g, 2)).along, along);
    } else if (mode.spacing == TAlignSpacing::Even && !order.empty()) {
      SpreadEvenly(order, pos[order.front()].along, pos[order.back()].along, along);
    } else if (mode.spacing == TAlignSpacing::Step && !order.empty()) {
      size_t startText = 0;
      if (plan.hasReferenceText && std::isfinite(pos[plan.referenceText].along)) {
        startText = plan.referenceText;
      } else if (!NearestTo(p1, anchors, InFileOrder(order), startText)) {
        startText = order.front();
      }
      SpreadByStep(g, mode, order, startText, along);
    }
  }

  // Room for every placed text at once: a growing list would copy itself into
  // fresh pages over and over on a large drawing.
  plan.moves.reserve(all.size());
  for (size_t i : all) {
    // The reference text stays, unless even spacing moves it along the line.
    if (plan.hasReferenceText && i == plan.referenceText && SameBits(along[i], pos[i].along)) continue;
    const TTextPoint from = anchors[i];
    const TTextPoint to = frame.From({along[i], across});
    const TTextPoint start = TextStart(texts[i]);
    const TTextPoint newStart{MovedCoordinate(start.x, from.x, to.x, mode.anchor),
                              MovedCoordinate(start.y, from.y, to.y, mode.anchor)};
    if (!Finite(to) || !Finite(newStart)) {
      ++plan.leftInPlace;
      continue;
    }
    // Compared by value: a start stored as -0 that would be written as 0 has
    // not moved.
    if (to.x == from.x && to.y == from.y) continue;
    plan.moves.push_back(TTextMove{i, from.x, from.y, to.x, to.y});
  }
  return plan;
}

void ApplyAlignment(TJGdata& g, const TAlignPlan& plan) {
  const auto texts = g.Texts();
  for (const TTextMove& m : plan.moves) {
    if (m.text >= texts.size()) continue;
    TJwwEntText& t = texts[m.text];
    t.x1 = MovedCoordinate(t.x1, m.fromX, m.toX, plan.anchor);
    t.y1 = MovedCoordinate(t.y1, m.fromY, m.toY, plan.anchor);
  }
}

TAlignRefusal AlignRefusalOf(const TJGdata& g, const TAlignMode& mode) {
  return mode.direction == TAlignDirection::Points12 ? CheckPoints(g) : TAlignRefusal::None;
}
