// The table: rows, columns, their lines and the moves.
#include "app/Table.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <queue>
#include <utility>

#include "app/Decimal.h"
#include "tsurane/common/MyFunc.h"
#include "tsurane/exchange/TextGeometry.h"

namespace {

// A text of the table in the turned axes.
struct TItem {
  size_t text = 0;        // index into Texts()
  double sx = 0, sy = 0;  // its start
  double length = 0;      // its drawn length
  size_t row = 0, column = 0;
  double ax = 0, ay = 0;  // its anchor
};

bool Finite(TTextPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

TTextPoint Turned(TTextPoint p, double angle) {
  TTextPoint r{};
  RotPoint(p.x, p.y, 0.0, 0.0, angle, r.x, r.y);
  return r;
}

// How far, in degrees, angle is from the axis angle, folded into 0..180.
double AngleOff(double angle, double jikukaku) {
  double d = std::fmod(angle - jikukaku, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return std::fabs(d);
}

// Whether [a0, a1] and [b0, b1] overlap: each begins before the other ends.
bool Overlap(double a0, double a1, double b0, double b1) { return a0 < b1 && b0 < a1; }

double RangeLow(const TItem& t) { return std::fmin(t.sx, t.sx + t.length); }
double RangeHigh(const TItem& t) { return std::fmax(t.sx, t.sx + t.length); }

size_t Root(std::vector<size_t>& parent, size_t k) {
  while (parent[k] != k) k = parent[k] = parent[parent[k]];
  return k;
}

// The texts written along the turned x axis with a finite start and drawn
// length; the others go to plan.left.
std::vector<TItem> TableTexts(const TJGdata& g, TTablePlan& plan) {
  std::vector<TItem> items;
  const auto texts = g.Texts();
  for (size_t i = 0; i < texts.size(); ++i) {
    const TJwwEntText& t = texts[i];
    if (!(AngleOff(TextDirection(t).angle, g.Jikukaku) <= kTableSameAngle)) {
      plan.left.push_back({i, TTableLeftReason::OtherAngle});
      continue;
    }
    TItem item;
    item.text = i;
    const TTextPoint s = Turned(TextStart(t), -g.Jikukaku);
    item.sx = s.x;
    item.sy = s.y;
    item.length = DrawnTextLength(t.st, t.mw, t.md);
    if (!Finite(s) || !std::isfinite(item.length)) {
      plan.left.push_back({i, TTableLeftReason::NotFinite});
      continue;
    }
    items.push_back(item);
  }
  return items;
}

double DefaultTolerance(const TJGdata& g, const std::vector<TItem>& items) {
  double smallest = std::numeric_limits<double>::infinity();
  for (const TItem& it : items) {
    const double h = g.Texts()[it.text].mh;
    if (std::isfinite(h)) smallest = std::fmin(smallest, h);
  }
  return std::isfinite(smallest) && smallest > 0.0 ? smallest / 2 : 0.0;
}

// Rows from the top: each begins with its topmost text and holds the next
// ones while its top baseline minus theirs is <= tolerance.
size_t FindRows(std::vector<TItem>& items, double tolerance) {
  std::vector<size_t> order(items.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return items[a].sy > items[b].sy; });
  size_t rows = 0;
  double top = 0.0;
  for (size_t k = 0; k < order.size(); ++k) {
    TItem& it = items[order[k]];
    if (k == 0 || !(top - it.sy <= tolerance)) {
      top = it.sy;
      ++rows;
    }
    it.row = rows - 1;
  }
  return rows;
}

// Links every two texts of different rows whose ranges overlap, in one
// sweep along x. The texts come by their ranges' low ends (then high ends),
// and a text is active while its range reaches past the low end at hand, so
// that each new text overlaps every active one. Any two active texts of
// different rows were linked when the later came, so the active texts are
// one set (the core) except for loose ones, which came while only texts of
// their own row were active; loose texts are all of one row. A new text with
// an active text of another row links with the core and every loose text.
void LinkOverlaps(const std::vector<TItem>& items, size_t rows, std::vector<size_t>& parent) {
  const size_t n = items.size(), none = n;
  std::vector<size_t> byLow(n);
  std::iota(byLow.begin(), byLow.end(), size_t{0});
  std::stable_sort(byLow.begin(), byLow.end(), [&](size_t a, size_t b) {
    if (RangeLow(items[a]) != RangeLow(items[b])) return RangeLow(items[a]) < RangeLow(items[b]);
    return RangeHigh(items[a]) < RangeHigh(items[b]);
  });
  using TEnd = std::pair<double, size_t>;  // an active text's high end, and the text
  std::priority_queue<TEnd, std::vector<TEnd>, std::greater<TEnd>> active;
  std::vector<size_t> activeInRow(rows, 0);
  std::vector<bool> isLoose(n, false);
  std::vector<size_t> loose;  // may hold texts that are no longer loose
  size_t core = none, coreActive = 0;
  auto link = [&](size_t a, size_t b) { parent[Root(parent, a)] = Root(parent, b); };
  for (size_t b : byLow) {
    while (!active.empty() && active.top().first <= RangeLow(items[b])) {
      const size_t a = active.top().second;
      active.pop();
      --activeInRow[items[a].row];
      if (isLoose[a]) {
        isLoose[a] = false;
      } else if (--coreActive == 0) {
        core = none;
      }
    }
    const bool otherRow = active.size() > activeInRow[items[b].row];
    if (otherRow) {
      if (core != none) link(b, core);
      for (size_t a : loose) {
        if (!isLoose[a]) continue;
        link(b, a);
        isLoose[a] = false;
        ++coreActive;
      }
      loose.clear();
      core = b;
      ++coreActive;
    } else if (active.empty()) {
      core = b;
      coreActive = 1;
    } else {
      isLoose[b] = true;
      loose.push_back(b);
    }
    active.push({RangeHigh(items[b]), b});
    ++activeInRow[items[b].row];
  }
}

// Columns: texts of different rows with overlapping ranges, chained;
// numbered from the left by their smallest start (ties: the column of the
// text first in file order).
size_t FindColumns(std::vector<TItem>& items, size_t rows) {
  const size_t n = items.size();
  std::vector<size_t> parent(n);
  std::iota(parent.begin(), parent.end(), size_t{0});
  LinkOverlaps(items, rows, parent);
  // Each root, with the smallest start of its texts and its first text.
  std::vector<size_t> roots;
  std::vector<double> leftOf(n, std::numeric_limits<double>::infinity());
  std::vector<size_t> firstOf(n, n);
  for (size_t k = 0; k < n; ++k) {
    const size_t r = Root(parent, k);
    if (firstOf[r] == n) {
      firstOf[r] = k;
      roots.push_back(r);
    }
    leftOf[r] = std::fmin(leftOf[r], items[k].sx);
  }
  std::stable_sort(roots.begin(), roots.end(), [&](size_t a, size_t b) {
    if (leftOf[a] != leftOf[b]) return leftOf[a] < leftOf[b];
    return firstOf[a] < firstOf[b];
  });
  std::vector<size_t> number(n, 0);
  for (size_t c = 0; c < roots.size(); ++c) number[roots[c]] = c;
  for (size_t k = 0; k < n; ++k) items[k].column = number[Root(parent, k)];
  return roots.size();
}

// The first two texts of one row in one column, in file order.
bool FindSpanning(const std::vector<TItem>& items, TTablePlan& plan) {
  std::map<std::pair<size_t, size_t>, size_t> firstIn;  // (row, column) -> its first text
  for (const TItem& it : items) {
    const auto [at, isNew] = firstIn.try_emplace({it.row, it.column}, it.text);
    if (isNew) continue;
    plan.first = at->second;
    plan.second = it.text;
    return true;
  }
  return false;
}

void PlaceRows(const std::vector<TItem>& items, const TTableOptions& options, TTablePlan& plan) {
  std::vector<bool> seen(plan.rows.size(), false);
  std::vector<double> leftX(plan.rows.size(), 0.0);
  for (const TItem& it : items) {  // file order: the first of equal starts stays leftmost
    TTableRow& row = plan.rows[it.row];
    if (!seen[it.row] || it.sx < leftX[it.row]) {
      seen[it.row] = true;
      leftX[it.row] = it.sx;
      row.leftmost = it.text;
      row.baseline = it.sy;
    }
  }
  const size_t m = plan.rows.size();
  if (!options.evenRows || m < 3) return;
  const double top = plan.rows.front().baseline, bottom = plan.rows.back().baseline;
  for (size_t k = 1; k + 1 < m; ++k) {
    plan.rows[k].baseline = top + (bottom - top) * (static_cast<double>(k) / static_cast<double>(m - 1));
  }
}

void PlaceColumns(const TJGdata& g, std::vector<TItem>& items, const TTableOptions& options, TTablePlan& plan) {
  const auto texts = g.Texts();
  for (TTableColumn& c : plan.columns) c.numbers = true;
  for (const TItem& it : items) {
    if (!IsNumberText(texts[it.text].st)) plan.columns[it.column].numbers = false;
  }
  for (TTableColumn& c : plan.columns) {
    c.anchor = c.numbers ? options.numberAnchor : options.textAnchor;
    c.line = std::numeric_limits<double>::infinity();
  }
  for (TItem& it : items) {
    TTableColumn& c = plan.columns[it.column];
    const TTextPoint a = Turned(AnchorOf(texts[it.text], c.anchor), -g.Jikukaku);
    it.ax = a.x;
    it.ay = a.y;
    if (std::isfinite(it.ax)) c.line = std::fmin(c.line, it.ax);
  }
  if (!options.usePoint1 || g.IPoints.size() <= 1 || !g.IPoints[1].flg) return;
  const double p = Turned({g.IPoints[1].x, g.IPoints[1].y}, -g.Jikukaku).x;
  if (!std::isfinite(p)) return;
  size_t nearest = plan.columns.size();
  double best = std::numeric_limits<double>::infinity();
  for (size_t c = 0; c < plan.columns.size(); ++c) {
    const double d = std::fabs(plan.columns[c].line - p);
    if (d < best) {
      best = d;
      nearest = c;
    }
  }
  if (nearest == plan.columns.size()) return;
  const double shift = p - plan.columns[nearest].line;
  for (TTableColumn& c : plan.columns) c.line += shift;
  plan.columns[nearest].line = p;
  plan.placedByPoint1 = true;
}

// The moves, and each column's span after them.
void Move(const TJGdata& g, const std::vector<TItem>& items, TTablePlan& plan) {
  const auto texts = g.Texts();
  for (TTableColumn& c : plan.columns) {
    c.left = std::numeric_limits<double>::infinity();
    c.right = -std::numeric_limits<double>::infinity();
  }
  for (const TItem& it : items) {
    const TJwwEntText& t = texts[it.text];
    TTableColumn& c = plan.columns[it.column];
    const double baseline = plan.rows[it.row].baseline;
    const double dx = c.line - it.ax, dy = baseline - it.sy;
    // The anchor's new place, turned: on the column's line, as far above the
    // row's baseline as it was above its own (0 for a start or a decimal
    // point); a coordinate that does not move is kept as it is.
    const TTextPoint turnedTo{c.line, dy == 0.0 ? it.ay : baseline + (it.ay - it.sy)};
    const TTextPoint from = AnchorOf(t, c.anchor);
    const TTextPoint to = dx == 0.0 && dy == 0.0 ? from : Turned(turnedTo, g.Jikukaku);
    const TTextPoint start =
        c.anchor == TAlignAnchor::Start ? to : TTextPoint{t.x1 + (to.x - from.x), t.y1 + (to.y - from.y)};
    if (!std::isfinite(dx) || !std::isfinite(dy) || !Finite(from) || !Finite(to) || !Finite(start)) {
      plan.left.push_back({it.text, TTableLeftReason::NotFinite});
      continue;
    }
    const double newStartX = it.sx + dx;
    c.left = std::fmin(c.left, std::fmin(newStartX, newStartX + it.length));
    c.right = std::fmax(c.right, std::fmax(newStartX, newStartX + it.length));
    if (to.x == from.x && to.y == from.y) continue;
    plan.moves.push_back({it.text, from.x, from.y, to.x, to.y});
  }
  std::stable_sort(plan.left.begin(), plan.left.end(),
                   [](const TTableLeft& a, const TTableLeft& b) { return a.text < b.text; });
}

bool FindRowsMeeting(TTablePlan& plan) {
  for (size_t k = 0; k + 1 < plan.rows.size(); ++k) {
    if (plan.rows[k].baseline - plan.rows[k + 1].baseline <= plan.tolerance) {
      plan.first = k;
      plan.second = k + 1;
      return true;
    }
  }
  return false;
}

bool FindColumnsMeeting(TTablePlan& plan) {
  for (size_t b = 0; b < plan.columns.size(); ++b) {
    for (size_t a = 0; a < b; ++a) {
      if (Overlap(plan.columns[a].left, plan.columns[a].right, plan.columns[b].left, plan.columns[b].right)) {
        plan.first = a;
        plan.second = b;
        return true;
      }
    }
  }
  return false;
}

TTablePlan Refused(TTablePlan plan, TTableRefusal why) {
  plan.refusal = why;
  plan.moves.clear();
  return plan;
}

}  // namespace

TTablePlan PlanTable(const TJGdata& g, const TTableOptions& options) {
  TTablePlan plan;
  plan.jikukaku = g.Jikukaku;
  if (options.tolerance && !(std::isfinite(*options.tolerance) && *options.tolerance >= 0.0)) {
    return Refused(std::move(plan), TTableRefusal::BadTolerance);
  }
  std::vector<TItem> items = TableTexts(g, plan);
  if (items.empty()) return plan;
  plan.tolerance = options.tolerance ? *options.tolerance : DefaultTolerance(g, items);
  plan.rows.resize(FindRows(items, plan.tolerance));
  plan.columns.resize(FindColumns(items, plan.rows.size()));
  for (const TItem& it : items) plan.cells.push_back({it.text, it.row, it.column});
  if (FindSpanning(items, plan)) return Refused(std::move(plan), TTableRefusal::SpanningText);
  PlaceRows(items, options, plan);
  PlaceColumns(g, items, options, plan);
  Move(g, items, plan);
  if (FindRowsMeeting(plan)) return Refused(std::move(plan), TTableRefusal::RowsWouldMeet);
  if (FindColumnsMeeting(plan)) return Refused(std::move(plan), TTableRefusal::ColumnsWouldMeet);
  return plan;
}

void ApplyTable(TJGdata& g, const TTablePlan& plan) {
  const auto texts = g.Texts();
  std::vector<TAlignAnchor> anchorOf(texts.size(), TAlignAnchor::Start);
  for (const TTableCell& c : plan.cells) {
    if (c.text < texts.size() && c.column < plan.columns.size()) anchorOf[c.text] = plan.columns[c.column].anchor;
  }
  for (const TTextMove& m : plan.moves) {
    if (m.text >= texts.size()) continue;
    TJwwEntText& t = texts[m.text];
    const bool start = anchorOf[m.text] == TAlignAnchor::Start;
    if (m.toX != m.fromX) t.x1 = start ? m.toX : t.x1 + (m.toX - m.fromX);
    if (m.toY != m.fromY) t.y1 = start ? m.toY : t.y1 + (m.toY - m.fromY);
  }
}

std::string TableRefusalText(const TTablePlan& plan) {
  // Numbered from 0, as the dry run lists texts.
  const std::string a = std::to_string(plan.first), b = std::to_string(plan.second);
  switch (plan.refusal) {
    case TTableRefusal::BadTolerance:
      return "the row tolerance must be a finite number of drawing units, 0 or more";
    case TTableRefusal::SpanningText:
      return "texts " + a + " and " + b + " share a row and a column (a text spanning columns?): not a table";
    case TTableRefusal::RowsWouldMeet:
      return "rows " + a + " and " + b + " would come within the row tolerance of each other";
    case TTableRefusal::ColumnsWouldMeet:
      return "columns " + a + " and " + b + " would overlap once aligned";
    case TTableRefusal::None:
      break;
  }
  return {};
}
