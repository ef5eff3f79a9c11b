// list_entities: prints every entity of an exchange file in file order, with
// its layer and attributes.
//
//   list_entities FILE
//
// The store keeps one array per kind of entity and, in EntNo, the order in
// which the file held them: entry k names a kind (yn) and an index into that
// kind's array (no). VisitEntities walks EntNo and hands each entry with its
// typed record to the callback, so the entities come as the host wrote them.
// Output is UTF-8.
#include <tsurane/common/MyFunc.h>
#include <tsurane/exchange/JwwGaibu.h>
#include <tsurane/platform/TextFile.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

// The output line being built, in UTF-8.
std::string out;

void Put(std::string_view s) { out += s; }
void Put(std::u16string_view s) { textfile::AppendUtf8(s, out); }
// Numbers as the file writes them (at most 15 significant digits).
void Num(double v) { Put(FToStr(v)); }
void Int(int32_t v) { Put(IToStr(v)); }
void Point(double x, double y) {
  Put("(");
  Num(x);
  Put(", ");
  Num(y);
  Put(")");
}
void EndLine() {
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
  out.clear();
}

// Layer group and layer as the file names them (one hex digit each), then
// the other attributes of the block.
void Attributes(const TJwwEntAttr& a) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  Put("layer ");
  out += (a.LGrp >= 0 && a.LGrp < 16) ? kHex[a.LGrp] : '?';
  Put("-");
  out += (a.Lay >= 0 && a.Lay < 16) ? kHex[a.Lay] : '?';
  Put(" colour ");
  Int(a.Col);
  Put(" type ");
  Int(a.Ltp);
  Put(" width ");
  Int(a.Wid);
  if (a.Attr != 0) {
    Put(" bits ");
    Int(a.Attr);
  }
  if (a.IPNo != 0) {
    Put(" point ");
    Int(a.IPNo);
  }
  Put(": ");
}

void Text(const TJwwEntText& t) {
  Put(kTextKeywords[static_cast<size_t>(t.no >= 0 && t.no <= 9 ? t.no : 0)]);
  Put(" at ");
  Point(t.x1, t.y1);
  Put(" towards ");
  Point(t.x2, t.y2);
  Put(" kind ");
  Int(t.cn);
  Put(" size ");
  Num(t.mw);
  Put("x");
  Num(t.mh);
  Put(" spacing ");
  Num(t.md);
  Put(" \"");
  Put(t.st);
  Put("\"");
}

void RoundSolid(double cx, double cy, double cr, double he, double ka, double sa, double da) {
  Put("centre ");
  Point(cx, cy);
  Put(" radius ");
  Num(cr);
  Put(" flatness ");
  Num(he);
  Put(" tilt ");
  Num(ka);
  Put(" angles ");
  Num(sa);
  Put(" ");
  Num(da);
}

void Rgb(int32_t rgb) {
  Put(" rgb ");
  Int(rgb);
}

// One function per record type; VisitEntities picks the one that fits.
void Describe(const TJwwEntNo&, const TJwwEntLine& l) {
  Put("line ");
  Attributes(l.att);
  Point(l.x1, l.y1);
  Put(" ");
  Point(l.x2, l.y2);
  if (l.CrvNo > 0) {
    Put(" polyline ");
    Int(l.CrvNo);
  }
}

void Describe(const TJwwEntNo&, const TJwwEntCircle& c) {
  Put("circle ");
  Attributes(c.att);
  Put("centre ");
  Point(c.cx, c.cy);
  Put(" radius ");
  Num(c.cr);
}

void Describe(const TJwwEntNo&, const TJwwEntArc& a) {
  Put("arc ");
  Attributes(a.att);
  Put("centre ");
  Point(a.cx, a.cy);
  Put(" radius ");
  Num(a.cr);
  Put(" from ");
  Num(a.sa);
  Put(" to ");
  Num(a.ea);
  Put(" flatness ");
  Num(a.he);
  Put(" tilt ");
  Num(a.ka);
}

