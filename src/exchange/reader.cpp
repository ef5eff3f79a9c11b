// The exchange-file reader: loading, cutting a line into fields, and one
// function per record kind. ParseLine holds the host's keyword table as one
// ordered chain; its order decides what a line is, so keep it as it stands.
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>

#include "exchange/Inside.h"
#include "exchange/Rules.h"
#include "platform/LargePages.h"
#include "text/Utf8.h"
#include "tsurane/common/MyFunc.h"
#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/platform/Platform.h"
#include "tsurane/text/TextFile.h"

namespace {

using std::u16string_view;
using namespace std::string_view_literals;

constexpr std::array<u16string_view, 4> kTextKindKeys = {u"hcw", u"hch", u"hcd", u"hcc"};
constexpr std::array<u16string_view, 5> kAttrBitKeys = {u"z1", u"z2", u"z3", u"z4", u"z5"};
constexpr std::array<u16string_view, 4> kCircSolidKeys = {u"sc", u"se", u"so", u"sg"};

// Position of s in the list, or -1.
template <size_t N>
int32_t IndexOf(u16string_view s, const std::array<u16string_view, N>& list) noexcept {
  for (size_t k = 0; k < N; ++k) {
    if (s == list[k]) return static_cast<int32_t>(k);
  }
  return -1;
}

// s from index k on; empty when k is at or beyond the end.
u16string_view Rest(u16string_view s, size_t k) noexcept { return k < s.size() ? s.substr(k) : u16string_view(); }

bool Contains(u16string_view s, u16string_view sub) noexcept { return s.find(sub) != u16string_view::npos; }

// The digit of "lg"/"ly": the one code unit behind the keyword, read as the
// integer "$" followed by it, so one hexadecimal digit 0..15 and 0 for any
// other or a missing character.
int32_t HexDigitAt(u16string_view f0, size_t at) noexcept {
  const char16_t text[2] = {u'$', at < f0.size() ? f0[at] : u'\0'};
  return StrToI(u16string_view(text, at < f0.size() ? 2 : 1));
}

// The first characters of the keywords of rows 2-35. A field 0 that begins
// otherwise (a number, as a rule) can only be taken by row 1 or row 36, so
// the rows between need not be tried.
bool MayBeKeyword(std::u16string_view f0) noexcept {
  return !f0.empty() && u"hblczpm#Bs"sv.find(f0[0]) != u16string_view::npos;
}

bool InRange(int32_t i, size_t size) noexcept { return i >= 0 && static_cast<size_t>(i) < size; }

// Room for the entity arrays of a large file, made once after a sample of
// its start: growing by half again would copy every array into fresh pages
// several times over (bench/README.md has the figures). Each kind the sample
// holds gets room in its share of the file, a tenth more, and at most one
// record per 8 bytes of file. Reserved room is address space only until it is
// written.
constexpr size_t kSampleUnits = size_t{1} << 20;

template <class V>
void ReserveShare(V& a, int32_t count, double scale, uintmax_t fileBytes) {
  if (count <= 0) return;
  const double want = static_cast<double>(count) * scale * 1.1 + 1000.0;
  const double most = static_cast<double>(fileBytes / 8);
  const size_t n = static_cast<size_t>(want < most ? want : most);
  if (a.capacity() >= n) return;
  try {
    a.reserve(n);
  } catch (const std::bad_alloc&) {
    return;  // an estimate only: the array then grows as it would have
  }
  platform::AdviseLargePages(a.data(), a.capacity() * sizeof(a[0]));
}

void ReserveFromSample(TJGdata& g, double scale, uintmax_t fileBytes) {
  ReserveShare(g.EntNo, g.EntN, scale, fileBytes);
  TJwwEntityKinds::ForEach(g, [&](auto, auto& arr, int32_t n) { ReserveShare(arr, n, scale, fileBytes); });
}

}  // namespace

// One function per record kind, called by ParseLine once the dispatch has
// chosen the record. Field values are converted where they are used.
struct TJGdata::TInside::TRecords {
  static double F(const TJwwFields& f, int32_t i) noexcept { return StrToF(f.Fld(i)); }
  static int32_t I(const TJwwFields& f, int32_t i) noexcept { return StrToI(f.Fld(i)); }

