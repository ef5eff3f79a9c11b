#include "app/Preview.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "app/Job.h"
#include "tsurane/common/MyFunc.h"
#include "tsurane/exchange/TextGeometry.h"
#include "tsurane/platform/Platform.h"
#include "tsurane/text/TextFile.h"

namespace {

// ---- Characters ---------------------------------------------------------------

constexpr char32_t kReplacement = U'\uFFFD';

// Calls f(codePoint) for every character of s; a lone surrogate is U+FFFD.
template <class F>
void ForEachCodePoint(std::u16string_view s, F&& f) {
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t u = s[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      f(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (static_cast<char32_t>(s[i + 1]) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      f(kReplacement);
    } else {
      f(static_cast<char32_t>(u));
    }
  }
}

// Appends s in UTF-8 (a lone surrogate as U+FFFD), every code unit for which
// escape(unit) gives a text written as that text instead. Surrogates are never
// offered to escape, so no pair is cut.
template <class F>
void AppendEscaped(std::u16string_view s, std::string& out, F&& escape) {
  size_t plain = 0;  // the first unit not yet written
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] >= 0xD800 && s[i] <= 0xDFFF) continue;
    const std::string_view text = escape(s[i]);
    if (text.empty()) continue;
    textfile::AppendUtf8(s.substr(plain, i - plain), out);
    out += text;
    plain = i + 1;
  }
  textfile::AppendUtf8(s.substr(plain), out);
}

std::string Utf8(std::u16string_view s) {
  std::string out;
  textfile::AppendUtf8(s, out);
  return out;
}

// The string of a text as character data of an XML element. Characters XML
// cannot carry at all (control characters, U+FFFE, U+FFFF) become U+FFFD.
std::string XmlEscaped(std::u16string_view s) {
  std::string out;
  AppendEscaped(s, out, [](char16_t u) -> std::string_view {
    switch (u) {
      case u'&':
        return "&amp;";
      case u'<':
        return "&lt;";
      case u'>':
        return "&gt;";
      case u'"':
        return "&quot;";
      default:
        return u < 0x20 || u == 0xFFFE || u == 0xFFFF ? "\xEF\xBF\xBD" : std::string_view();
    }
  });
  return out;
}

// ---- Escapes -------------------------------------------------------------------

// Characters that act on a terminal or reorder what it shows.
bool IsTerminalControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
bool IsReordering(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The first character of UTF-8 bytes: its code point and length; length 0
// when the first byte begins no well-formed character (a stray byte, an
// overlong form, a surrogate, beyond U+10FFFF, or cut short).
struct TDecoded {
  char32_t c;
  size_t length;
};
TDecoded DecodeUtf8(std::string_view s) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = b(0);
  if (b0 < 0x80) return {b0, 1};
  const size_t n = b0 >= 0xC2 && b0 <= 0xDF ? 2 : b0 >= 0xE0 && b0 <= 0xEF ? 3 : b0 >= 0xF0 && b0 <= 0xF4 ? 4 : 0;
  if (n == 0 || s.size() < n) return {0, 0};
  char32_t c = b0 & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xC0) != 0x80) return {0, 0};
    c = (c << 6) | (b(k) & 0x3F);
  }
  const char32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
  return {c, n};
}

// How a stray byte (no part of UTF-8) is written.
enum class TStrayBytes { kKept, kKeptButControls, kEscaped };

// UTF-8 bytes with every character that could act on a terminal escaped
// (see Preview.h), and a backslash doubled when field is set.
std::string Escaped(std::string_view bytes, bool field, TStrayBytes stray) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto hex = [](std::string& out, const char* prefix, char32_t c, int digits) {
    out += prefix;
    for (int d = digits - 1; d >= 0; --d) out += kHex[(c >> (4 * d)) & 0xF];
  };
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const TDecoded d = DecodeUtf8(bytes.substr(i));
    if (d.length == 0) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      const bool escape = stray == TStrayBytes::kEscaped || (stray == TStrayBytes::kKeptButControls && b <= 0x9F);
      if (escape) {
        hex(out, "\\x", b, 2);
      } else {
        out += bytes[i];
      }
      ++i;
      continue;
    }
    const char32_t c = d.c;
    if (c == '\\' && field) {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (IsTerminalControl(c)) {
      hex(out, "\\x", c, 2);
    } else if (IsReordering(c)) {
      hex(out, "\\u", c, 4);
    } else {
      out.append(bytes.substr(i, d.length));
    }
    i += d.length;
  }
  return out;
}

// Columns a character takes in a terminal: two for the wide and full-width
// ranges of East Asian scripts, none for combining marks, else one.
int CharColumns(char32_t c) {
  struct TRange {
    char32_t first, last;
  };
  static constexpr TRange kZero[] = {{0x0300, 0x036F}, {0x200B, 0x200F}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}};
  static constexpr TRange kWide[] = {
      {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x3096},   {0x309B, 0x33FF},
      {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},
      {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},
      {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
  };
  const auto in = [c](const auto& ranges) {
    return std::any_of(std::begin(ranges), std::end(ranges), [c](TRange r) { return c >= r.first && c <= r.last; });
  };
  if (in(kZero)) return 0;
  return in(kWide) ? 2 : 1;
}

