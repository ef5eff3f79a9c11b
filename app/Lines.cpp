// Lines: the lines that move with their texts, and the check that nothing
// of the selection is lost.
#include "app/Lines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>

#include "tsurane/common/MyFunc.h"
#include "tsurane/exchange/TextGeometry.h"
#include "tsurane/text/TextFile.h"

namespace {

// How near two across or along values must be to count as the same, as a
// part of the text height: level and upright lines, corners of a frame.
constexpr double kSameSpot = 1.0 / 100.0;

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

struct TLocal {
  double along;
  double across;
};

TLocal ToAxes(const TTextAxes& t, double x, double y) {
  const double dx = x - t.x0, dy = y - t.y0;
  return {dx * t.ux + dy * t.uy, dy * t.ux - dx * t.uy};
}

bool Within(double v, double lo, double hi) { return v >= lo && v <= hi; }

// A line in a text's axes.
struct TLocalLine {
  TLocal a, b;
  bool level;    // both ends at the same across
  bool upright;  // both ends at the same along
};

TLocalLine LocalLine(const TTextAxes& t, const TJwwEntLine& l) {
  TLocalLine m{ToAxes(t, l.x1, l.y1), ToAxes(t, l.x2, l.y2), false, false};
  const double slack = t.height * kSameSpot;
  m.level = std::fabs(m.a.across - m.b.across) <= slack;
  m.upright = std::fabs(m.a.along - m.b.along) <= slack;
  return m;
}

bool HasBox(const TTextAxes& t) {
  return std::isfinite(t.length) && std::isfinite(t.height) && std::isfinite(t.charWidth) && t.height > 0.0 &&
         std::isfinite(t.x0) && std::isfinite(t.y0);
}

bool BothAcross(const TLocalLine& m, double lo, double hi) {
  return Within(m.a.across, lo, hi) && Within(m.b.across, lo, hi);
}
bool BothAlong(const TLocalLine& m, double lo, double hi) {
  return Within(m.a.along, lo, hi) && Within(m.b.along, lo, hi);
}

// The ends of a side, lower first: along for a level side, across for an
// upright one.
std::array<double, 2> Span(const TLocalLine& m, bool level) {
  const double p = level ? m.a.along : m.a.across, q = level ? m.b.along : m.b.across;
  return {std::fmin(p, q), std::fmax(p, q)};
}
double Level(const TLocalLine& m, bool level) { return level ? m.a.across : m.a.along; }

bool Near(double a, double b, double slack) { return std::fabs(a - b) <= slack; }

// The frames around one text's box: every line that is a side of a closed
// frame gets Frame.
void FindFrames(const TTextAxes& t, const std::vector<TLocalLine>& local, const std::vector<size_t>& near,
                std::vector<bool>& inFrame) {
  const double h = t.height, L = t.length, slack = h * kSameSpot;
  std::vector<size_t> bottoms, tops, lefts, rights;
  for (size_t i : near) {
    const TLocalLine& m = local[i];
    if (m.level && BothAcross(m, -h, 0.0)) bottoms.push_back(i);
    if (m.level && BothAcross(m, h, 2.0 * h)) tops.push_back(i);
    if (m.upright && BothAlong(m, -h, 0.0)) lefts.push_back(i);
    if (m.upright && BothAlong(m, L, L + h)) rights.push_back(i);
  }
  for (size_t b : bottoms) {
    for (size_t tp : tops) {
      for (size_t l : lefts) {
        for (size_t r : rights) {
          const double x0 = Level(local[l], false), x1 = Level(local[r], false);
          const double y0 = Level(local[b], true), y1 = Level(local[tp], true);
          const auto sb = Span(local[b], true), st = Span(local[tp], true);
          const auto sl = Span(local[l], false), sr = Span(local[r], false);
          const bool closes = Near(sb[0], x0, slack) && Near(sb[1], x1, slack) && Near(st[0], x0, slack) &&
                              Near(st[1], x1, slack) && Near(sl[0], y0, slack) && Near(sl[1], y1, slack) &&
                              Near(sr[0], y0, slack) && Near(sr[1], y1, slack);
          if (!closes) continue;
          inFrame[b] = inFrame[tp] = inFrame[l] = inFrame[r] = true;
        }
      }
    }
  }
}

// Whether the point lies within h/2 of the box.
bool NearBox(const TTextAxes& t, TLocal p) {
  const double dx = std::fmax(0.0, std::fmax(-p.along, p.along - t.length));
  const double dy = std::fmax(0.0, std::fmax(-p.across, p.across - t.height));
  const double r = t.height / 2.0;
  return dx * dx + dy * dy <= r * r;
}

// The ends of the lines that are finite, ordered by x: the index that finds
// the lines near a text without turning every line into its axes.
struct TLineEnd {
  double x, y;
  size_t line;
};

std::vector<TLineEnd> EndsByX(std::span<const TJwwEntLine> lines) {
  std::vector<TLineEnd> ends;
  ends.reserve(2 * lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const TJwwEntLine& l = lines[i];
    if (std::isfinite(l.x1) && std::isfinite(l.y1)) ends.push_back({l.x1, l.y1, i});
    if (std::isfinite(l.x2) && std::isfinite(l.y2)) ends.push_back({l.x2, l.y2, i});
  }
  std::stable_sort(ends.begin(), ends.end(), [](const TLineEnd& a, const TLineEnd& b) { return a.x < b.x; });
  return ends;
}

struct TBounds {
  double x0, y0, x1, y1;
};

// The bounds on the drawing of the region along0..along1 x across0..across1
// of a text's axes, widened by margin on every side.
TBounds RegionBounds(const TTextAxes& t, double along0, double along1, double across0, double across1, double margin) {
  TBounds b{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (double a : {along0, along1}) {
    for (double c : {across0, across1}) {
      const double x = t.x0 + a * t.ux - c * t.uy, y = t.y0 + a * t.uy + c * t.ux;
      b = {std::fmin(b.x0, x), std::fmin(b.y0, y), std::fmax(b.x1, x), std::fmax(b.y1, y)};
    }
  }
  return {b.x0 - margin, b.y0 - margin, b.x1 + margin, b.y1 + margin};
}

struct TClaim {
  size_t text;
  TLineRole role;
  bool firstNear;  // a leader: its first end is the near one
  double dx, dy;
};

}  // namespace

TTextAxes TextAxesOf(const TJwwEntText& t) noexcept {
  const TTextDirection u = TextDirection(t);
  return TTextAxes{t.x1, t.y1, u.ux, u.uy, DrawnTextLength(t.st, t.mw, t.md), t.mh, t.mw};
}

TLinePlan PlanLines(const TJGdata& g, const std::vector<TTextMove>& textMoves) {
  TLinePlan plan;
  const auto texts = g.Texts();
  const auto lines = g.Lines();
  std::vector<std::vector<TClaim>> claims(lines.size());
  std::vector<TLocalLine> local(lines.size());
  std::vector<bool> inFrame(lines.size());
  const std::vector<TLineEnd> ends = EndsByX(lines);
  std::vector<size_t> seenFor(lines.size(), SIZE_MAX);
  std::vector<size_t> near;
  for (const TTextMove& mv : textMoves) {
    if (mv.text >= texts.size()) continue;
    const TTextAxes t = TextAxesOf(texts[mv.text]);
    if (!HasBox(t)) continue;
    const double h = t.height, w = t.charWidth, L = t.length;
    const double dx = mv.toX - mv.fromX, dy = mv.toY - mv.fromY;
    // Only lines with an end within two heights (and a character) of the box
    // can be anything of this text's: those ends lie in the region's bounds
    // on the drawing (taken a reach wider, so that no rounding loses one).
    const double reach = 2.0 * h + w;
    const auto close = [&](TLocal p) {
      return Within(p.along, -reach, L + reach) && Within(p.across, -reach, h + reach);
    };
    const TBounds r = RegionBounds(t, -reach, L + reach, -reach, h + reach, reach);
    near.clear();
    const auto first =
        std::lower_bound(ends.begin(), ends.end(), r.x0, [](const TLineEnd& e, double x) { return e.x < x; });
    for (auto e = first; e != ends.end() && e->x <= r.x1; ++e) {
      const size_t i = e->line;
      if (e->y < r.y0 || e->y > r.y1 || seenFor[i] == mv.text) continue;
      seenFor[i] = mv.text;
      local[i] = LocalLine(t, lines[i]);
      inFrame[i] = false;
      if (close(local[i].a) || close(local[i].b)) near.push_back(i);
    }
    std::sort(near.begin(), near.end());
    FindFrames(t, local, near, inFrame);
    for (size_t i : near) {
      const TLocalLine& m = local[i];
      const bool spans = BothAlong(m, -w, L + w);
      if (inFrame[i]) {
        claims[i].push_back({mv.text, TLineRole::Frame, false, dx, dy});
      } else if (m.level && spans && BothAcross(m, -h / 2.0, 0.0)) {
        claims[i].push_back({mv.text, TLineRole::Underline, false, dx, dy});
      } else if (m.level && spans && BothAcross(m, h, 1.5 * h)) {
        claims[i].push_back({mv.text, TLineRole::Overline, false, dx, dy});
      } else if (NearBox(t, m.a) != NearBox(t, m.b)) {
        claims[i].push_back({mv.text, TLineRole::Leader, NearBox(t, m.a), dx, dy});
      }
    }
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<TClaim>& c = claims[i];
    if (c.empty()) continue;
    // The texts come in the order of the moves, which is file order.
    bool together = true;
    for (const TClaim& k : c) {
      together = together && (c.size() == 1 || k.role != TLineRole::Leader) && SameBits(k.dx, c[0].dx) &&
                 SameBits(k.dy, c[0].dy);
    }
    if (!together) {
      TSharedLine s{i, {}};
      for (const TClaim& k : c) s.texts.push_back(k.text);
      plan.shared.push_back(std::move(s));
      continue;
    }
    const TClaim& k = c[0];
    const TJwwEntLine& l = lines[i];
    TLineMove mv{i, k.text, k.role, true, true, l.x1, l.y1, l.x2, l.y2};
    if (k.role == TLineRole::Leader) {
      mv.firstEndMoves = k.firstNear;
      mv.secondEndMoves = !k.firstNear;
    }
    if (mv.firstEndMoves) {
      mv.x1 = l.x1 + k.dx;
      mv.y1 = l.y1 + k.dy;
    }
    if (mv.secondEndMoves) {
      mv.x2 = l.x2 + k.dx;
      mv.y2 = l.y2 + k.dy;
    }
    if (!std::isfinite(mv.x1) || !std::isfinite(mv.y1) || !std::isfinite(mv.x2) || !std::isfinite(mv.y2)) {
      ++plan.leftInPlace;
      continue;
    }
    plan.moves.push_back(mv);
  }
  return plan;
}

void ApplyLines(TJGdata& g, const TLinePlan& plan) {
  const auto lines = g.Lines();
  for (const TLineMove& m : plan.moves) {
    if (m.line >= lines.size()) continue;
    TJwwEntLine& l = lines[m.line];
    l.x1 = m.x1;
    l.y1 = m.y1;
    l.x2 = m.x2;
    l.y2 = m.y2;
  }
}

// ---- Nothing lost ------------------------------------------------------------

namespace {

using std::u16string_view;
using namespace std::string_view_literals;

// Field 0 and the number of fields of a line, cut as the reader cuts it:
// runs of spaces and tabs separate fields (leading ones start none); the
// first double quote (dropped) or equals sign (kept) ends the cutting, the
// rest of the line then belongs to the field being built; other control
// characters are dropped; at most 400 fields.
struct TCut {
  std::u16string f0;
  int32_t n = 1;
};

TCut Cut(u16string_view line) {
  constexpr int32_t kMaxFields = 400;
  TCut c;
  bool separating = true, empty = true;
  for (char16_t ch : line) {
    if (separating && ch == u'"') {
      separating = false;
      continue;
    }
    if (separating && (ch == u' ' || ch == u'\t')) {
      if (empty) continue;
      if (c.n == kMaxFields) break;
      ++c.n;
      empty = true;
      continue;
    }
    if (ch < 0x20) continue;
    if (ch == u'=') separating = false;
    if (c.n == 1) c.f0.push_back(ch);
    empty = false;
  }
  return c;
}

template <size_t N>
bool OneOf(u16string_view s, const std::array<u16string_view, N>& list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

constexpr std::array<u16string_view, 10> kTextKeys = {u"ch", u"cv", u"cs", u"cr", u"co",
                                                      u"cp", u"ct", u"ck", u"cz", u"c2"};
constexpr std::array<u16string_view, 4> kRoundSolidKeys = {u"sc", u"se", u"so", u"sg"};

// How the reader takes a line: not at all, as a record of its own (header,
// attribute or entity), or as a straight line of four numbers (its last
// row). For an entity record, most is the number of fields it reads.
enum class TTaken { Not, Record, FourFieldLine };

struct TTake {
  TTaken taken = TTaken::Not;
  int32_t most = 0;  // an entity record's fields read; 0: no limit (not an entity)
};

// The reader's keyword table, row for row, as far as it decides whether a
// line is taken.
TTake TakeOf(const TCut& c) {
  const u16string_view f = c.f0;
  const int32_t n = c.n;
  if (n == 1 && f.empty()) return {TTaken::Record, 0};  // empty: nothing to take
  const auto record = [](int32_t most) { return TTake{TTaken::Record, most}; };
  if (f.find(u"file=") != u16string_view::npos) return record(0);
  if (f == u"hk" && n >= 2) return record(0);
  if (f == u"hs" && n >= 17) return record(0);
  if (f == u"hzs" && n >= 3) return record(0);
  if ((f == u"hcw" || f == u"hch" || f == u"hcd" || f == u"hcc") && n >= 11) return record(0);
  if (f == u"bz") return record(0);
  if (f == u"hn" && n >= 5) return record(0);
  if (f == u"hrgb" && n >= 9) return record(0);
  for (u16string_view prefix : {u"lg"sv, u"ly"sv, u"lc"sv, u"lt"sv, u"lw"sv, u"cn"sv, u"cc"sv, u"pn"sv, u"hhp"sv}) {
    if (f.starts_with(prefix)) return record(0);  // "lgn", "lyn", "cn$" among them
  }
  if (f.size() == 2 && f[0] == u'z' && f[1] >= u'1' && f[1] <= u'5') return record(0);
  if (f == u"pl" || f == u"msg" || f == u"#") return record(0);
  if (f.starts_with(u"hp") && n >= 3) return record(0);
  if (f == u"ci" && n == 4) return record(4);
  if (f == u"ci" && n >= 8) return record(8);
  if (OneOf(f, kTextKeys) && n >= 6) return record(6);
  if (f == u"pt" && n == 3) return record(3);
  if (f == u"pt" && n >= 6) return record(6);
  if (f == u"BL" && n >= 4) return record(4);
  if (f == u"sl" && (n == 5 || n == 7)) return record(n);
  if (f == u"sl" && n >= 9) return record(9);
  if (OneOf(f, kRoundSolidKeys) && n >= 9) return record(9);
  if (n == 4) return {TTaken::FourFieldLine, 4};
  return {};
}

// A field StrToF reads as a number: an optional sign, digits with an
// optional "." and digits, an optional exponent.
bool IsNumber(u16string_view s) {
  size_t k = 0;
  const auto digits = [&] {
    const size_t from = k;
    while (k < s.size() && s[k] >= u'0' && s[k] <= u'9') ++k;
    return k > from;
  };
  if (k < s.size() && (s[k] == u'+' || s[k] == u'-')) ++k;
  bool any = digits();
  if (k < s.size() && s[k] == u'.') {
    ++k;
    any = digits() || any;
  }
  if (!any) return false;
  if (k < s.size() && (s[k] == u'e' || s[k] == u'E')) {
    ++k;
    if (k < s.size() && (s[k] == u'+' || s[k] == u'-')) ++k;
    if (!digits()) return false;
  }
  return k == s.size();
}

// Lines that carry nothing the host draws, though the reader passes over them.
bool Harmless(const TCut& c, size_t lineNo) { return (lineNo == 1 && c.f0 == u"hq") || c.f0.starts_with(u"h#"); }

void FindUnreadLines(std::string_view bytes, std::vector<TLoss>& out) {
  textfile::TEncoding encoding = textfile::TEncoding::Ansi;
  size_t lineNo = 0;
  textfile::DecodeEachLine(bytes, encoding, [&](u16string_view line) {
    ++lineNo;
    const TCut c = Cut(line);
    const TTake t = TakeOf(c);
    TLoss loss;
    loss.fileLine = lineNo;
    loss.text = std::u16string(line);
    if (t.taken == TTaken::Not && !Harmless(c, lineNo)) {
      loss.kind = TLossKind::NotRead;
    } else if (t.taken == TTaken::FourFieldLine && !IsNumber(c.f0)) {
      loss.kind = TLossKind::ReadAsLine;
    } else if (t.most > 0 && c.n > t.most) {
      loss.kind = TLossKind::ExtraFields;
    } else {
      return;
    }
    out.push_back(std::move(loss));
  });
}

// ---- Comparing an entity with what comes back ----

// The first field in which two records differ.
class TDiff {
 public:
  void Num(double a, double b, const char* field) {
    if (field_.empty() && !(a == b || FToStr(a) == FToStr(b))) field_ = field;
  }
  void Int(int64_t a, int64_t b, const char* field) {
    if (field_.empty() && a != b) field_ = field;
  }
  void Str(u16string_view a, u16string_view b, const char* field) {
    if (field_.empty() && a != b) field_ = field;
  }
  const std::string& field() const { return field_; }

 private:
  std::string field_;
};

// What every record writes: its layer group, layer and attribute bits.
void Layers(TDiff& d, const TJwwEntAttr& a, const TJwwEntAttr& b) {
  d.Int(a.LGrp, b.LGrp, "layer group");
  d.Int(a.Lay, b.Lay, "layer");
  d.Int(a.Attr, b.Attr, "attribute bits");
}
// The colour, line type and (when the file gave widths) width of a line,
// circle, arc or dimension line.
void Pen(TDiff& d, const TJwwEntAttr& a, const TJwwEntAttr& b, bool widths) {
  d.Int(a.Col, b.Col, "colour");
  d.Int(a.Ltp, b.Ltp, "line type");
  if (widths) d.Int(a.Wid, b.Wid, "width");
}
// A text's kind: 1..10 a row of the table, every other value a free size.
int32_t KindOf(int32_t cn) { return cn >= 1 && cn <= 10 ? cn : 0; }
void TextLook(TDiff& d, const TJwwEntText& a, const TJwwEntText& b) {
  d.Int(KindOf(a.cn), KindOf(b.cn), "text kind");
  d.Num(a.mw, b.mw, "text size");
  d.Num(a.mh, b.mh, "text size");
  d.Num(a.md, b.md, "text size");
  d.Int(a.att.Col, b.att.Col, "colour");
  d.Int(a.cc, b.cc, "text frame code");
  d.Str(a.fo, b.fo, "font");
}
void TextPlace(TDiff& d, const TJwwEntText& a, const TJwwEntText& b) {
  d.Num(a.x1, b.x1, "start");
  d.Num(a.y1, b.y1, "start");
  d.Num(a.x2, b.x2, "direction");
  d.Num(a.y2, b.y2, "direction");
  d.Str(a.st, b.st, "string");
}
void Ends(TDiff& d, const TJwwEntLine& a, const TJwwEntLine& b) {
  d.Num(a.x1, b.x1, "ends");
  d.Num(a.y1, b.y1, "ends");
  d.Num(a.x2, b.x2, "ends");
  d.Num(a.y2, b.y2, "ends");
}
template <class S>
void SolidColour(TDiff& d, const S& a, const S& b) {
  d.Int(a.att.Col, b.att.Col, "colour");
  if (a.att.Col == kColourRgb) d.Int(a.Color, b.Color, "colour");
}
template <class S>
void Round(TDiff& d, const S& a, const S& b) {
  d.Num(a.cx, b.cx, "centre");
  d.Num(a.cy, b.cy, "centre");
  d.Num(a.cr, b.cr, "radius");
  d.Num(a.he, b.he, "flatness");
  d.Num(a.ka, b.ka, "tilt");
  d.Num(a.sa, b.sa, "angles");
  d.Num(a.da, b.da, "angles");
}

struct TCompare {
  TDiff& d;
  bool widths;

  void operator()(const TJwwEntLine& a, const TJwwEntLine& b) const {
    Layers(d, a.att, b.att);
    Pen(d, a.att, b.att, widths);
    d.Int(a.CrvNo > 0, b.CrvNo > 0, "polyline membership");
    Ends(d, a, b);
  }
  void operator()(const TJwwEntCircle& a, const TJwwEntCircle& b) const {
    Layers(d, a.att, b.att);
    Pen(d, a.att, b.att, widths);
    d.Num(a.cx, b.cx, "centre");
    d.Num(a.cy, b.cy, "centre");
    d.Num(a.cr, b.cr, "radius");
  }
  void operator()(const TJwwEntArc& a, const TJwwEntArc& b) const {
    Layers(d, a.att, b.att);
    Pen(d, a.att, b.att, widths);
    d.Num(a.cx, b.cx, "centre");
    d.Num(a.cy, b.cy, "centre");
    d.Num(a.cr, b.cr, "radius");
    d.Num(a.sa, b.sa, "angles");
    d.Num(a.ea, b.ea, "angles");
    d.Num(a.he, b.he, "flatness");
    d.Num(a.ka, b.ka, "tilt");
  }
  void operator()(const TJwwEntText& a, const TJwwEntText& b) const {
    Layers(d, a.att, b.att);
    d.Int(a.no, b.no, "text record");
    TextLook(d, a, b);
    TextPlace(d, a, b);
  }
  void operator()(const TJwwEntPnt& a, const TJwwEntPnt& b) const {
    Layers(d, a.att, b.att);
    d.Int(a.att.Col, b.att.Col, "colour");
    if (widths) d.Int(a.att.Wid, b.att.Wid, "width");
    d.Num(a.px, b.px, "position");
    d.Num(a.py, b.py, "position");
  }
  void operator()(const TJwwEntMark& a, const TJwwEntMark& b) const {
    Layers(d, a.att, b.att);
    d.Int(a.att.Col, b.att.Col, "colour");
    if (widths) d.Int(a.att.Wid, b.att.Wid, "width");
    d.Num(a.px, b.px, "position");
    d.Num(a.py, b.py, "position");
    d.Num(a.bai, b.bai, "scale");
    d.Num(a.ang, b.ang, "angle");
    d.Int(a.cod, b.cod, "mark code");
  }
  void operator()(const TJwwEntDim& a, const TJwwEntDim& b) const {
    Layers(d, a.att, b.att);
    Pen(d, a.lin.att, b.lin.att, widths);
    Ends(d, a.lin, b.lin);
    TextLook(d, a.txt, b.txt);
    TextPlace(d, a.txt, b.txt);
  }
  void operator()(const TJwwEntBlk& a, const TJwwEntBlk& b) const {
    Layers(d, a.att, b.att);
    d.Num(a.px, b.px, "position");
    d.Num(a.py, b.py, "position");
    d.Str(a.nam, b.nam, "name");
  }
  void operator()(const TJwwEntSld2& a, const TJwwEntSld2& b) const {
    Layers(d, a.att, b.att);
    SolidColour(d, a, b);
    if (widths) d.Int(a.att.Wid, b.att.Wid, "width");
    d.Num(a.x1, b.x1, "corners");
    d.Num(a.y1, b.y1, "corners");
    d.Num(a.x2, b.x2, "corners");
    d.Num(a.y2, b.y2, "corners");
  }
  void operator()(const TJwwEntSld3& a, const TJwwEntSld3& b) const {
    Layers(d, a.att, b.att);
    SolidColour(d, a, b);
    for (auto [p, q] : {std::pair{a.x1, b.x1}, {a.y1, b.y1}, {a.x2, b.x2}, {a.y2, b.y2}, {a.x3, b.x3}, {a.y3, b.y3}}) {
      d.Num(p, q, "corners");
    }
  }
  void operator()(const TJwwEntSld4& a, const TJwwEntSld4& b) const {
    Layers(d, a.att, b.att);
    SolidColour(d, a, b);
    for (auto [p, q] : {std::pair{a.x1, b.x1},
                        {a.y1, b.y1},
                        {a.x2, b.x2},
                        {a.y2, b.y2},
                        {a.x3, b.x3},
                        {a.y3, b.y3},
                        {a.x4, b.x4},
                        {a.y4, b.y4}}) {
      d.Num(p, q, "corners");
    }
  }
  // "sc" writes no width, "se" does; the caller passes widths accordingly.
  void operator()(const TJwwEntSldC& a, const TJwwEntSldC& b) const {
    Layers(d, a.att, b.att);
    SolidColour(d, a, b);
    if (widths) d.Int(a.att.Wid, b.att.Wid, "width");
    Round(d, a, b);
    d.Int(a.fl, b.fl, "solid code");
  }
  void operator()(const TJwwEntSldD& a, const TJwwEntSldD& b) const {
    Layers(d, a.att, b.att);
    SolidColour(d, a, b);
    Round(d, a, b);
    d.Num(a.ri, b.ri, "inner radius");
  }
};

// Calls f with the record of entry e of g (const), or not at all when e names
// no stored element.
template <class F>
bool WithRecord(const TJGdata& g, TJwwEntNo e, F&& f) {
  const auto at = [&](auto span) {
    if (e.no < 0 || static_cast<size_t>(e.no) >= span.size()) return false;
    f(span[static_cast<size_t>(e.no)]);
    return true;
  };
  switch (e.yn) {
    case kKindLine:
      return at(g.Lines());
    case kKindCircle:
      return at(g.Circles());
    case kKindArc:
      return at(g.Arcs());
    case kKindText:
      return at(g.Texts());
    case kKindPoint:
      return at(g.Points());
    case kKindMark:
      return at(g.Marks());
    case kKindDim:
      return at(g.Dims());
    case kKindBlock:
      return at(g.Blocks());
    case kKindSolid2:
      return at(g.Solids2());
    case kKindSolid3:
      return at(g.Solids3());
    case kKindSolid4:
      return at(g.Solids4());
    case kKindSolidC:
      return at(g.SolidsC());
    case kKindSolidE:
      return at(g.SolidsE());
    case kKindSolidO:
      return at(g.SolidsO());
    case kKindSolidG:
      return at(g.SolidsG());
    default:
      return false;
  }
}

// The first field in which entry b of back differs from entry a of g (same
// kind); empty when none does.
std::string FirstDifference(const TJGdata& g, TJwwEntNo a, const TJGdata& back, TJwwEntNo b) {
  TDiff d;
  // Widths are written only when the file gave one, and of these kinds.
  const bool widths = g.WidF && a.yn != kKindSolidC;
  WithRecord(g, a, [&](const auto& ra) {
    WithRecord(back, b, [&](const auto& rb) {
      if constexpr (std::is_same_v<std::decay_t<decltype(ra)>, std::decay_t<decltype(rb)>>) TCompare{d, widths}(ra, rb);
    });
  });
  return d.field();
}

void FindEmissionLosses(const TJGdata& g, std::vector<TLoss>& out) {
  const auto order = g.Order();
  if (order.empty()) return;
  // Each entity is written alone by a copy of the store, as the answer writes
  // it; all its attribute records are written, since the writer starts afresh.
  TJGdata writer = g;
  writer.StopEmission = nullptr;
  TJGdata back;
  back.Mojisyu = g.Mojisyu;  // the host reads a kind's size from its own table
  std::string bytes;
  for (size_t k = 0; k < order.size(); ++k) {
    writer.EntNo[0] = order[k];
    writer.EntN = 1;
    writer.StopJwwGaibu();
    writer.S_Init();
    writer.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    writer.SaveTempBytes(bytes);
    const size_t before = back.Order().size();
    back.ReadTempBytes(bytes);
    const auto got = back.Order().subspan(before);
    TLoss loss;
    loss.entity = k;
    loss.entityKind = order[k].yn;
    if (got.empty()) {
      loss.kind = TLossKind::LeftOut;
    } else if (got.size() != 1 || got[0].yn != order[k].yn) {
      loss.kind = TLossKind::WrittenOther;
    } else {
      loss.field = FirstDifference(g, order[k], back, got[0]);
      if (loss.field.empty()) continue;
      loss.kind = TLossKind::Changed;
    }
    out.push_back(std::move(loss));
  }
}

const char* KindName(int32_t kind) {
  switch (kind) {
    case kKindLine:
      return "line";
    case kKindCircle:
      return "circle";
    case kKindArc:
      return "arc";
    case kKindText:
      return "text";
    case kKindPoint:
      return "point";
    case kKindMark:
      return "mark";
    case kKindDim:
      return "dimension";
    case kKindBlock:
      return "block insertion";
    case kKindSolid2:
    case kKindSolid3:
    case kKindSolid4:
      return "solid";
    case kKindSolidC:
    case kKindSolidE:
    case kKindSolidO:
    case kKindSolidG:
      return "circular solid";
    default:
      return "entity";
  }
}

std::string Utf8(u16string_view s) {
  std::string out;
  for (size_t k = 0; k < s.size(); ++k) {
    uint32_t c = s[k];
    if (c >= 0xD800 && c <= 0xDBFF && k + 1 < s.size() && s[k + 1] >= 0xDC00 && s[k + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++k] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace

std::vector<TLoss> FindLosses(std::string_view bytes, const TJGdata& g) {
  std::vector<TLoss> losses;
  FindUnreadLines(bytes, losses);
  FindEmissionLosses(g, losses);
  return losses;
}

std::string LossText(const TLoss& loss) {
  const std::string line = "line " + std::to_string(loss.fileLine) + " (" + Utf8(loss.text) + "): ";
  const std::string entity = "entity " + std::to_string(loss.entity) + " (" + KindName(loss.entityKind) + "): ";
  switch (loss.kind) {
    case TLossKind::NotRead:
      return line + "a record the tool does not read";
    case TLossKind::ExtraFields:
      return line + "fields the tool does not read";
    case TLossKind::ReadAsLine:
      return line + "read as a straight line, though it begins with no number";
    case TLossKind::LeftOut:
      return entity + "the answer would leave it out";
    case TLossKind::WrittenOther:
      return entity + "the answer would write it as another entity";
    case TLossKind::Changed:
      return entity + "the answer would change its " + loss.field;
  }
  return {};
}