  // ---- header records ----
  static void FileName(TJGdata& g, const TJwwFields& f) { g.ZumenFile.assign(Rest(f.Fld(0), 5)); }
  static void AxisAngle(TJGdata& g, const TJwwFields& f) { g.Jikukaku = F(f, 1); }
  static void Scales(TJGdata& g, const TJwwFields& f) {
    for (int32_t k = 0; k < 16; ++k) g.LGrpScale[static_cast<size_t>(k)] = F(f, k + 1);
  }
  static void SheetSize(TJGdata& g, const TJwwFields& f) {
    g.ZumenXsize = F(f, 1);
    g.ZumenYsize = F(f, 2);
  }
  // which: 0 "hcw", 1 "hch", 2 "hcd", 3 "hcc".
  static void TextKinds(TJGdata& g, const TJwwFields& f, int32_t which) {
    for (int32_t k = 1; k <= 10; ++k) {
      TJwwMojisyu& m = g.Mojisyu[static_cast<size_t>(k)];
      if (which == 3) {
        m.C = I(f, k);
      } else {
        (which == 0 ? m.W : which == 1 ? m.H : m.D) = F(f, k);
      }
    }
  }
  static void Area(TJGdata& g, const TJwwFields& f) {
    g.AreaX1 = F(f, 1);
    g.AreaY1 = F(f, 2);
    g.AreaX2 = F(f, 3);
    g.AreaY2 = F(f, 4);
  }
  // Values beyond number 356 have no place in RGB and are ignored.
  static void ColourValues(TJGdata& g, const TJwwFields& f) {
    for (int32_t k = 1; k < f.n && static_cast<size_t>(k) < g.RGB.size(); ++k) {
      g.RGB[static_cast<size_t>(k)] = I(f, k);
    }
  }
  // The rest of field 0, then a single space and each further field.
  static void BuildName(const TJwwFields& f, std::u16string& out) {
    out.assign(Rest(f.Fld(0), 3));
    for (int32_t i = 1; i < f.n; ++i) {
      out += u' ';
      out += f.Fld(i);
    }
  }
  // The layer group or layer in force may lie outside 0..15 after the store
  // builders; such a name has no entry and is dropped.
  static void LGrpName(TJGdata& g, const TJwwFields& f) {
    if (InRange(g.work.w_LGrp, g.LGrpName.size())) BuildName(f, g.LGrpName[static_cast<size_t>(g.work.w_LGrp)]);
  }
  static void LayName(TJGdata& g, const TJwwFields& f) {
    const int32_t idx = LayIndex(g);
    if (idx >= 0) BuildName(f, g.LayName[static_cast<size_t>(idx)]);
  }
  // Entry of the layer in force in LayName/LayStat, or -1 when out of range.
  static int32_t LayIndex(const TJGdata& g) noexcept {
    if (!InRange(g.work.w_LGrp, 16) || !InRange(g.work.w_Lay, 16)) return -1;
    const int32_t idx = g.work.w_LGrp * 16 + g.work.w_Lay;
    return InRange(idx, g.LayName.size()) && InRange(idx, g.LayStat.size()) ? idx : -1;
  }

