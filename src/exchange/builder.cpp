// Store building: the working attributes of the entities appended next, and
// the appenders that add new entities to the store.
//
// Every appender has the same shape: drop degenerate geometry before anything
// changes, normalise a few values, append one record (AppendEnt), fill its
// own fields. The forms with a leading attribute block run the plain form and
// then give the block to the record it appended (AppendWithBlock).
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "exchange/Inside.h"
#include "exchange/Rules.h"
#include "tsurane/common/MyFunc.h"
#include "tsurane/exchange/JwwGaibu.h"

// ---- working attribute setters ------------------------------------------------

void TJGdata::A_LGrp(int32_t lgrp) { work.w_LGrp = lgrp; }

void TJGdata::A_Lay(int32_t lay) { work.w_Lay = lay; }

void TJGdata::A_Col(int32_t col, int32_t mode) {
  if (mode == 1) col = TInside::ConvCol(*this, col);
  work.w_Col = col;
  aCol = TInside::ColToRGB(col);
}

void TJGdata::A_Ltp(int32_t ltp, int32_t mode) {
  if (mode == 1) ltp = TInside::ConvLtp(*this, ltp);
  work.w_Ltp = ltp;
}

void TJGdata::A_Wid(int32_t wid) { work.w_Wid = LineWidth(wid, CurWid); }

void TJGdata::A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode) {
  if (mode == 1) col = TInside::ConvCol(*this, col);
  const TTextKind k = ResolveTextKind({mjs, mw, mh, md, col}, {CurMjs, CurMjsW, CurMjsH, CurMjsD, CurMjsC});
  work.w_MjsW = k.w;
  work.w_MjsH = k.h;
  work.w_MjsD = k.d;
  work.w_MjsC = k.col;
  work.w_Mjs = k.mjs;
  aCol = TInside::ColToRGB(k.col);
}

void TJGdata::A_Mbs(int32_t mbs) { work.w_Mbs = TextCode(mbs); }

void TJGdata::A_Font(const std::u16string& fnt) {
  std::u16string f = Without(fnt, IsDroppedControl);
  if (MeansFirstFont(f)) {
    work.w_Font = CurFont;
  } else {
    work.w_Font = std::move(f);
  }
}

void TJGdata::A_PCol(int32_t col, int32_t mode) {
  if (mode == 1) col = TInside::ConvCol(*this, col);
  work.w_PtCol = col;
  aCol = TInside::ColToRGB(col);
}

void TJGdata::A_SCol(int32_t col) {
  work.w_SlCol = SolidColour(col);
  aSCol = work.w_SlCol;
}

void TJGdata::A_SColRGB(int32_t r, int32_t g, int32_t b) {
  work.w_SlCol = MakeRGB(RgbComponent(r), RgbComponent(g), RgbComponent(b));
  aSCol = work.w_SlCol;
}

void TJGdata::A_Attr(int32_t att) {
  int32_t a = att & (1 | 2 | 4 | 16);
  // "z4" and "z5" exclude each other; "z5" wins.
  if ((att & 8) != 0 && (att & 16) == 0) a |= 8;
  work.w_Attr = a;
}

// ---- builder internals ----------------------------------------------------------

namespace {

// The form with an attribute block of every appender: copies `at` first (it
// may live in `arr`), runs the plain form, and gives the copy to the record
// that form appended. Returns that record, or nullptr when none was.
template <class T, class Plain>
T* AppendWithBlock(const TJwwEntAttr& at, std::vector<T>& arr, const int32_t& n, Plain&& plain) {
  // `at` may be the block of a record in `arr`: copy it before the plain form
  // can make the array move.
  const TJwwEntAttr block = at;
  const int32_t before = n;
  std::forward<Plain>(plain)();
  if (n == before) return nullptr;
  T& rec = arr[static_cast<size_t>(n - 1)];
  rec.att = block;
  return &rec;
}

}  // namespace