// Columns of UTF-8 text (as FieldText makes it: well-formed).
size_t Columns(std::string_view utf8) {
  size_t columns = 0;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    columns += static_cast<size_t>(CharColumns(c));
    i += n;
  }
  return columns;
}

// ---- Moves as rows ------------------------------------------------------------

using TRow = std::vector<std::string>;

const TRow kHeader = {"index", "text", "from_x", "from_y", "to_x", "to_y", "distance"};

std::string Number(double x) { return Utf8(FToStr(x)); }

// The distance of a move: Dist2P's square root of dx² + dy², with both
// components first scaled by one power of two when the larger lies outside
// [2^-500, 2^500], and the root scaled back. The scaling is exact, so the
// distance is finite whenever it is below the largest double, and in the
// window it is Dist2P's to the bit.
double MoveDistance(const TTextMove& m) {
  const double dx = m.toX - m.fromX, dy = m.toY - m.fromY;
  const double larger = std::fmax(std::fabs(dx), std::fabs(dy));
  if (!std::isfinite(larger) || (larger >= 0x1p-500 && larger <= 0x1p500)) {
    return Dist2P(m.fromX, m.fromY, m.toX, m.toY);
  }
  if (larger == 0.0) return 0.0;
  const int e = std::ilogb(larger);
  const double sx = std::ldexp(dx, -e), sy = std::ldexp(dy, -e);
  return std::ldexp(std::sqrt(sx * sx + sy * sy), e);
}

// One row per move that names a text, in the order given; with a file, that
// file's name first.
std::vector<TRow> MoveRows(const TJGdata& g, std::span<const TTextMove> moves, const std::u16string* file) {
  const auto texts = g.Texts();
  const std::string fileField = file != nullptr ? FieldPath(*file) : std::string();
  std::vector<TRow> rows;
  for (const TTextMove& m : moves) {
    if (m.text >= texts.size()) continue;
    rows.push_back({std::to_string(m.text), FieldText(texts[m.text].st), Number(m.fromX), Number(m.fromY),
                    Number(m.toX), Number(m.toY), Number(MoveDistance(m))});
    if (file != nullptr) rows.back().insert(rows.back().begin(), fileField);
  }
  return rows;
}

// Rows as tab-separated lines.
std::string TsvLines(const std::vector<TRow>& rows) {
  std::string out;
  for (const TRow& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c) out += '\t';
      out += row[c];
    }
    out += '\n';
  }
  return out;
}

// ---- Picture ------------------------------------------------------------------

constexpr double kPi = 3.14159265358979323846;
constexpr double kInf = std::numeric_limits<double>::infinity();

// The largest magnitude drawn: beyond it the extent's sums and the arrows'
// lengths could overflow and put "inf" into the file.
constexpr double kFar = 1e100;

// Every value is finite and no farther out than kFar.
bool Finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::fabs(v) <= kFar; });
}

// A number of the picture: the shortest text that reads back as the value.
std::string Num(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v == 0 ? 0.0 : v);
  return std::string(buf, r.ptr);
}

struct TPoint {
  double x, y;
};

// The point of an ellipse (radius r along the tilt ka, r * he across it)
// at the angle t on the circle before flattening; angles in degrees.
TPoint EllipsePoint(double cx, double cy, double r, double he, double ka, double t) {
  const double tr = t * kPi / 180, kr = ka * kPi / 180;
  const double u = r * std::cos(tr), v = r * he * std::sin(tr);
  return {cx + u * std::cos(kr) - v * std::sin(kr), cy + u * std::sin(kr) + v * std::cos(kr)};
}

// The counter-clockwise sweep from sa to ea in (0, 360]; 360 is the whole.
double Sweep(double sa, double ea) {
  double sweep = std::fmod(ea - sa, 360.0);
  if (sweep <= 0) sweep += 360;
  return sweep;
}

// Collects the picture's elements with their extent. Elements whose size
// does not depend on the view's size go into body as they come; the marks
// (dots, arrow heads, point labels, axes) wait in lists until the extent is
// known.
class TSvgBuilder {
 public:
  void Add(TPoint p) {
    if (!Finite({p.x, p.y})) return;
    x0_ = std::min(x0_, p.x), y0_ = std::min(y0_, p.y);
    x1_ = std::max(x1_, p.x), y1_ = std::max(y1_, p.y);
  }

  void Line(double x1, double y1, double x2, double y2, const char* cls) {
    if (!Finite({x1, y1, x2, y2})) return;
    Add({x1, y1}), Add({x2, y2});
    body_ += "<line class=\"" + std::string(cls) + "\" x1=\"" + Num(x1) + "\" y1=\"" + Num(-y1) + "\" x2=\"" + Num(x2) +
             "\" y2=\"" + Num(-y2) + "\"/>\n";
  }

  void Polygon(std::initializer_list<TPoint> corners, const char* cls) {
    std::string points;
    for (TPoint p : corners) {
      if (!Finite({p.x, p.y})) return;
      if (!points.empty()) points += ' ';
      points += Num(p.x);
      points += ',';
      points += Num(-p.y);
    }
    for (TPoint p : corners) Add(p);
    body_ += "<polygon class=\"" + std::string(cls) + "\" points=\"" + points + "\"/>\n";
  }