  // ---- attribute records ----
  static void LGrp(TJGdata& g, const TJwwFields& f) {
    const int32_t v = HexDigitAt(f.Fld(0), 2);
    g.work.w_LGrp = InRange(v, 16) ? v : 0;
    if (f.n >= 2 && InRange(g.work.w_LGrp, g.LGrpStat.size())) {
      g.LGrpStat[static_cast<size_t>(g.work.w_LGrp)] = I(f, 1);
    }
    if (g.work.w_FlgLGrp) {
      g.CurLGrp = g.work.w_LGrp;
      g.work.w_FlgLGrp = false;
    }
    g.work.w_CrvFl = false;
  }
  static void Lay(TJGdata& g, const TJwwFields& f) {
    const int32_t v = HexDigitAt(f.Fld(0), 2);
    g.work.w_Lay = InRange(v, 16) ? v : 0;
    if (f.n >= 2) {
      const int32_t idx = LayIndex(g);
      if (idx >= 0) g.LayStat[static_cast<size_t>(idx)] = I(f, 1);
    }
    if (g.work.w_FlgLay) {
      g.CurLay = g.work.w_Lay;
      g.work.w_FlgLay = false;
    }
    g.work.w_CrvFl = false;
  }
  static void Col(TJGdata& g, const TJwwFields& f) {
    g.work.w_Col = StrToI(Rest(f.Fld(0), 2));
    if (g.work.w_Col == kColourRgb && f.n >= 2) g.work.w_SlCol = I(f, 1);
    if (g.work.w_FlgCol) {
      g.CurCol = g.work.w_Col;
      g.work.w_FlgCol = false;
    }
    g.work.w_CrvFl = false;
  }
  static void Ltp(TJGdata& g, const TJwwFields& f) {
    g.work.w_Ltp = StrToI(Rest(f.Fld(0), 2));
    if (g.work.w_FlgLtp) {
      g.CurLtp = g.work.w_Ltp;
      g.work.w_FlgLtp = false;
    }
    g.work.w_CrvFl = false;
  }
  static void Wid(TJGdata& g, const TJwwFields& f) {
    g.work.w_Wid = StrToI(Rest(f.Fld(0), 2));
    g.WidF = true;
    if (g.work.w_FlgWid) {
      g.CurWid = g.work.w_Wid;
      g.work.w_FlgWid = false;
    }
    g.work.w_CrvFl = false;
  }
  static void Font(TJGdata& g, const TJwwFields& f) {
    g.work.w_Font = Rest(f.Fld(0), 3);
    if (g.CurFont.empty()) g.CurFont = g.work.w_Font.str();
    g.work.w_CrvFl = false;
  }
  static void Mjs(TJGdata& g, const TJwwFields& f) {
    g.work.w_Mjs = StrToI(Rest(f.Fld(0), 2));
    const bool freeSize = g.work.w_Mjs == 0 && f.n >= 5;
    if (freeSize) {
      g.work.w_MjsW = F(f, 1);
      g.work.w_MjsH = F(f, 2);
      g.work.w_MjsD = F(f, 3);
      g.work.w_MjsC = I(f, 4);
    }
    if (g.work.w_FlgMjs) {
      g.CurMjs = g.work.w_Mjs;
      if (freeSize) {
        g.CurMjsW = g.work.w_MjsW;
        g.CurMjsH = g.work.w_MjsH;
        g.CurMjsD = g.work.w_MjsD;
        g.CurMjsC = g.work.w_MjsC;
      }
      g.work.w_FlgMjs = false;
    }
    g.work.w_CrvFl = false;
  }
  static void Mbs(TJGdata& g, const TJwwFields& f) {
    const u16string_view f0 = f.Fld(0);
    const int32_t v = StrToI(f0.size() > 2 ? f0.substr(2, 1) : u16string_view());
    g.work.w_Mbs = TextCode(v);
    g.work.w_CrvFl = false;
  }
  // k: 0 for "z1" ... 4 for "z5".
  static void AttrBit(TJGdata& g, int32_t k) { g.work.w_Attr |= 1 << k; }
  static void PCol(TJGdata& g, const TJwwFields& f) {
    g.work.w_PtCol = StrToI(Rest(f.Fld(0), 2));
    g.work.w_CrvFl = false;
  }

  // ---- markers ----
  static void PLineStart(TJGdata& g) {
    // Past the largest number, the further polylines share it.
    if (g.work.w_CrvNo < INT32_MAX) ++g.work.w_CrvNo;
    g.work.w_CrvFl = true;
    g.work.w_DimFl = false;
  }
  static void DimStart(TJGdata& g) {
    g.work.w_DimFl = true;
    g.work.w_CrvFl = false;
  }
  static void GroupEnd(TJGdata& g) {
    g.work.w_CrvFl = false;
    g.work.w_DimFl = false;
  }

  // ---- indicated points ----
  // "hp" k [marker] x y: the last marker found ("-", "ln", "ci", "ch") ends
  // the number and gives the state.
  static void IndPoint(TJGdata& g, const TJwwFields& f) {
    static constexpr std::pair<u16string_view, int32_t> kMarkers[] = {{u"-", 1}, {u"ln", 2}, {u"ci", 3}, {u"ch", 4}};
    const u16string_view f0 = f.Fld(0);
    u16string_view number = Rest(f0, 2);
    int32_t sta = 0;
    for (const auto& [marker, code] : kMarkers) {
      const size_t p = f0.find(marker);
      if (p == u16string_view::npos) continue;
      number = p > 2 ? f0.substr(2, p - 2) : u16string_view();
      sta = code;
    }
    const int32_t k = StrToI(number);
    if (k < 1 || k > 99 || !InRange(k, g.IPoints.size())) return;
    g.IPoints[static_cast<size_t>(k)] = TJwwIndPoint{true, F(f, 1), F(f, 2), sta};
    if (g.IPointN < INT32_MAX) ++g.IPointN;  // a public count: never overflow
  }
  // "hhp" k [marker]: the number of the next entity's indicated point.
  static void IndPointNo(TJGdata& g, const TJwwFields& f) {
    static constexpr u16string_view kMarkers[] = {u"ln", u"ci", u"ch"};
    const u16string_view f0 = f.Fld(0);
    u16string_view number = Rest(f0, 3);
    for (const u16string_view marker : kMarkers) {
      const size_t p = f0.find(marker);
      if (p != u16string_view::npos && p >= 3) number = f0.substr(3, p - 3);
    }
    g.work.w_IPNo = StrToI(number);
  }

