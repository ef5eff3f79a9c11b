// list_entities: prints every entity of an exchange file in file order, with
// its layer and attributes.
//
//   list_entities FILE
//
// The store keeps one array per kind of entity and, in EntNo, the order in
// which the file held them: entry k names a kind (yn) and an index into that
// kind's array (no). Walking EntNo visits the entities as the host wrote them.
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

// One entity: its position in the file, its kind and what it holds.
void Entity(const TJGdata& jg, int32_t pos, const TJwwEntNo& e) {
  const size_t i = static_cast<size_t>(e.no);
  Int(pos);
  Put(" ");
  switch (e.yn) {
    case kKindLine: {
      const TJwwEntLine& l = jg.EntLine[i];
      Put("line ");
      Attributes(l.att);
      Point(l.x1, l.y1);
      Put(" ");
      Point(l.x2, l.y2);
      if (l.CrvNo > 0) {
        Put(" polyline ");
        Int(l.CrvNo);
      }
      break;
    }
    case kKindCircle: {
      const TJwwEntCircle& c = jg.EntCirc[i];
      Put("circle ");
      Attributes(c.att);
      Put("centre ");
      Point(c.cx, c.cy);
      Put(" radius ");
      Num(c.cr);
      break;
    }
    case kKindArc: {
      const TJwwEntArc& a = jg.EntArc[i];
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
      break;
    }
    case kKindText: {
      const TJwwEntText& t = jg.EntText[i];
      Put("text ");
      Attributes(t.att);
      Text(t);
      Put(" font ");
      Put(t.fo);
      break;
    }
    case kKindPoint: {
      const TJwwEntPnt& p = jg.EntPnt[i];
      Put("point ");
      Attributes(p.att);
      Point(p.px, p.py);
      break;
    }
    case kKindMark: {
      const TJwwEntMark& m = jg.EntMark[i];
      Put("mark ");
      Attributes(m.att);
      Point(m.px, m.py);
      Put(" scale ");
      Num(m.bai);
      Put(" angle ");
      Num(m.ang);
      Put(" code ");
      Int(m.cod);
      break;
    }
    case kKindDim: {
      const TJwwEntDim& d = jg.EntDim[i];
      Put("dimension ");
      Attributes(d.att);
      Point(d.lin.x1, d.lin.y1);
      Put(" ");
      Point(d.lin.x2, d.lin.y2);
      Put(" text ");
      Text(d.txt);
      break;
    }
    case kKindBlock: {
      const TJwwEntBlk& b = jg.EntBlk[i];
      Put("block ");
      Attributes(b.att);
      Point(b.px, b.py);
      Put(" \"");
      Put(b.nam);
      Put("\"");
      break;
    }
    case kKindSolid2: {
      const TJwwEntSld2& s = jg.EntSld2[i];
      Put("solid ");
      Attributes(s.att);
      Point(s.x1, s.y1);
      Put(" ");
      Point(s.x2, s.y2);
      Rgb(s.Color);
      break;
    }
    case kKindSolid3: {
      const TJwwEntSld3& s = jg.EntSld3[i];
      Put("solid ");
      Attributes(s.att);
      Point(s.x1, s.y1);
      Put(" ");
      Point(s.x2, s.y2);
      Put(" ");
      Point(s.x3, s.y3);
      Rgb(s.Color);
      break;
    }
    case kKindSolid4: {
      const TJwwEntSld4& s = jg.EntSld4[i];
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
      break;
    }
    case kKindSolidC:
    case kKindSolidE: {
      const TJwwEntSldC& s = e.yn == kKindSolidC ? jg.EntSldC[i] : jg.EntSldE[i];
      Put(e.yn == kKindSolidC ? "round solid sc " : "round solid se ");
      Attributes(s.att);
      RoundSolid(s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da);
      Put(" code ");
      Int(s.fl);
      Rgb(s.Color);
      break;
    }
    case kKindSolidO:
    case kKindSolidG: {
      const TJwwEntSldD& s = e.yn == kKindSolidO ? jg.EntSldO[i] : jg.EntSldG[i];
      Put(e.yn == kKindSolidO ? "round solid so " : "round solid sg ");
      Attributes(s.att);
      RoundSolid(s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da);
      Put(" inner ");
      Num(s.ri);
      Rgb(s.Color);
      break;
    }
    default:
      Put("unknown kind ");
      Int(e.yn);
      break;
  }
  EndLine();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: list_entities FILE\n", stderr);
    return 2;
  }
  TJGdata jg;
  if (!jg.OpenTempFile(std::filesystem::path(argv[1]).u16string())) {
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
  for (int32_t pos = 0; pos < jg.EntN; ++pos) Entity(jg, pos, jg.EntNo[static_cast<size_t>(pos)]);
  return 0;
}