  // A whole ellipse, or the arc of it from sa counter-clockwise to ea.
  void Arc(double cx, double cy, double r, double he, double ka, double sa, double ea, const char* cls) {
    if (!Finite({cx, cy, r, he, ka, sa, ea}) || r <= 0 || he == 0) return;
    const double sweep = Sweep(sa, ea);
    AddArcExtent(cx, cy, r, he, ka, sa, sweep);
    if (sweep >= 360) {
      body_ += "<ellipse class=\"" + std::string(cls) + "\" cx=\"" + Num(cx) + "\" cy=\"" + Num(-cy) + "\" rx=\"" +
               Num(r) + "\" ry=\"" + Num(r * std::fabs(he)) + "\" transform=\"rotate(" + Num(-ka) + " " + Num(cx) +
               " " + Num(-cy) + ")\"/>\n";
      return;
    }
    const TPoint s = EllipsePoint(cx, cy, r, he, ka, sa);
    body_ += "<path class=\"" + std::string(cls) + "\" d=\"M" + Num(s.x) + "," + Num(-s.y) +
             ArcTo(cx, cy, r, he, ka, sa, sweep) + "\"/>\n";
  }

  // The outline of a sector (ri 0) or ring sector between ri and r.
  void Sector(double cx, double cy, double r, double ri, double he, double ka, double sa, double da, const char* cls) {
    if (!Finite({cx, cy, r, ri, he, ka, sa, da}) || r <= 0 || he == 0) return;
    const double sweep = Sweep(sa, da);
    if (sweep >= 360) {
      Arc(cx, cy, r, he, ka, 0, 360, cls);
      if (ri > 0) Arc(cx, cy, ri, he, ka, 0, 360, cls);
      return;
    }
    AddArcExtent(cx, cy, r, he, ka, sa, sweep);
    const TPoint s = EllipsePoint(cx, cy, r, he, ka, sa);
    std::string d = "M" + Num(s.x) + "," + Num(-s.y) + ArcTo(cx, cy, r, he, ka, sa, sweep);
    if (ri > 0) {
      const TPoint ie = EllipsePoint(cx, cy, ri, he, ka, sa + sweep);
      d += "L" + Num(ie.x) + "," + Num(-ie.y) + ArcTo(cx, cy, ri, he, ka, sa + sweep, -sweep);
    } else {
      Add({cx, cy});
      d += "L" + Num(cx) + "," + Num(-cy);
    }
    body_ += "<path class=\"" + std::string(cls) + "\" d=\"" + d + "Z\"/>\n";
  }

  // A text's string from (x, y) along the angle (degrees), length long and
  // height high, with its baseline box.
  void Text(std::u16string_view st, double x, double y, double angle, double length, double height,
            const std::vector<double>& charX, const char* cls) {
    if (!Finite({x, y, angle, length, height})) return;
    const double a = angle * kPi / 180;
    const double ux = std::cos(a), uy = std::sin(a);
    Add({x, y}), Add({x + ux * length, y + uy * length});
    Add({x - uy * height, y + ux * height}), Add({x + ux * length - uy * height, y + uy * length + ux * height});
    body_ += "<g class=\"" + std::string(cls) + "\" transform=\"translate(" + Num(x) + " " + Num(-y) + ") rotate(" +
             Num(-angle) + ")\"><rect class=\"box\" x=\"0\" y=\"" + Num(-height) + "\" width=\"" + Num(length) +
             "\" height=\"" + Num(height) + "\"/><text xml:space=\"preserve\" font-size=\"" + Num(height) + "\"";
    if (!charX.empty()) {
      body_ += " x=\"";
      for (size_t i = 0; i < charX.size(); ++i) {
        if (i) body_ += ' ';
        body_ += Num(charX[i]);
      }
      body_ += "\"";
    } else {
      body_ += " x=\"0\"";
    }
    body_ += " y=\"0\">" + XmlEscaped(st) + "</text></g>\n";
  }

  void Dot(TPoint p) {
    if (!Finite({p.x, p.y})) return;
    Add(p);
    dots_.push_back(p);
  }
  void Square(TPoint p) {
    if (!Finite({p.x, p.y})) return;
    Add(p);
    squares_.push_back(p);
  }
  // False when the arrow cannot be drawn.
  bool Arrow(TPoint from, TPoint to) {
    if (!Finite({from.x, from.y, to.x, to.y}) || (from.x == to.x && from.y == to.y)) return false;
    Add(from), Add(to);
    arrows_.push_back({from, to});
    return true;
  }
  // A line of text in the view's top left corner.
  void Note(std::string text) { notes_.push_back(std::move(text)); }
  void IndicatedPoint(TPoint p, const char* label) {
    if (!Finite({p.x, p.y})) return;
    Add(p);
    points_.push_back({p, label});
  }
  void Axes(TPoint through, double angle) {
    if (Finite({through.x, through.y, angle})) axes_.push_back({through, angle, "axis"});
  }
  // The line through p and q, across the whole view.
  void PointsLine(TPoint p, TPoint q) {
    if (Finite({p.x, p.y, q.x, q.y})) lines_.push_back({p, std::atan2(q.y - p.y, q.x - p.x) * 180 / kPi, "p12"});
  }