void Describe(const TJwwEntNo&, const TJwwEntText& t) {
  Put("text ");
  Attributes(t.att);
  Text(t);
  Put(" font ");
  Put(t.fo);
}

void Describe(const TJwwEntNo&, const TJwwEntPnt& p) {
  Put("point ");
  Attributes(p.att);
  Point(p.px, p.py);
}

void Describe(const TJwwEntNo&, const TJwwEntMark& m) {
  Put("mark ");
  Attributes(m.att);
  Point(m.px, m.py);
  Put(" scale ");
  Num(m.bai);
  Put(" angle ");
  Num(m.ang);
  Put(" code ");
  Int(m.cod);
}

void Describe(const TJwwEntNo&, const TJwwEntDim& d) {
  Put("dimension ");
  Attributes(d.att);
  Point(d.lin.x1, d.lin.y1);
  Put(" ");
  Point(d.lin.x2, d.lin.y2);
  Put(" text ");
  Text(d.txt);
}

void Describe(const TJwwEntNo&, const TJwwEntBlk& b) {
  Put("block ");
  Attributes(b.att);
  Point(b.px, b.py);
  Put(" \"");
  Put(b.nam);
  Put("\"");
}

void Describe(const TJwwEntNo&, const TJwwEntSld2& s) {
  Put("solid ");
  Attributes(s.att);
  Point(s.x1, s.y1);
  Put(" ");
  Point(s.x2, s.y2);
  Rgb(s.Color);
}

void Describe(const TJwwEntNo&, const TJwwEntSld3& s) {
  Put("solid ");
  Attributes(s.att);
  Point(s.x1, s.y1);
  Put(" ");
  Point(s.x2, s.y2);
  Put(" ");
  Point(s.x3, s.y3);
  Rgb(s.Color);
}

void Describe(const TJwwEntNo&, const TJwwEntSld4& s) {
  Put("solid ");
  Attributes(s.att);
  Point(s.x1, s.y1);
  Put(" ");
  Point(s.x2, s.y2);
  Put(" ");
  Point(s.x3, s.y3);
  Put(" ");
  Point(s.x4, s.y4);
  Rgb(s.Color);
}

// "sc" and "se" share their record type, as do "so" and "sg": the entry's
// kind tells them apart.
void Describe(const TJwwEntNo& e, const TJwwEntSldC& s) {
  Put(e.yn == kKindSolidC ? "round solid sc " : "round solid se ");
  Attributes(s.att);
  RoundSolid(s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da);
  Put(" code ");
  Int(s.fl);
  Rgb(s.Color);
}

void Describe(const TJwwEntNo& e, const TJwwEntSldD& s) {
  Put(e.yn == kKindSolidO ? "round solid so " : "round solid sg ");
  Attributes(s.att);
  RoundSolid(s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da);
  Put(" inner ");
  Num(s.ri);
  Rgb(s.Color);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: list_entities FILE\n", stderr);
    return 2;
  }
  TJGdata jg;
  if (!jg.OpenTempFile(std::filesystem::path(argv[1]))) {
    std::fprintf(stderr, "list_entities: cannot read %s\n", argv[1]);
    return 1;
  }
  Put("drawing ");
  Put(jg.ZumenFile);
  Put(jg.MojiCode ? " (UTF-8)" : " (ANSI code page)");
  EndLine();
  for (int32_t k = 1; k < static_cast<int32_t>(jg.IPoints.size()); ++k) {
    const TJwwIndPoint& p = jg.IPoints[static_cast<size_t>(k)];
    if (!p.flg) continue;
    Put("indicated point ");
    Int(k);
    Put(" ");
    Point(p.x, p.y);
    EndLine();
  }
  // Every entity in file order, its position first.
  int32_t pos = 0;
  jg.VisitEntities([&pos](const TJwwEntNo& entry, const auto& record) {
    Int(pos++);
    Put(" ");
    Describe(entry, record);
    EndLine();
  });
  return 0;
}