  // ---- entity records ----
  // Notes the entity in the order list, grows its kind's array by the block
  // rule and gives the new record the working attributes.
  template <class T>
  static T& Append(TJGdata& g, int32_t kind, std::vector<T>& a, int32_t& count) {
    return TInside::AppendRecord<false>(g, kind, a, count);
  }
  // The one-entity working values end with every entity but a line.
  static void EndEntity(TJGdata& g) noexcept {
    g.work.w_Attr = 0;
    g.work.w_IPNo = 0;
    g.work.w_CrvFl = false;
    g.work.w_DimFl = false;
  }

  static void Circle(TJGdata& g, const TJwwFields& f) {
    TJwwEntCircle& e = Append(g, kKindCircle, g.EntCirc, g.EntCircN);
    e.cx = F(f, 1);
    e.cy = F(f, 2);
    e.cr = F(f, 3);
    EndEntity(g);
  }
  static void Arc(TJGdata& g, const TJwwFields& f) {
    TJwwEntArc& e = Append(g, kKindArc, g.EntArc, g.EntArcN);
    e.cx = F(f, 1);
    e.cy = F(f, 2);
    e.cr = F(f, 3);
    e.sa = F(f, 4);
    e.ea = F(f, 5);
    e.he = F(f, 6);
    e.ka = F(f, 7);
    EndEntity(g);
  }
  // A text takes its size and colour from its text kind, never from "lc".
  static void FillText(TJGdata& g, const TJwwFields& f, TJwwEntText& t, int32_t no) {
    TInside::SetWorkAttr(g, t.att);
    t.no = no;
    FillTextKind(t, {g.work.w_Mjs, g.work.w_MjsW, g.work.w_MjsH, g.work.w_MjsD, g.work.w_MjsC}, g.work.w_Mbs,
                 g.work.w_Font, g.Mojisyu);
    t.x1 = F(f, 1);
    t.y1 = F(f, 2);
    t.x2 = F(f, 3);
    t.y2 = F(f, 4);
    t.st.assign(f.Fld(5));
  }
  // no: the text record code of the keyword. "cs" after "msg" is the text of
  // a dimension whose line is the pending EntSunLine.
  static void Text(TJGdata& g, const TJwwFields& f, int32_t no) {
    if (no == 2 && g.work.w_DimFl) {
      TJwwEntDim& d = Append(g, kKindDim, g.EntDim, g.EntDimN);
      d.lin = g.EntSunLine;
      d.lin.CrvNo = 0;
      FillText(g, f, d.txt, 2);
    } else {
      TJwwEntText& t = Append(g, kKindText, g.EntText, g.EntTextN);
      FillText(g, f, t, no);
    }
    EndEntity(g);
  }
  static void Point(TJGdata& g, const TJwwFields& f) {
    TJwwEntPnt& e = Append(g, kKindPoint, g.EntPnt, g.EntPntN);
    e.att.Col = g.work.w_PtCol;
    e.px = F(f, 1);
    e.py = F(f, 2);
    EndEntity(g);
  }
  static void Mark(TJGdata& g, const TJwwFields& f) {
    TJwwEntMark& e = Append(g, kKindMark, g.EntMark, g.EntMarkN);
    e.att.Col = g.work.w_PtCol;
    e.px = F(f, 1);
    e.py = F(f, 2);
    e.bai = F(f, 3);
    e.ang = F(f, 4);
    e.cod = I(f, 5);
    EndEntity(g);
  }
  static void Block(TJGdata& g, const TJwwFields& f) {
    TJwwEntBlk& e = Append(g, kKindBlock, g.EntBlk, g.EntBlkN);
    e.px = F(f, 1);
    e.py = F(f, 2);
    e.nam.assign(f.Fld(3));
    EndEntity(g);
  }

  struct TPt {
    double x, y;
  };
  static void Solid2(TJGdata& g, TPt a, TPt b) {
    TJwwEntSld2& e = Append(g, kKindSolid2, g.EntSld2, g.EntSld2N);
    e.Color = g.work.w_SlCol;
    e.x1 = a.x, e.y1 = a.y, e.x2 = b.x, e.y2 = b.y;
    EndEntity(g);
  }
  static void Solid3(TJGdata& g, TPt a, TPt b, TPt c) {
    TJwwEntSld3& e = Append(g, kKindSolid3, g.EntSld3, g.EntSld3N);
    e.Color = g.work.w_SlCol;
    e.x1 = a.x, e.y1 = a.y, e.x2 = b.x, e.y2 = b.y, e.x3 = c.x, e.y3 = c.y;
    EndEntity(g);
  }
  static void Solid4(TJGdata& g, TPt a, TPt b, TPt c, TPt d) {
    TJwwEntSld4& e = Append(g, kKindSolid4, g.EntSld4, g.EntSld4N);
    e.Color = g.work.w_SlCol;
    e.x1 = a.x, e.y1 = a.y, e.x2 = b.x, e.y2 = b.y, e.x3 = c.x, e.y3 = c.y, e.x4 = d.x, e.y4 = d.y;
    EndEntity(g);
  }
  static TPt P(const TJwwFields& f, int32_t k) noexcept { return {F(f, 2 * k - 1), F(f, 2 * k)}; }
  static bool Same(TPt a, TPt b) noexcept { return ReadPointsCoincide(a.x, a.y, b.x, b.y); }