  // The document in three pieces: what comes before the body, the body
  // (moved out of the builder, not copied), and what follows it.
  TPreviewPicture Document();

 private:
  // The arc's path command from the angle t over sweep (negative: clockwise).
  static std::string ArcTo(double cx, double cy, double r, double he, double ka, double t, double sweep) {
    const TPoint e = EllipsePoint(cx, cy, r, he, ka, t + sweep);
    // The drawing turns counter-clockwise with y up; y down in the picture
    // makes that the negative-angle direction (sweep flag 0). A negative
    // flatness mirrors the ellipse and so the direction.
    const bool clockwise = (sweep < 0) != (he < 0);
    return " A" + Num(r) + "," + Num(r * std::fabs(he)) + " " + Num(-ka) + " " + (std::fabs(sweep) > 180 ? "1" : "0") +
           "," + (clockwise ? "1" : "0") + " " + Num(e.x) + "," + Num(-e.y);
  }
  void AddArcExtent(double cx, double cy, double r, double he, double ka, double sa, double sweep) {
    constexpr int kSteps = 64;
    for (int i = 0; i <= kSteps; ++i) Add(EllipsePoint(cx, cy, r, he, ka, sa + sweep * i / kSteps));
  }

  struct TArrow {
    TPoint from, to;
  };
  struct TLabelled {
    TPoint p;
    const char* label;
  };
  struct TAcross {
    TPoint through;
    double angle;
    const char* cls;
  };
  double x0_ = kInf, y0_ = kInf, x1_ = -kInf, y1_ = -kInf;
  std::string body_;
  std::vector<TPoint> dots_, squares_;
  std::vector<TArrow> arrows_;
  std::vector<TLabelled> points_;
  std::vector<TAcross> axes_, lines_;
  std::vector<std::string> notes_;
};