struct TJGdata::TInside::TBuilder {
  // Appends one record of kind `kind` by the append step, then gives it the
  // working values every record of that type takes (solid colour, point
  // colour). Returns the new record.
  template <class T>
  static T& AppendEnt(TJGdata& g, int32_t kind, std::vector<T>& arr, int32_t& n) {
    T& rec =
        TInside::AppendRecord<true>(g, kind, arr, n);  // a field the appender does not set reads 0 (CrvNo of a line)
    if constexpr (requires { rec.Color; }) rec.Color = g.work.w_SlCol;
    if constexpr (std::is_same_v<T, TJwwEntPnt> || std::is_same_v<T, TJwwEntMark>) rec.att.Col = g.work.w_PtCol;
    return rec;
  }
  // The circular solids share their checks and fields; the caller adds the
  // code or the inner radius.
  template <class T>
  static T* AppendRoundSolid(TJGdata& g, int32_t kind, std::vector<T>& arr, int32_t& n, double ax, double ay, double ar,
                             double ah, double aka, double asa, double ada) {
    if (!RoundSolidHolds(ar, ah)) return nullptr;
    T& r = AppendEnt(g, kind, arr, n);
    r.cx = ax;
    r.cy = ay;
    r.cr = ar;
    r.he = ah;
    r.ka = aka;
    r.sa = asa;
    r.da = ada;
    return &r;
  }
};

// ---- entity appenders, working attributes ------------------------------------

void TJGdata::A_Line(double ax1, double ay1, double ax2, double ay2) {
  if (PointsCoincide(ax1, ay1, ax2, ay2)) return;
  TJwwEntLine& r = TInside::TBuilder::AppendEnt(*this, kKindLine, EntLine, EntLineN);
  r.x1 = ax1;
  r.y1 = ay1;
  r.x2 = ax2;
  r.y2 = ay2;
}

void TJGdata::A_Ten(double ax, double ay) {
  TJwwEntPnt& r = TInside::TBuilder::AppendEnt(*this, kKindPoint, EntPnt, EntPntN);
  r.px = ax;
  r.py = ay;
}

void TJGdata::A_Mark(double ax, double ay, double abai, double aang, int32_t acod) {
  TJwwEntMark& r = TInside::TBuilder::AppendEnt(*this, kKindMark, EntMark, EntMarkN);
  r.px = ax;
  r.py = ay;
  r.bai = MarkScale(abai);
  r.ang = aang;
  r.cod = MarkCode(acod);
}

void TJGdata::A_Circle(double ax, double ay, double ar) {
  if (IsZeroRadius(ar)) return;
  TJwwEntCircle& r = TInside::TBuilder::AppendEnt(*this, kKindCircle, EntCirc, EntCircN);
  r.cx = ax;
  r.cy = ay;
  r.cr = ar;
}

void TJGdata::A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka) {
  if (IsZeroRadius(ar)) return;
  TJwwEntArc& r = TInside::TBuilder::AppendEnt(*this, kKindArc, EntArc, EntArcN);
  r.cx = ax;
  r.cy = ay;
  r.cr = ar;
  r.sa = asa;
  r.ea = aea;
  r.he = StoredArcFlatness(ah);
  r.ka = aka;
}

void TJGdata::A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2, const std::u16string& am) {
  if (IsZeroValue(ax2) && IsZeroValue(ay2)) return;
  if (IsBlankText(am)) return;
  // A copy, also because `am` may be the string of a stored text, which the
  // append below can move.
  std::u16string st = Without(am, IsDroppedControl);
  TJwwEntText& r = TInside::TBuilder::AppendEnt(*this, kKindText, EntText, EntTextN);
  r.no = TextRecordNo(ano);
  FillTextKind(r, {work.w_Mjs, work.w_MjsW, work.w_MjsH, work.w_MjsD, work.w_MjsC}, work.w_Mbs, work.w_Font, Mojisyu);
  r.x1 = ax1;
  r.y1 = ay1;
  r.x2 = ax2;
  r.y2 = ay2;
  r.st = std::move(st);
}