  // "sl" with two points.
  static void Sld2Rec(TJGdata& g, const TJwwFields& f) { Solid2(g, P(f, 1), P(f, 2)); }
  // "sl" with three points: coinciding points reduce it.
  static void Sld3Rec(TJGdata& g, const TJwwFields& f) {
    const TPt p1 = P(f, 1), p2 = P(f, 2), p3 = P(f, 3);
    if (Same(p1, p2)) {
      Solid2(g, p1, p3);
    } else if (Same(p2, p3)) {
      Solid2(g, p1, p2);
    } else {
      Solid3(g, p1, p2, p3);
    }
  }
  // "sl" with four points: the first rule that holds decides.
  static void Sld4Rec(TJGdata& g, const TJwwFields& f) {
    const TPt p1 = P(f, 1), p2 = P(f, 2), p3 = P(f, 3), p4 = P(f, 4);
    if (Same(p1, p2) && Same(p1, p3)) {
      Solid2(g, p1, p4);
    } else if (Same(p2, p3) && Same(p2, p4)) {
      Solid2(g, p1, p2);
    } else if (Same(p1, p2) && Same(p3, p4)) {
      Solid2(g, p1, p3);
    } else if (Same(p4, p1) || Same(p4, p2) || Same(p4, p3)) {
      Solid3(g, p1, p2, p3);
    } else if (Same(p3, p1) || Same(p3, p2)) {
      Solid3(g, p1, p2, p4);
    } else if (Same(p2, p1)) {
      Solid3(g, p1, p3, p4);
    } else {
      Solid4(g, p1, p2, p3, p4);
    }
  }
  // which: 0 "sc", 1 "se", 2 "so", 3 "sg".
  static void CircSolid(TJGdata& g, const TJwwFields& f, int32_t which) {
    if (which < 2) {
      TJwwEntSldC& e =
          which == 0 ? Append(g, kKindSolidC, g.EntSldC, g.EntSldCN) : Append(g, kKindSolidE, g.EntSldE, g.EntSldEN);
      e.Color = g.work.w_SlCol;
      e.cx = F(f, 1), e.cy = F(f, 2), e.cr = F(f, 3), e.he = F(f, 4), e.ka = F(f, 5), e.sa = F(f, 6), e.da = F(f, 7);
      e.fl = I(f, 8);
    } else {
      TJwwEntSldD& e =
          which == 2 ? Append(g, kKindSolidO, g.EntSldO, g.EntSldON) : Append(g, kKindSolidG, g.EntSldG, g.EntSldGN);
      e.Color = g.work.w_SlCol;
      e.cx = F(f, 1), e.cy = F(f, 2), e.cr = F(f, 3), e.he = F(f, 4), e.ka = F(f, 5), e.sa = F(f, 6), e.da = F(f, 7);
      e.ri = F(f, 8);
    }
    EndEntity(g);
  }

  // Any four-field line no earlier row took. After "msg" it is the pending
  // dimension line, not an entity; otherwise a line, in the running
  // polyline if there is one. Either way only the bits and the
  // indicated-point number end with it.
  static void Line(TJGdata& g, const TJwwFields& f) {
    TJwwEntLine* l = &g.EntSunLine;
    if (g.work.w_DimFl) {
      TInside::SetWorkAttr(g, l->att);
      l->CrvNo = 0;
    } else {
      l = &Append(g, kKindLine, g.EntLine, g.EntLineN);
      l->CrvNo = g.work.w_CrvFl ? g.work.w_CrvNo : 0;
    }
    l->x1 = F(f, 0);
    l->y1 = F(f, 1);
    l->x2 = F(f, 2);
    l->y2 = F(f, 3);
    g.work.w_Attr = 0;
    g.work.w_IPNo = 0;
  }
};