TPreviewPicture TSvgBuilder::Document() {
  // The extent: what was drawn, or a unit square about the origin for an
  // empty picture; a margin of a twentieth of the larger side around it.
  double x0 = x0_, y0 = y0_, x1 = x1_, y1 = y1_;
  if (!(x0 <= x1)) x0 = -0.5, y0 = -0.5, x1 = 0.5, y1 = 0.5;
  double size = std::max(x1 - x0, y1 - y0);
  if (!(size > 0) || !std::isfinite(size)) size = std::max({1.0, std::fabs(x0), std::fabs(y0)});
  const double margin = size / 20;
  const double vx = x0 - margin, vy = -y1 - margin;
  const double vw = x1 - x0 + 2 * margin, vh = y1 - y0 + 2 * margin;
  const double view = std::max(vw, vh);
  const double stroke = view / 600, thin = view / 1200, dot = view / 300, label = view / 40;

  // The picture's size in pixels: 800 along the longer side.
  const double pixels = 800;
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const auto pixelsAlong = [&](double side) { return Num(std::max(1.0, std::round(pixels * side / view))); };
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + pixelsAlong(vw) + "\" height=\"" +
         pixelsAlong(vh) + "\" viewBox=\"" + Num(vx) + " " + Num(vy) + " " + Num(vw) + " " + Num(vh) + "\">\n";
  svg += "<title>Tsurane preview</title>\n";
  svg += "<style type=\"text/css\">\n";
  svg += ".e{fill:none;stroke:#404040;stroke-width:" + Num(stroke) + ";stroke-linejoin:round}\n";
  svg += ".box{fill:none;stroke:#909090;stroke-width:" + Num(thin) + "}\n";
  svg += "text{fill:#000000;font-family:sans-serif}\n";
  svg += ".old{opacity:0.3}\n";
  svg += ".new text{fill:#1050c0}\n.new .box{stroke:#1050c0}\n";
  svg += ".arrow{fill:none;stroke:#d02020;stroke-width:" + Num(thin) + "}\n.head{fill:#d02020;stroke:none}\n";
  svg += ".axis{fill:none;stroke:#20a040;stroke-width:" + Num(thin) + ";stroke-dasharray:" + Num(dot * 3) + "," +
         Num(dot * 2) + "}\n";
  svg += ".p12{fill:none;stroke:#d02020;stroke-width:" + Num(thin) + ";stroke-dasharray:" + Num(dot * 3) + "," +
         Num(dot * 2) + "}\n";
  svg += ".dot{fill:#404040;stroke:none}\n";
  // Only where the modes draw them, so that every other picture keeps its bytes.
  if (body_.find("e moved\"") != std::string::npos) svg += ".moved{stroke:#1050c0}\n";
  if (body_.find("\"grid\"") != std::string::npos) {
    svg += ".grid{fill:none;stroke:#e08000;stroke-width:" + Num(thin) + ";stroke-dasharray:" + Num(dot * 2) + "," +
           Num(dot * 2) + "}\n";
  }
  if (!notes_.empty()) svg += ".note{fill:#d02020;font-size:" + Num(label) + "px}\n";
  svg += ".ip{fill:none;stroke:#d02020;stroke-width:" + Num(stroke) + "}\n.ipl{fill:#d02020;font-size:" + Num(label) +
         "px}\n";
  svg += "</style>\n";
  svg += "<rect x=\"" + Num(vx) + "\" y=\"" + Num(vy) + "\" width=\"" + Num(vw) + "\" height=\"" + Num(vh) +
         "\" fill=\"#ffffff\"/>\n";

  // The axes cross the whole view from the point they run through.
  const double reach = 2 * (view + std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)}));
  std::vector<TAcross> across;
  for (const TAcross& a : axes_) across.push_back(a), across.push_back({a.through, a.angle + 90, a.cls});
  across.insert(across.end(), lines_.begin(), lines_.end());
  for (const TAcross& a : across) {
    const double r = a.angle * kPi / 180, ux = std::cos(r) * reach, uy = std::sin(r) * reach;
    svg += "<line class=\"" + std::string(a.cls) + "\" x1=\"" + Num(a.through.x - ux) + "\" y1=\"" +
           Num(-(a.through.y - uy)) + "\" x2=\"" + Num(a.through.x + ux) + "\" y2=\"" + Num(-(a.through.y + uy)) +
           "\"/>\n";
  }
  TPreviewPicture picture;
  picture.head = std::move(svg);
  picture.body = std::move(body_);
  svg.clear();
  for (TPoint p : dots_)
    svg += "<circle class=\"dot\" cx=\"" + Num(p.x) + "\" cy=\"" + Num(-p.y) + "\" r=\"" + Num(dot) + "\"/>\n";
  for (TPoint p : squares_)
    svg += "<rect class=\"e\" x=\"" + Num(p.x - dot) + "\" y=\"" + Num(-p.y - dot) + "\" width=\"" + Num(2 * dot) +
           "\" height=\"" + Num(2 * dot) + "\"/>\n";
  for (const TArrow& a : arrows_) {
    const double dx = a.to.x - a.from.x, dy = a.to.y - a.from.y, len = std::hypot(dx, dy);
    const double ux = dx / len, uy = dy / len, head = std::min(dot * 3, len / 2);
    const TPoint b{a.to.x - ux * head, a.to.y - uy * head};
    svg += "<line class=\"arrow\" x1=\"" + Num(a.from.x) + "\" y1=\"" + Num(-a.from.y) + "\" x2=\"" + Num(b.x) +
           "\" y2=\"" + Num(-b.y) + "\"/>\n";
    svg += "<polygon class=\"head\" points=\"" + Num(a.to.x) + "," + Num(-a.to.y) + " " + Num(b.x - uy * head / 2.5) +
           "," + Num(-(b.y + ux * head / 2.5)) + " " + Num(b.x + uy * head / 2.5) + "," +
           Num(-(b.y - ux * head / 2.5)) + "\"/>\n";
  }
  for (const TLabelled& p : points_) {
    svg += "<circle class=\"ip\" cx=\"" + Num(p.p.x) + "\" cy=\"" + Num(-p.p.y) + "\" r=\"" + Num(dot * 2) + "\"/>\n";
    svg += "<text class=\"ipl\" x=\"" + Num(p.p.x + dot * 2.5) + "\" y=\"" + Num(-p.p.y - dot * 2.5) + "\">" + p.label +
           "</text>\n";
  }
  for (size_t i = 0; i < notes_.size(); ++i) {
    svg += "<text class=\"note\" x=\"" + Num(vx + label / 2) + "\" y=\"" +
           Num(vy + label * (1.5 + 1.25 * static_cast<double>(i))) + "\">" + notes_[i] + "</text>\n";
  }
  svg += "</svg>\n";
  picture.tail = std::move(svg);
  return picture;
}

// Where each character of a text starts along its baseline, as the host
// draws it: a full-width character mw wide and followed by md, a half-width
// one by half of both (DrawnTextLength's rule). Empty when that is no length.
std::vector<double> CharStarts(const TJwwEntText& t) {
  const double drawn = DrawnTextLength(t.st, t.mw, t.md);
  if (!(drawn > 0) || !Finite({drawn})) return {};
  std::vector<double> starts;
  double at = 0;
  ForEachCodePoint(t.st, [&](char32_t c) {
    starts.push_back(at);
    const bool half = c <= 0xFFFF && IsHalfWidthChar(static_cast<char16_t>(c));
    at += half ? (t.mw + t.md) / 2 : t.mw + t.md;
  });
  return starts;
}

void DrawText(TSvgBuilder& svg, const TJwwEntText& t, double dx, double dy, const char* cls) {
  const TTextPoint extent = TextExtent(t);
  const double length = std::hypot(extent.x, extent.y), height = std::max(0.0, t.mh);
  const double x = t.x1 + dx, y = t.y1 + dy;
  const TTextDirection d = TextDirection(t);
  svg.Text(t.st, x, y, d.angle, length, height, CharStarts(t), cls);
  // The characters may run beyond a box whose vector is shorter than they are.
  const double drawn = DrawnTextLength(t.st, t.mw, t.md);
  if (Finite({x, y, drawn, height}) && drawn > length) {
    svg.Add({x + d.ux * drawn, y + d.uy * drawn});
    svg.Add({x + d.ux * drawn - d.uy * height, y + d.uy * drawn + d.ux * height});
  }
}

}  // namespace