void TJGdata::A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2, double ty2,
                    const std::u16string& m) {
  if (PointsCoincide(lx1, ly1, lx2, ly2)) return;
  if (IsZeroValue(tx2) && IsZeroValue(ty2)) return;
  // A blank text becomes the measured length; a copy as in A_Text.
  std::u16string st =
      IsBlankText(m) ? FToStr(RoundDimLength(Dist2P(lx1, ly1, lx2, ly2))) : Without(m, IsDroppedControl);
  TJwwEntDim& r = TInside::TBuilder::AppendEnt(*this, kKindDim, EntDim, EntDimN);
  TInside::SetWorkAttr(*this, r.lin.att);
  r.lin.CrvNo = 0;
  r.lin.x1 = lx1;
  r.lin.y1 = ly1;
  r.lin.x2 = lx2;
  r.lin.y2 = ly2;
  TInside::SetWorkAttr(*this, r.txt.att);
  r.txt.no = 2;
  FillTextKind(r.txt, {work.w_Mjs, work.w_MjsW, work.w_MjsH, work.w_MjsD, work.w_MjsC}, work.w_Mbs, work.w_Font,
               Mojisyu);
  r.txt.x1 = tx1;
  r.txt.y1 = ty1;
  r.txt.x2 = tx2;
  r.txt.y2 = ty2;
  r.txt.st = std::move(st);
}

void TJGdata::A_Solid2(double ax1, double ay1, double ax2, double ay2) {
  if (PointsCoincide(ax1, ay1, ax2, ay2)) return;
  TJwwEntSld2& r = TInside::TBuilder::AppendEnt(*this, kKindSolid2, EntSld2, EntSld2N);
  r.x1 = ax1;
  r.y1 = ay1;
  r.x2 = ax2;
  r.y2 = ay2;
}

void TJGdata::A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3) {
  if (!TriangleHolds(ax1, ay1, ax2, ay2, ax3, ay3)) return;
  TJwwEntSld3& r = TInside::TBuilder::AppendEnt(*this, kKindSolid3, EntSld3, EntSld3N);
  r.x1 = ax1;
  r.y1 = ay1;
  r.x2 = ax2;
  r.y2 = ay2;
  r.x3 = ax3;
  r.y3 = ay3;
}

void TJGdata::A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3, double ax4, double ay4) {
  const TSolidCorners q = ReduceQuadrilateral(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4);
  if (q.n == 3) return A_Solid3(q.x[0], q.y[0], q.x[1], q.y[1], q.x[2], q.y[2]);
  if (q.n != 4) return;
  TJwwEntSld4& r = TInside::TBuilder::AppendEnt(*this, kKindSolid4, EntSld4, EntSld4N);
  r.x1 = ax1;
  r.y1 = ay1;
  r.x2 = ax2;
  r.y2 = ay2;
  r.x3 = ax3;
  r.y3 = ay3;
  r.x4 = ax4;
  r.y4 = ay4;
}

void TJGdata::A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa, double ada, int32_t acod) {
  if (!IsSolidCCode(acod)) return;
  if (TJwwEntSldC* r =
          TInside::TBuilder::AppendRoundSolid(*this, kKindSolidC, EntSldC, EntSldCN, ax, ay, ar, ah, aka, asa, ada))
    r->fl = acod;
}

void TJGdata::A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa, double ada, int32_t acod) {
  if (!IsSolidDCode(acod)) return;
  if (TJwwEntSldC* r =
          TInside::TBuilder::AppendRoundSolid(*this, kKindSolidE, EntSldE, EntSldEN, ax, ay, ar, ah, aka, asa, ada))
    r->fl = acod;
}

void TJGdata::A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa, double ada, double ari) {
  if (!RingHolds(ar, ari)) return;
  if (TJwwEntSldD* r =
          TInside::TBuilder::AppendRoundSolid(*this, kKindSolidO, EntSldO, EntSldON, ax, ay, ar, ah, aka, asa, ada))
    r->ri = ari;
}