// Cuts the line into the field table, as SplitCopy does, with fields
// that are pieces of the line. Gives up for SplitCopy where they are
// not: a control character that would be dropped, or a double quote that
// ends the separating inside a field (its halves would join).
void TJwwFields::Split(std::u16string_view line) {
  const char16_t* const p = line.data();
  const size_t len = line.size();
  int32_t i = 0;
  beg[0] = 0;
  bool open = false;  // field i has code units
  for (size_t k = 0; k < len; ++k) {
    const char16_t c = p[k];
    if (c > u' ' && c != u'"' && c != u'=') {
      if (!open) {
        beg[static_cast<size_t>(i)] = k;
        open = true;
      }
      continue;
    }
    if (c == u' ' || c == u'\t') {
      if (!open) continue;  // a run of separators starts one field
      end[static_cast<size_t>(i)] = k;
      if (i + 1 == kMaxFields) {  // a 401st field: the rest of the line is ignored
        base = p;
        n = i + 1;
        return;
      }
      ++i;
      beg[static_cast<size_t>(i)] = k + 1;
      open = false;
      continue;
    }
    if (c < 0x20) return SplitCopy(line);  // dropped: the field would not be a piece
    // A quote or an equals sign: the rest of the line belongs to this field
    // (after the quote, which is not kept; the equals sign is). A piece only
    // if no control character follows, and for a quote, if the field is
    // still empty.
    if (c == u'"' && open) return SplitCopy(line);
    for (size_t q = k + 1; q < len; ++q) {
      if (p[q] < 0x20) return SplitCopy(line);
    }
    if (!open) beg[static_cast<size_t>(i)] = c == u'"' ? k + 1 : k;
    end[static_cast<size_t>(i)] = len;
    base = p;
    n = i + 1;
    return;
  }
  if (!open) beg[static_cast<size_t>(i)] = len;  // empty
  end[static_cast<size_t>(i)] = len;
  base = p;
  n = i + 1;
}

// Cuts the line into the field table. Each code unit takes the first rule
// that fits; "separating" ends at the first double quote or equals sign, and
// from there on the rest of the line is one field, spaces included.
void TJwwFields::SplitCopy(std::u16string_view line) {
  std::array<size_t, kMaxFields + 1> pos;  // field i at [pos[i], pos[i + 1]) in buf
  // A field never holds more code units than the line, so the buffer only
  // grows for a line longer than every line before it.
  if (buf.size() < line.size()) buf.resize(line.size());
  char16_t* const out = buf.data();
  size_t w = 0;
  int32_t i = 0;
  bool separating = true;
  pos[0] = 0;
  const size_t len = line.size();
  for (size_t k = 0; k < len; ++k) {
    const char16_t c = line[k];
    // The common case first: a code unit that no rule but the last can take.
    if (c > u' ' && c != u'"' && c != u'=' && (c < 0xD800 || c > 0xDBFF)) {
      out[w++] = c;
      continue;
    }
    if (separating && c == u'"') {  // 1. ends the separating; the quote is not kept
      separating = false;
    } else if (separating && c == u'=') {  // 2. kept, and ends the separating
      out[w++] = c;
      separating = false;
    } else if (separating && (c == u' ' || c == u'\t')) {  // 3. a run of separators starts one field
      if (w == pos[static_cast<size_t>(i)]) continue;
      if (i + 1 == kMaxFields) break;  // a 401st field: the rest of the line is ignored
      pos[static_cast<size_t>(++i)] = w;
    } else if (c < 0x20) {  // 4. control characters are dropped
    } else if (c >= 0xD800 && c <= 0xDBFF && k + 1 < len && line[k + 1] >= 0xDC00 &&
               line[k + 1] <= 0xDFFF) {  // 5. a surrogate pair is one character
      out[w++] = c;
      out[w++] = line[++k];
    } else {  // 6. everything else, half-width katakana and lone surrogates included
      out[w++] = c;
    }
  }
  n = i + 1;
  pos[static_cast<size_t>(n)] = w;
  base = buf.data();
  for (int32_t f = 0; f < n; ++f) {
    beg[static_cast<size_t>(f)] = pos[static_cast<size_t>(f)];
    end[static_cast<size_t>(f)] = pos[static_cast<size_t>(f) + 1];
  }
}