TPreviewMarks PreviewMarksOf(const TJGdata& g) {
  TPreviewMarks marks;
  if (g.IPoints.size() > 1 && g.IPoints[1].flg)
    marks.hasPoint1 = true, marks.p1x = g.IPoints[1].x, marks.p1y = g.IPoints[1].y;
  if (g.IPoints.size() > 2 && g.IPoints[2].flg)
    marks.hasPoint2 = true, marks.p2x = g.IPoints[2].x, marks.p2y = g.IPoints[2].y;
  marks.axisAngle = g.Jikukaku;
  return marks;
}

TPreviewPicture PreviewPicture(const TJGdata& g, std::span<const TTextMove> moves, const TPreviewMarks& marks) {
  std::vector<const TTextMove*> moveOf(g.Texts().size(), nullptr);
  for (const TTextMove& m : moves)
    if (m.text < moveOf.size()) moveOf[m.text] = &m;
  size_t drawnMoves = 0;

  TSvgBuilder svg;
  g.VisitEntities([&](const TJwwEntNo& entry, const auto& e) {
    using T = std::decay_t<decltype(e)>;
    if constexpr (std::is_same_v<T, TJwwEntLine>) {
      const TPreviewMarks::TLineMoved* m = nullptr;
      for (const TPreviewMarks::TLineMoved& l : marks.movedLines)
        if (l.line == static_cast<size_t>(entry.no)) m = &l;
      if (m != nullptr) {
        svg.Line(e.x1, e.y1, e.x2, e.y2, "e old");
        svg.Line(m->to.x1, m->to.y1, m->to.x2, m->to.y2, "e moved");
      } else {
        svg.Line(e.x1, e.y1, e.x2, e.y2, "e");
      }
    } else if constexpr (std::is_same_v<T, TJwwEntCircle>) {
      svg.Arc(e.cx, e.cy, e.cr, 1, 0, 0, 360, "e");
    } else if constexpr (std::is_same_v<T, TJwwEntArc>) {
      svg.Arc(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.ea, "e");
    } else if constexpr (std::is_same_v<T, TJwwEntText>) {
      const TTextMove* m =
          static_cast<size_t>(entry.no) < moveOf.size() ? moveOf[static_cast<size_t>(entry.no)] : nullptr;
      const double dx = m ? m->toX - m->fromX : 0, dy = m ? m->toY - m->fromY : 0;
      if (m && Finite({dx, dy}) && (dx != 0 || dy != 0)) {
        DrawText(svg, e, 0, 0, "old");
        DrawText(svg, e, dx, dy, "new");
        if (svg.Arrow({m->fromX, m->fromY}, {m->toX, m->toY})) ++drawnMoves;
      } else {
        DrawText(svg, e, 0, 0, "t");
      }
    } else if constexpr (std::is_same_v<T, TJwwEntPnt> || std::is_same_v<T, TJwwEntMark>) {
      svg.Dot({e.px, e.py});
    } else if constexpr (std::is_same_v<T, TJwwEntDim>) {
      svg.Line(e.lin.x1, e.lin.y1, e.lin.x2, e.lin.y2, "e");
      DrawText(svg, e.txt, 0, 0, "t");
    } else if constexpr (std::is_same_v<T, TJwwEntBlk>) {
      svg.Square({e.px, e.py});
    } else if constexpr (std::is_same_v<T, TJwwEntSld2>) {
      svg.Line(e.x1, e.y1, e.x2, e.y2, "e");
    } else if constexpr (std::is_same_v<T, TJwwEntSld3>) {
      svg.Polygon({{e.x1, e.y1}, {e.x2, e.y2}, {e.x3, e.y3}}, "e");
    } else if constexpr (std::is_same_v<T, TJwwEntSld4>) {
      svg.Polygon({{e.x1, e.y1}, {e.x2, e.y2}, {e.x3, e.y3}, {e.x4, e.y4}}, "e");
    } else if constexpr (std::is_same_v<T, TJwwEntSldC>) {
      svg.Sector(e.cx, e.cy, e.cr, 0, e.he, e.ka, e.sa, e.da, "e");
    } else if constexpr (std::is_same_v<T, TJwwEntSldD>) {
      svg.Sector(e.cx, e.cy, e.cr, e.ri, e.he, e.ka, e.sa, e.da, "e");
    }
  });

  for (const TPreviewMarks::TSegment& l : marks.grid) svg.Line(l.x1, l.y1, l.x2, l.y2, "grid");
  const TPoint reference = marks.hasPoint1 ? TPoint{marks.p1x, marks.p1y} : TPoint{0, 0};
  svg.Axes(reference, marks.axisAngle);
  if (marks.alongPoints12 && marks.hasPoint1 && marks.hasPoint2 && (marks.p2x != marks.p1x || marks.p2y != marks.p1y))
    svg.PointsLine(reference, {marks.p2x, marks.p2y});
  if (marks.hasPoint1) svg.IndicatedPoint(reference, "1");
  if (marks.hasPoint2) svg.IndicatedPoint({marks.p2x, marks.p2y}, "2");
  // Every move the listing lists is drawn, or counted here.
  const size_t listed = static_cast<size_t>(
      std::count_if(moves.begin(), moves.end(), [&](const TTextMove& m) { return m.text < moveOf.size(); }));
  if (listed > drawnMoves) {
    const size_t n = listed - drawnMoves;
    svg.Note(std::to_string(n) + (n == 1 ? " move" : " moves") + " not drawn (beyond 1e100)");
  }
  return svg.Document();
}