void TJGdata::A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa, double ada, double ari) {
  if (!RingHolds(ar, ari)) return;
  if (TJwwEntSldD* r =
          TInside::TBuilder::AppendRoundSolid(*this, kKindSolidG, EntSldG, EntSldGN, ax, ay, ar, ah, aka, asa, ada))
    r->ri = ari;
}

// ---- entity appenders, with an attribute block ------------------------------
// The block replaces the whole att the plain form set, the point, mark and
// text colours included; a solid's RGB Color stays the working one.

void TJGdata::A_Line(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
  AppendWithBlock(at, EntLine, EntLineN, [&] { A_Line(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Ten(const TJwwEntAttr& at, double ax, double ay) {
  AppendWithBlock(at, EntPnt, EntPntN, [&] { A_Ten(ax, ay); });
}

void TJGdata::A_Mark(const TJwwEntAttr& at, double ax, double ay, double abai, double aang, int32_t acod) {
  AppendWithBlock(at, EntMark, EntMarkN, [&] { A_Mark(ax, ay, abai, aang, acod); });
}

void TJGdata::A_Circle(const TJwwEntAttr& at, double ax, double ay, double ar) {
  AppendWithBlock(at, EntCirc, EntCircN, [&] { A_Circle(ax, ay, ar); });
}

void TJGdata::A_Arc(const TJwwEntAttr& at, double ax, double ay, double ar, double asa, double aea, double ah,
                    double aka) {
  AppendWithBlock(at, EntArc, EntArcN, [&] { A_Arc(ax, ay, ar, asa, aea, ah, aka); });
}

void TJGdata::A_Text(const TJwwEntAttr& at, int32_t ano, double ax1, double ay1, double ax2, double ay2,
                     const std::u16string& am) {
  // The text colour is at.Col whatever the text kind.
  AppendWithBlock(at, EntText, EntTextN, [&] { A_Text(ano, ax1, ay1, ax2, ay2, am); });
}

void TJGdata::A_Dim(const TJwwEntAttr& at, double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  TJwwEntDim* r = AppendWithBlock(at, EntDim, EntDimN, [&] { A_Dim(lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m); });
  if (r == nullptr) return;
  r->lin.att = r->att;
  r->txt.att = r->att;
  // A dimension text of a table kind keeps the kind's colour.
  if (IsMojisyuKind(r->txt.cn)) r->txt.att.Col = Mojisyu[static_cast<size_t>(r->txt.cn)].C;
}

void TJGdata::A_Solid2(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
  AppendWithBlock(at, EntSld2, EntSld2N, [&] { A_Solid2(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Solid3(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3, double ay3) {
  AppendWithBlock(at, EntSld3, EntSld3N, [&] { A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3); });
}

void TJGdata::A_Solid4(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                       double ax4, double ay4) {
  // The plain form may fall back to a triangle: whichever record it appended
  // gets the block. Both wrappers copy `at` before the plain form runs.
  AppendWithBlock(at, EntSld4, EntSld4N, [&] {
    AppendWithBlock(at, EntSld3, EntSld3N, [&] { A_Solid4(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4); });
  });
}

void TJGdata::A_SolidC(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int32_t acod) {
  AppendWithBlock(at, EntSldC, EntSldCN, [&] { A_SolidC(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidD(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int32_t acod) {
  AppendWithBlock(at, EntSldE, EntSldEN, [&] { A_SolidD(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidO(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  AppendWithBlock(at, EntSldO, EntSldON, [&] { A_SolidO(ax, ay, ar, ah, aka, asa, ada, ari); });
}

void TJGdata::A_SolidG(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  AppendWithBlock(at, EntSldG, EntSldGN, [&] { A_SolidG(ax, ay, ar, ah, aka, asa, ada, ari); });
}