void TJGdata::TInside::ParseLine(TJGdata& g, TJwwFields& f, std::u16string_view line) {
  f.Split(line);
  const std::u16string_view f0 = f.Fld(0);
  const int32_t n = f.n;
  if (n == 1 && f0.empty()) return;  // empty, or spaces only

  using R = TRecords;
  int32_t k = -1;
  // The keyword table. The first row whose keyword test and count test both
  // hold is carried out; a keyword whose count fails goes on down, and any
  // four-field line left over is a line (row 36).
  // clang-format off
  /*  1 */ if (Contains(f0, u"file="sv))                                          return R::FileName(g, f);
  if (MayBeKeyword(f0)) {
    /*  2 */ if (f0 == u"hk"sv   && n >= 2)                                       return R::AxisAngle(g, f);
    /*  3 */ if (f0 == u"hs"sv   && n >= 17)                                      return R::Scales(g, f);
    /*  4 */ if (f0 == u"hzs"sv  && n >= 3)                                       return R::SheetSize(g, f);
    /*  5 */ if ((k = IndexOf(f0, kTextKindKeys)) >= 0 && n >= 11)              return R::TextKinds(g, f, k);
    /*  6 */ if (f0 == u"bz"sv)                                                   { g.Zusun = true; return; }
    /*  7 */ if (f0 == u"hn"sv   && n >= 5)                                       return R::Area(g, f);
    /*  8 */ if (f0 == u"hrgb"sv && n >= 9)                                       return R::ColourValues(g, f);
    /*  9 */ if (f0.starts_with(u"lgn"sv))                                        return R::LGrpName(g, f);
    /* 10 */ if (f0.starts_with(u"lyn"sv))                                        return R::LayName(g, f);
    /* 11 */ if (f0.starts_with(u"lg"sv))                                         return R::LGrp(g, f);
    /* 12 */ if (f0.starts_with(u"ly"sv))                                         return R::Lay(g, f);
    /* 13 */ if (f0.starts_with(u"lc"sv))                                         return R::Col(g, f);
    /* 14 */ if (f0.starts_with(u"lt"sv))                                         return R::Ltp(g, f);
    /* 15 */ if (f0.starts_with(u"lw"sv))                                         return R::Wid(g, f);
    /* 16 */ if (f0.starts_with(u"cn$"sv))                                        return R::Font(g, f);
    /* 17 */ if (f0.starts_with(u"cn"sv))                                         return R::Mjs(g, f);
    /* 18 */ if (f0.starts_with(u"cc"sv))                                         return R::Mbs(g, f);
    /* 19 */ if ((k = IndexOf(f0, kAttrBitKeys)) >= 0)                          return R::AttrBit(g, k);
    /* 20 */ if (f0.starts_with(u"pn"sv))                                         return R::PCol(g, f);
    /* 21 */ if (f0 == u"pl"sv)                                                   return R::PLineStart(g);
    /* 22 */ if (f0 == u"msg"sv)                                                  return R::DimStart(g);
    /* 23 */ if (f0 == u"#"sv)                                                    return R::GroupEnd(g);
    /* 24 */ if (f0.starts_with(u"hp"sv) && n >= 3)                               return R::IndPoint(g, f);
    /* 25 */ if (f0.starts_with(u"hhp"sv))                                        return R::IndPointNo(g, f);
    /* 26 */ if (f0 == u"ci"sv   && n == 4)                                       return R::Circle(g, f);
    /* 27 */ if (f0 == u"ci"sv   && n >= 8)                                       return R::Arc(g, f);
    /* 28 */ if ((k = IndexOf(f0, kTextKeywords)) >= 0 && n >= 6)               return R::Text(g, f, k);
    /* 29 */ if (f0 == u"pt"sv   && n == 3)                                       return R::Point(g, f);
    /* 30 */ if (f0 == u"pt"sv   && n >= 6)                                       return R::Mark(g, f);
    /* 31 */ if (f0 == u"BL"sv   && n >= 4)                                       return R::Block(g, f);
    /* 32 */ if (f0 == u"sl"sv   && n == 5)                                       return R::Sld2Rec(g, f);
    /* 33 */ if (f0 == u"sl"sv   && n == 7)                                       return R::Sld3Rec(g, f);
    /* 34 */ if (f0 == u"sl"sv   && n >= 9)                                       return R::Sld4Rec(g, f);
    /* 35 */ if ((k = IndexOf(f0, kCircSolidKeys)) >= 0 && n >= 9)              return R::CircSolid(g, f, k);
  }
  /* 36 */ if (n == 4)                                                          return R::Line(g, f);
  /* 37 */ // anything else is ignored
  // clang-format on
}

std::u16string LastSystemReason() {
  // The text is UTF-8; a byte that is not becomes U+FFFD, as in a file.
  std::u16string text;
  utf8::Decode(platform::LastErrorText(), text, utf8::TInvalid::kReplace);
  return text;
}

namespace {

// Why a file could not be read, once the read has failed, as the platform
// layer sees the name now; the name reaches the system as the system spells
// it, whatever it holds. Where nothing is found there, the system's reason
// goes into systemMessage unless that holds one already: a folder on the way
// that cannot be searched hides the file too.
TJwwReadStatus ClassifyFailure(const std::u16string& fn, std::u16string& systemMessage) {
  if (fn.empty()) return TJwwReadStatus::Missing;
  platform::ClearLastError();
  switch (platform::PathKind(fn)) {
    case platform::TPathKind::kMissing:
      if (systemMessage.empty()) systemMessage = LastSystemReason();
      return TJwwReadStatus::Missing;
    case platform::TPathKind::kFile:
      return TJwwReadStatus::Unreadable;
    default:
      return TJwwReadStatus::NotAFile;
  }
}

}  // namespace