std::string PreviewSvg(const TJGdata& g, std::span<const TTextMove> moves, const TPreviewMarks& marks) {
  TPreviewPicture picture = PreviewPicture(g, moves, marks);
  picture.head += picture.body;
  picture.head += picture.tail;
  return std::move(picture.head);
}

namespace {

// error: the line for the user after a failed write to path.
bool PreviewWritten(bool written, const std::u16string& path, std::string& error) {
  if (written) {
    error.clear();
    return true;
  }
  const std::string reason = platform::LastErrorText();
  error = "cannot write the preview " + ShownPath(path) + (reason.empty() ? "" : ": " + reason);
  return false;
}

}  // namespace

bool WritePreviewFile(const std::u16string& path, std::string_view bytes, std::string& error) {
  platform::ClearLastError();
  return PreviewWritten(platform::WriteFileAtomic(path, bytes), path, error);
}

bool WritePreviewFile(const std::u16string& path, const TPreviewPicture& picture, const platform::TSaveOptions& options,
                      std::string& error) {
  platform::ClearLastError();
  const std::string_view pieces[] = {picture.head, picture.body, picture.tail};
  size_t next = 0;
  const bool written = platform::WriteFileAtomicPieces(
      path,
      [&](std::string_view& piece, bool&) {
        if (next == std::size(pieces)) return false;
        piece = pieces[next++];
        return true;
      },
      options);
  return PreviewWritten(written, path, error);
}

