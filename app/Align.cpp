// The alignment engine: the line, the reference, the spacing and the moves.
#include "app/Align.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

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

// The text among candidates whose anchor is nearest to p; ties go to the
// first in file order. Returns false when no anchor is at a finite distance.
bool NearestTo(TTextPoint p, const std::vector<TTextPoint>& anchors, const std::vector<size_t>& candidates,
               size_t& nearest) {
  // Squared distances in long double: no overflow for any two doubles, and
  // exact IEEE operations, so every build picks the same text.
  long double best = std::numeric_limits<long double>::infinity();
  bool found = false;
  for (size_t i : candidates) {
    const long double dx = static_cast<long double>(anchors[i].x) - p.x;
    const long double dy = static_cast<long double>(anchors[i].y) - p.y;
    const long double d = dx * dx + dy * dy;
    if (d < best) {
      best = d;
      nearest = i;
      found = true;
    }
  }
  return found;
}

// The texts that take part in spacing (those with a finite position along
// the line), ordered by that position, ties in file order.
std::vector<size_t> OrderAlong(const std::vector<TFramePos>& pos) {
  std::vector<size_t> order;
  for (size_t i = 0; i < pos.size(); ++i) {
    if (std::isfinite(pos[i].along)) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return pos[a].along < pos[b].along; });
  return order;
}

void SpreadEvenly(const std::vector<size_t>& order, double first, double last, std::vector<double>& along) {
  const size_t m = order.size();
  for (size_t k = 0; k < m; ++k) {
    along[order[k]] = m == 1 ? first : first + (last - first) * (static_cast<double>(k) / static_cast<double>(m - 1));
  }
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

bool TAlignMode::IsDefault() const noexcept {
  return anchor == TAlignAnchor::Start && reference == TAlignReference::Point1 && spacing == TAlignSpacing::None &&
         direction == TAlignDirection::Axes;
}

TTextPoint AnchorOf(const TJwwEntText& t, TAlignAnchor a) noexcept {
  switch (a) {
    case TAlignAnchor::Centre:
      return TextCentre(t);
    case TAlignAnchor::End:
      return TextEnd(t);
    case TAlignAnchor::Start:
      break;
  }
  return TextStart(t);
}

TAlignPlan PlanAlignment(const TJGdata& g, int32_t choice, const TAlignMode& mode) {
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
  std::vector<size_t> all(texts.size());
  std::iota(all.begin(), all.end(), size_t{0});

  double across = frame.To(p1).across;
  if (mode.reference == TAlignReference::NearestText && NearestTo(p1, anchors, all, plan.referenceText)) {
    plan.hasReferenceText = true;
    across = pos[plan.referenceText].across;
  }

  std::vector<double> along(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) along[i] = pos[i].along;
  if (mode.spacing != TAlignSpacing::None) {
    const std::vector<size_t> order = OrderAlong(pos);
    if (mode.spacing == TAlignSpacing::Even && alongPoints) {
      SpreadEvenly(order, frame.To(p1).along, frame.To(IndicatedPoint(g, 2)).along, along);
    } else if (mode.spacing == TAlignSpacing::Even && !order.empty()) {
      SpreadEvenly(order, pos[order.front()].along, pos[order.back()].along, along);
    } else if (mode.spacing == TAlignSpacing::Step && !order.empty()) {
      size_t startText = 0;
      if (plan.hasReferenceText && std::isfinite(pos[plan.referenceText].along)) {
        startText = plan.referenceText;
      } else if (!NearestTo(p1, anchors, order, startText)) {
        startText = order.front();
      }
      SpreadByStep(g, mode, order, startText, along);
    }
  }

  // Room for every text at once: a growing list would copy itself into fresh
  // pages over and over on a large drawing.
  plan.moves.reserve(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    // The reference text stays, unless even spacing moves it along the line.
    if (plan.hasReferenceText && i == plan.referenceText && SameBits(along[i], pos[i].along)) continue;
    const TTextPoint from = anchors[i];
    const TTextPoint to = frame.From({along[i], across});
    const TTextPoint start = TextStart(texts[i]);
    const TTextPoint newStart =
        mode.anchor == TAlignAnchor::Start ? to : TTextPoint{start.x + (to.x - from.x), start.y + (to.y - from.y)};
    if (!Finite(to) || !Finite(newStart)) {
      ++plan.leftInPlace;
      continue;
    }
    if (SameBits(to.x, from.x) && SameBits(to.y, from.y)) continue;
    plan.moves.push_back(TTextMove{i, from.x, from.y, to.x, to.y});
  }
  return plan;
}

void ApplyAlignment(TJGdata& g, const TAlignPlan& plan) {
  const auto texts = g.Texts();
  for (const TTextMove& m : plan.moves) {
    if (m.text >= texts.size()) continue;
    TJwwEntText& t = texts[m.text];
    if (plan.anchor == TAlignAnchor::Start) {
      t.x1 = m.toX;
      t.y1 = m.toY;
    } else {
      t.x1 += m.toX - m.fromX;
      t.y1 += m.toY - m.fromY;
    }
  }
}

TAlignRefusal AlignRefusalOf(const TJGdata& g, const TAlignMode& mode) {
  return mode.direction == TAlignDirection::Points12 ? CheckPoints(g) : TAlignRefusal::None;
}