std::u16string_view ReadStatusText(TJwwReadStatus status) noexcept {
  switch (status) {
    case TJwwReadStatus::Complete:
      return u"read completely";
    case TJwwReadStatus::NotRead:
      return u"not read yet";
    case TJwwReadStatus::Missing:
      return u"file not found";
    case TJwwReadStatus::NotAFile:
      return u"not a regular file";
    case TJwwReadStatus::Unreadable:
      return u"cannot be read";
    case TJwwReadStatus::OutOfMemory:
      return u"out of memory while reading";
    case TJwwReadStatus::EndedAtNul:
      return u"ends early at a NUL byte";
  }
  return u"unknown read status";
}

std::u16string TJwwReadResult::Message() const {
  std::u16string m(ReadStatusText(status));
  if (!systemMessage.empty()) m.append(u" (").append(systemMessage).append(u")");
  return m;
}

bool TJGdata::OpenTempFile(const std::u16string& fn) { return ReadTempFile(fn).countsAsRead(); }

const TJwwReadResult& TJGdata::ReadTempFile(const std::u16string& fn) {
  MojiCode = false;
  work.r_LinesRead = work.r_BytesRead = 0;
  TJwwReadResult& r = work.r_Last;
  try {
    r = TJwwReadResult{};
    if (!FileExist(fn)) {
      r.status = ClassifyFailure(fn, r.systemMessage);
      return r;
    }
    std::string bytes;
    platform::ClearLastError();
    if (!platform::ReadFileBytes(fn, bytes)) {
      r.systemMessage = LastSystemReason();
      r.status = ClassifyFailure(fn, r.systemMessage);
      return r;
    }
    return ReadTempBytes(bytes);
  } catch (const std::bad_alloc&) {
    r.status = TJwwReadStatus::OutOfMemory;  // the bytes did not fit
    return r;
  } catch (...) {
    r.status = TJwwReadStatus::Unreadable;  // no reason of the system's to give
    return r;
  }
}

namespace {

TJwwEncoding EncodingOf(textfile::TEncoding e) {
  switch (e) {
    case textfile::TEncoding::Utf8Bom:
      return TJwwEncoding::Utf8;
    case textfile::TEncoding::Utf16LE:
      return TJwwEncoding::Utf16LE;
    case textfile::TEncoding::Utf16BE:
      return TJwwEncoding::Utf16BE;
    case textfile::TEncoding::Ansi:
      break;
  }
  return TJwwEncoding::Ansi;
}

}  // namespace

// The one line loop of the reader, for a file's bytes and for bytes in memory.
const TJwwReadResult& TJGdata::ReadTempBytes(std::string_view bytes) {
  MojiCode = false;
  TJwwReadResult& r = work.r_Last;
  try {
    r = TJwwReadResult{};
    work.r_LinesRead = work.r_BytesRead = 0;
    // Piece by piece: the decoded text of a large file would take twice its
    // size again, beside the store being filled.
    textfile::TEncoding encoding = textfile::TEncoding::Ansi;
    textfile::TLoadFacts facts;
    const uintmax_t fileBytes = bytes.size();
    bool sampled = fileBytes < kReserveFromBytes;
    size_t sampleUnits = 0;
    size_t lines = 0;
    bool first = true;
    TJwwFields fields;  // reused from line to line, on this read's stack
    textfile::DecodeEachLine(
        bytes, encoding,
        [&](std::u16string_view line) {
          MojiCode = encoding == textfile::TEncoding::Utf8Bom;  // known before the first line
          TInside::ParseLine(*this, fields, line);
          ++lines;
          if (first) {
            r.beganWithHq = fields.n >= 1 && fields.Fld(0) == u"hq";
            r.beganWithHd = fields.n >= 1 && fields.Fld(0) == u"hd";
          }
          first = false;
          if (sampled) return;
          sampleUnits += line.size() + 2;
          if (sampleUnits < kSampleUnits) return;
          sampled = true;
          ReserveFromSample(*this, static_cast<double>(fileBytes) / static_cast<double>(sampleUnits), fileBytes);
        },
        &facts);
    MojiCode = encoding == textfile::TEncoding::Utf8Bom;
    work.r_LinesRead = lines;
    work.r_BytesRead = bytes.size();
    r.hadInvalid = facts.hadInvalid;
    r.encoding = EncodingOf(encoding);
    r.status = facts.endedAtNul ? TJwwReadStatus::EndedAtNul : TJwwReadStatus::Complete;
    return r;
  } catch (...) {
    // Only memory can run out here; the lines read so far stay in the store.
    r.status = TJwwReadStatus::OutOfMemory;
    return r;
  }
}