std::string FormatMovesTable(const TJGdata& g, std::span<const TTextMove> moves) {
  std::vector<TRow> rows = MoveRows(g, moves, nullptr);
  rows.insert(rows.begin(), kHeader);
  std::vector<size_t> widths(kHeader.size(), 0);
  for (const TRow& row : rows)
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Columns(row[c]));

  constexpr size_t kText = 1;  // the one left-aligned column
  std::string out;
  for (const TRow& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      const std::string pad(widths[c] - Columns(row[c]), ' ');
      if (c) line += "  ";
      line += c == kText ? row[c] + pad : pad + row[c];
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

std::string FormatMovesHeading(const std::u16string& file, bool first) {
  // Appended piece by piece: GCC 12's -Wrestrict misreads "literal" + string here.
  std::string heading = first ? "" : "\n";
  heading += ShownPath(file);
  heading += ":\n";
  return heading;
}

std::string FormatMovesTsvHeader(bool fileColumn) {
  TRow header = kHeader;
  if (fileColumn) header.insert(header.begin(), "file");
  return TsvLines({header});
}

std::string FormatMovesTsvRows(const TJGdata& g, std::span<const TTextMove> moves, const std::u16string* file) {
  return TsvLines(MoveRows(g, moves, file));
}

std::string FormatMovesTsv(const TJGdata& g, std::span<const TTextMove> moves) {
  return FormatMovesTsvHeader(false) + FormatMovesTsvRows(g, moves, nullptr);
}

std::string ShownText(std::u16string_view s) { return Escaped(Utf8(s), false, TStrayBytes::kKept); }

std::string ShownPath(const std::u16string& path) {
  return Escaped(platform::PathToBytes(path), false, TStrayBytes::kKeptButControls);
}

std::string FieldText(std::u16string_view s) { return Escaped(Utf8(s), true, TStrayBytes::kKept); }

std::string FieldPath(const std::u16string& path) {
  return Escaped(platform::PathToBytes(path), true, TStrayBytes::kEscaped);
}

namespace {

// A point of the table's turned axes, turned back into the drawing.
TPoint Unturned(double x, double y, double angle) {
  TPoint p;
  RotPoint(x, y, 0.0, 0.0, angle, p.x, p.y);
  return p;
}

std::vector<TPreviewMarks::TSegment> GridOf(const TJGdata& g, const TTablePlan& t) {
  std::vector<TPreviewMarks::TSegment> grid;
  if (t.refusal != TTableRefusal::None || t.rows.empty() || t.columns.empty()) return grid;
  double left = t.columns.front().left, right = t.columns.front().right, height = 0;
  for (const TTableColumn& c : t.columns) left = std::min(left, c.left), right = std::max(right, c.right);
  for (const TTableCell& c : t.cells) height = std::max(height, g.Texts()[c.text].mh);
  const double top = t.rows.front().baseline + height, bottom = t.rows.back().baseline;
  const auto segment = [&](double x1, double y1, double x2, double y2) {
    const TPoint a = Unturned(x1, y1, t.jikukaku), b = Unturned(x2, y2, t.jikukaku);
    grid.push_back({a.x, a.y, b.x, b.y});
  };
  for (const TTableRow& r : t.rows) segment(left, r.baseline, right, r.baseline);
  for (const TTableColumn& c : t.columns) segment(c.line, bottom, c.line, top);
  return grid;
}

// Rows of cells in columns for a person: widths from the content (a
// full-width character two columns), the columns listed in left aligned on
// the left, the others on the right; no trailing spaces.
std::string AlignedRows(const std::vector<TRow>& rows, std::initializer_list<size_t> left) {
  std::vector<size_t> widths;
  for (const TRow& row : rows) {
    widths.resize(std::max(widths.size(), row.size()), 0);
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Columns(row[c]));
  }
  std::string out;
  for (const TRow& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      const std::string pad(widths[c] - Columns(row[c]), ' ');
      const bool onLeft = std::find(left.begin(), left.end(), c) != left.end();
      if (c) line += "  ";
      line += onLeft ? row[c] + pad : pad + row[c];
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

std::string TextOf(const TJGdata& g, size_t i) { return i < g.Texts().size() ? FieldText(g.Texts()[i].st) : ""; }

const char* RoleName(TLineRole r) {
  switch (r) {
    case TLineRole::Frame:
      return "frame";
    case TLineRole::Underline:
      return "underline";
    case TLineRole::Overline:
      return "overline";
    case TLineRole::Leader:
      break;
  }
  return "leader";
}

std::string Ends(double x1, double y1, double x2, double y2) {
  return "(" + Number(x1) + ", " + Number(y1) + ")-(" + Number(x2) + ", " + Number(y2) + ")";
}

std::string TableDetails(const TJGdata& g, const TTablePlan& t) {
  std::string out = "\ntable: " + std::to_string(t.rows.size()) + (t.rows.size() == 1 ? " row, " : " rows, ") +
                    std::to_string(t.columns.size()) + (t.columns.size() == 1 ? " column" : " columns") +
                    ", row tolerance " + Number(t.tolerance) + "\n";
  std::vector<TRow> rows = {{"index", "text", "row", "column", "anchor"}};
  for (const TTableCell& c : t.cells) {
    const TTableColumn& col = t.columns[c.column];
    const char* anchor = col.anchor == TAlignAnchor::Decimal  ? "decimal"
                         : col.anchor == TAlignAnchor::Centre ? "centre"
                         : col.anchor == TAlignAnchor::End    ? "end"
                                                              : "start";
    rows.push_back(
        {std::to_string(c.text), TextOf(g, c.text), std::to_string(c.row), std::to_string(c.column), anchor});
  }
  for (const TTableLeft& l : t.left) {
    rows.push_back({std::to_string(l.text), TextOf(g, l.text), "-", "-",
                    l.why == TTableLeftReason::OtherAngle ? "left alone: another angle" : "left alone: not finite"});
  }
  return out + AlignedRows(rows, {1, 4});
}

std::string NoteDetails(const TJGdata& g, const std::vector<TNote>& notes) {
  std::vector<TRow> rows = {{"index", "text", "lines", "pitch"}};
  for (const TNote& n : notes) {
    if (n.lines > 1)
      rows.push_back({std::to_string(n.first), TextOf(g, n.first), std::to_string(n.lines), Number(n.pitch)});
  }
  if (rows.size() == 1) return {};
  return "\nnotes of several lines, each moving as one (index: its first line):\n" + AlignedRows(rows, {1});
}

std::string LineDetails(const TJGdata& g, const TLinePlan& p) {
  std::string out;
  if (!p.moves.empty()) {
    std::vector<TRow> rows = {{"line", "text", "role", "from", "to"}};
    for (const TLineMove& m : p.moves) {
      const TJwwEntLine& l = g.Lines()[m.line];
      rows.push_back({std::to_string(m.line), std::to_string(m.text), RoleName(m.role), Ends(l.x1, l.y1, l.x2, l.y2),
                      Ends(m.x1, m.y1, m.x2, m.y2)});
    }
    out += "\nlines moving with their texts:\n" + AlignedRows(rows, {2, 3, 4});
  }
  if (!p.shared.empty()) {
    std::vector<TRow> rows = {{"line", "texts"}};
    for (const TSharedLine& s : p.shared) {
      std::string texts;
      // Appended piece by piece: GCC 12's -Wrestrict misreads "literal" + string here.
      for (size_t t : s.texts) {
        if (!texts.empty()) texts += ' ';
        texts += std::to_string(t);
      }
      rows.push_back({std::to_string(s.line), texts});
    }
    out += "\nlines left where they are, shared by texts that move differently:\n" + AlignedRows(rows, {1});
  }
  return out;
}

}  // namespace

TPreviewMarks PreviewMarksOf(const TPrepared& p) {
  TPreviewMarks marks = PreviewMarksOf(*p.store);
  if (p.request.mode.table) marks.grid = GridOf(*p.store, p.table);
  for (const TLineMove& m : p.lines.moves) marks.movedLines.push_back({m.line, {m.x1, m.y1, m.x2, m.y2}});
  return marks;
}

std::string FormatPlanDetails(const TPrepared& p) {
  if (p.store == nullptr) return {};
  const TAlignMode& mode = p.request.mode;
  std::string out;
  if (mode.table && p.table.refusal == TTableRefusal::None) out += TableDetails(*p.store, p.table);
  if (mode.keepNotes) out += NoteDetails(*p.store, p.notes);
  if (mode.withLines) out += LineDetails(*p.store, p.lines);
  return out;
}
