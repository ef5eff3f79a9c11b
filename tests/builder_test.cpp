// Store building: the working attribute setters and the entity appenders.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/probe.h"
#include "tests/testutil.h"
#include "tsurane/exchange/JwwGaibu.h"

using P = TStoreProbe;

// Compares the seven fields one by one so that EXPECT_EQ works on whole attribute blocks. A field
// added to TJwwEntAttr has to be added here and in PrintTo too, or a difference in it would pass
// unnoticed.
bool operator==(const TJwwEntAttr& a, const TJwwEntAttr& b) {
  return a.IPNo == b.IPNo && a.LGrp == b.LGrp && a.Lay == b.Lay && a.Col == b.Col && a.Ltp == b.Ltp && a.Wid == b.Wid &&
         a.Attr == b.Attr;
}
// GoogleTest finds this printer by argument-dependent lookup, which is why it stands at global
// scope and not in the anonymous namespace. A failed comparison then shows named values instead of
// raw bytes.
void PrintTo(const TJwwEntAttr& a, std::ostream* os) {
  *os << "{IPNo " << a.IPNo << ", LGrp " << a.LGrp << ", Lay " << a.Lay << ", Col " << a.Col << ", Ltp " << a.Ltp
      << ", Wid " << a.Wid << ", Attr " << a.Attr << "}";
}

namespace {

// The count of a kind, by kind code.
int32_t CountOf(const TJGdata& g, int32_t kind) {
  // There is no default branch: a kind that is not listed falls out of the switch to the -1 below.
  // Entities added with A_SolidD are counted under kKindSolidE.
  switch (kind) {
    case kKindLine:
      return g.EntLineN;
    case kKindCircle:
      return g.EntCircN;
    case kKindArc:
      return g.EntArcN;
    case kKindText:
      return g.EntTextN;
    case kKindPoint:
      return g.EntPntN;
    case kKindMark:
      return g.EntMarkN;
    case kKindDim:
      return g.EntDimN;
    case kKindSolid2:
      return g.EntSld2N;
    case kKindSolid3:
      return g.EntSld3N;
    case kKindSolid4:
      return g.EntSld4N;
    case kKindSolidC:
      return g.EntSldCN;
    case kKindSolidE:
      return g.EntSldEN;
    case kKindSolidO:
      return g.EntSldON;
    case kKindSolidG:
      return g.EntSldGN;
  }
  // The callers expect 0 or 1, so -1 fails the comparison for a kind without a case, even where
  // the row expects the entity to be dropped.
  return -1;
}

// Working attributes that differ from every default and from kBlock below.
void SetDistinctWorkingValues(TJGdata& g) {
  // The field is written through the probe, while the values below go through the setters. The
  // results must stay in step with kWorking, which repeats them as 9, 3, 4, 5, 6, 7, 1.
  P::w_IPNo(g) = 9;
  g.A_LGrp(3);
  g.A_Lay(4);
  // Mode 0 stores the number unconverted, so 5 is exactly what the records are expected to carry.
  // The same holds for the line type and the point colour.
  g.A_Col(5, 0);
  g.A_Ltp(6, 0);
  g.A_Wid(7);
  g.A_Attr(1);
  // The point colour 8 differs from the line colour 5, so a point or mark that took the wrong one
  // of the two is noticed.
  g.A_PCol(8, 0);
  g.A_SCol(0x123456);
  // This value comes back as the cc field of texts and dimension texts, where the tests expect 4.
  g.A_Mbs(4);
  g.A_Font(u"ＭＳ 明朝");
}
// The aggregate order is IPNo, LGrp, Lay, Col, Ltp, Wid, Attr. Changing a value in
// SetDistinctWorkingValues means changing it here as well.
constexpr TJwwEntAttr kWorking{9, 3, 4, 5, 6, 7, 1};
// No field has the same value as in kWorking, so a block that was replaced only in part cannot
// compare equal to either constant.
constexpr TJwwEntAttr kBlock{21, 11, 12, 103, 13, 14, 16};

}  // namespace

// ---- setters ---------------------------------------------------------------------

TEST(Setters, StoreCheckedOrConvertedValues) {
  // A row makes its calls on a new store and then reads a single field. A setter with two effects,
  // such as A_Col with its number and its RGB value, therefore takes two rows.
  struct Row {
    const char* what;
    std::function<void(TJGdata&)> call;
    std::function<int32_t(TJGdata&)> field;
    int32_t expected;
  };
  // These readers give the table short names for the working fields, reached through the probe;
  // aCol and aSCol are read from the store directly.
  auto wLGrp = [](TJGdata& g) { return P::w_LGrp(g); };
  auto wLay = [](TJGdata& g) { return P::w_Lay(g); };
  auto wCol = [](TJGdata& g) { return P::w_Col(g); };
  auto wLtp = [](TJGdata& g) { return P::w_Ltp(g); };
  auto wWid = [](TJGdata& g) { return P::w_Wid(g); };
  auto wMbs = [](TJGdata& g) { return P::w_Mbs(g); };
  auto wPtCol = [](TJGdata& g) { return P::w_PtCol(g); };
  auto wSlCol = [](TJGdata& g) { return P::w_SlCol(g); };
  auto wAttr = [](TJGdata& g) { return P::w_Attr(g); };
  auto aCol = [](TJGdata& g) { return g.aCol; };
  auto aSCol = [](TJGdata& g) { return g.aSCol; };
  // RGB values hold red in the lowest byte: (1, 2, 3) gives 1 + 512 + 196608 = 197121. A component
  // outside 0 to 255 counts as 0, so (255, 0, 256) gives 255. For A_Attr, 24 is 16 + 8 and the 16
  // suppresses the 8, leaving 16; likewise 31 becomes 16 + 4 + 2 + 1 = 23.
  const std::vector<Row> rows = {
      {"A_LGrp(20) has no range check", [](TJGdata& g) { g.A_LGrp(20); }, wLGrp, 20},
      {"A_Lay(-1) has no range check", [](TJGdata& g) { g.A_Lay(-1); }, wLay, -1},
      {"A_Col mode 0 keeps the host number", [](TJGdata& g) { g.A_Col(16, 0); }, wCol, 16},
      {"A_Col mode 0: colour 16 has no RGB", [](TJGdata& g) { g.A_Col(16, 0); }, aCol, 0},
      {"A_Col mode 1 converts 16 to 107", [](TJGdata& g) { g.A_Col(16, 1); }, wCol, 107},
      {"A_Col mode 1: RGB of 107", [](TJGdata& g) { g.A_Col(16, 1); }, aCol, 16776960},
      {"A_Col mode 2 does not convert", [](TJGdata& g) { g.A_Col(16, 2); }, wCol, 16},
      {"A_Col(0, 1) is CurCol",
       [](TJGdata& g) {
         // Colour 0 stands for the current colour, looked up during the call, so CurCol has to be
         // set first.
         g.CurCol = 3;
         g.A_Col(0, 1);
       },
       wCol, 3},
      {"A_Col(5, 0) RGB", [](TJGdata& g) { g.A_Col(5, 0); }, aCol, 12583104},
      {"A_Ltp mode 1: 10 -> 11", [](TJGdata& g) { g.A_Ltp(10, 1); }, wLtp, 11},
      {"A_Ltp mode 1: 19 -> 31", [](TJGdata& g) { g.A_Ltp(19, 1); }, wLtp, 31},
      {"A_Ltp mode 0 keeps 10", [](TJGdata& g) { g.A_Ltp(10, 0); }, wLtp, 10},
      {"A_Wid(-1) is CurWid",
       [](TJGdata& g) {
         // A width of -1 stands for the current width. Other negative values do not: the row with
         // -5 ends at 0.
         g.CurWid = 7;
         g.A_Wid(-1);
       },
       wWid, 7},
      {"A_Wid(-1) with CurWid out of range",
       [](TJGdata& g) {
         // The substituted width goes through the same limit as a given one. 30000 is the highest
         // value kept, so 30001 taken from CurWid becomes 0.
         g.CurWid = 30001;
         g.A_Wid(-1);
       },
       wWid, 0},
      {"A_Wid(30000)", [](TJGdata& g) { g.A_Wid(30000); }, wWid, 30000},
      {"A_Wid(30001)", [](TJGdata& g) { g.A_Wid(30001); }, wWid, 0},
      {"A_Wid(-5)", [](TJGdata& g) { g.A_Wid(-5); }, wWid, 0},
      {"A_Mbs(8)", [](TJGdata& g) { g.A_Mbs(8); }, wMbs, 8},
      {"A_Mbs(9)", [](TJGdata& g) { g.A_Mbs(9); }, wMbs, 0},
      {"A_Mbs(-1)", [](TJGdata& g) { g.A_Mbs(-1); }, wMbs, 0},
      {"A_PCol(5, 0)", [](TJGdata& g) { g.A_PCol(5, 0); }, wPtCol, 5},
      {"A_PCol(5, 0) RGB", [](TJGdata& g) { g.A_PCol(5, 0); }, aCol, 12583104},
      {"A_PCol(11, 1) converts", [](TJGdata& g) { g.A_PCol(11, 1); }, wPtCol, 102},
      {"A_PCol(11, 1) RGB", [](TJGdata& g) { g.A_PCol(11, 1); }, aCol, 255},
      {"A_SCol(255)", [](TJGdata& g) { g.A_SCol(255); }, wSlCol, 255},
      {"A_SCol(255) aSCol", [](TJGdata& g) { g.A_SCol(255); }, aSCol, 255},
      {"A_SCol(16777215)", [](TJGdata& g) { g.A_SCol(16777215); }, wSlCol, 16777215},
      {"A_SCol(16777216)", [](TJGdata& g) { g.A_SCol(16777216); }, wSlCol, 0},
      {"A_SCol(16777216) aSCol",
       [](TJGdata& g) {
         // The field starts at 5 so that the expected 0 must have been written by the call and
         // cannot be a leftover initial value.
         g.aSCol = 5;
         g.A_SCol(16777216);
       },
       aSCol, 0},
      {"A_SCol(-1)", [](TJGdata& g) { g.A_SCol(-1); }, wSlCol, 0},
      {"A_SColRGB(1, 2, 3)", [](TJGdata& g) { g.A_SColRGB(1, 2, 3); }, wSlCol, 1 + 2 * 256 + 3 * 65536},
      {"A_SColRGB(255, 0, 256)", [](TJGdata& g) { g.A_SColRGB(255, 0, 256); }, wSlCol, 255},
      {"A_SColRGB(-1, 255, 0) aSCol", [](TJGdata& g) { g.A_SColRGB(-1, 255, 0); }, aSCol, 255 * 256},
      {"A_Attr(8)", [](TJGdata& g) { g.A_Attr(8); }, wAttr, 8},
      {"A_Attr(24): z5 drops z4", [](TJGdata& g) { g.A_Attr(24); }, wAttr, 16},
      {"A_Attr(31)", [](TJGdata& g) { g.A_Attr(31); }, wAttr, 23},
      {"A_Attr(32): other bits ignored", [](TJGdata& g) { g.A_Attr(32); }, wAttr, 0},
      {"A_Attr(-1): all bits", [](TJGdata& g) { g.A_Attr(-1); }, wAttr, 23},
      {"A_Attr rebuilds from 0",
       [](TJGdata& g) {
         // Were the bits added to the earlier ones, 2 after 7 would leave 7. The expected 2 shows
         // that the old value is discarded.
         g.A_Attr(7);
         g.A_Attr(2);
       },
       wAttr, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new store for each row keeps the Cur values and working values set by one row out of the
    // next.
    TJGdata g;
    row.call(g);
    EXPECT_EQ(row.expected, row.field(g));
  }
}

TEST(Setters, FontEmptyOrBracketsIsCurFont) {
  // An empty name and a bare pair of brackets both select the current font. A single space counts
  // as a name and is stored, so the setter does not trim before it decides.
  struct Row {
    const char* what;
    std::u16string given, expected;
  } const rows[] = {
      {"empty", u"", u"ＭＳ 明朝"},
      {"<>", u"<>", u"ＭＳ 明朝"},
      {"a name", u"<ＭＳ ゴシック>", u"<ＭＳ ゴシック>"},
      {"a space", u" ", u" "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TJGdata g;
    // CurFont is set before the call because the fall-back is resolved inside A_Font.
    g.CurFont = u"ＭＳ 明朝";
    g.A_Font(row.given);
    EXPECT_EQ(row.expected, P::w_Font(g));
  }
}

TEST(Setters, MjsOutOfRangeTakesCurrentKind) {
  // The kinds 0 to 10 are in range, and any other number tested here takes CurMjs. If that is 4,
  // only the kind is replaced: size 2.5 and colour 3 from the arguments stay. If it is 0, size and
  // colour come from the CurMjs fields as well, so the colour is 12 even in mode 1. For an
  // in-range kind, mode 1 converts the colour, here 11 to 102.
  struct Row {
    const char* what;
    int32_t curMjs, mjs, col, mode;
    int32_t kind;
    double w, h, d;
    int32_t colour, rgb;
  } const rows[] = {
      // The free first kind brings its own size and colour, taken unconverted.
      {"11 with CurMjs 0", 0, 11, 3, 0, 0, 1.5, 1.75, 0.25, 12, 0},
      {"-1 with CurMjs 0, mode 1", 0, -1, 11, 1, 0, 1.5, 1.75, 0.25, 12, 0},
      {"11 with CurMjs 4", 4, 11, 3, 0, 4, 2.5, 2.5, 0.5, 3, 49152},
      {"10 is in range", 0, 10, 3, 0, 10, 2.5, 2.5, 0.5, 3, 49152},
      {"0 is in range", 4, 0, 11, 1, 0, 2.5, 2.5, 0.5, 102, 255},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TJGdata g;
    g.CurMjs = row.curMjs;
    // Width, height and third size differ from one another and from the arguments 2.5, 2.5 and
    // 0.5, so the checks show which source was used and catch swapped fields.
    g.CurMjsW = 1.5;
    g.CurMjsH = 1.75;
    g.CurMjsD = 0.25;
    g.CurMjsC = 12;
    g.A_Mjs(row.mjs, 2.5, 2.5, 0.5, row.col, row.mode);
    EXPECT_EQ(row.kind, P::w_Mjs(g));
    EXPECT_EQ(row.w, P::w_MjsW(g));
    EXPECT_EQ(row.h, P::w_MjsH(g));
    EXPECT_EQ(row.d, P::w_MjsD(g));
    EXPECT_EQ(row.colour, P::w_MjsC(g));
    // A_Mjs also updates aCol, the RGB value of the colour finally chosen. Colour 12 yields 0
    // here, colour 3 yields 49152.
    EXPECT_EQ(row.rgb, g.aCol);
  }
}

// ---- appenders: what is dropped -----------------------------------------------------

TEST(Appenders, DropDegenerateGeometry) {
  // The kind names the counter to look at, which need not match the method's name: A_SolidD rows
  // use kKindSolidE.
  struct Row {
    const char* what;
    int32_t kind;
    std::function<void(TJGdata&)> call;
    bool added;
  };
  // Values come in pairs around the tolerance: 5e-11 counts as zero, 2e-10 does not. A line is
  // dropped only if both coordinates coincide, so dx 5e-11 with dy 1 is kept. The rings need an
  // inner radius above zero and below the outer one by more than the tolerance: with r = 2, 1.5 is
  // kept while 0, 2 and 2 - 5e-11 are dropped. A_SolidC and A_SolidD accept different codes: 5 and
  // -1 pass in the first and fail in the second.
  const std::vector<Row> rows = {
      {"line 5e-11 long", kKindLine, [](TJGdata& g) { g.A_Line(1, 2, 1, 2 + 5e-11); }, false},
      {"line 2e-10 long", kKindLine, [](TJGdata& g) { g.A_Line(1, 0, 1, 2e-10); }, true},
      {"line dx 5e-11, dy 1", kKindLine, [](TJGdata& g) { g.A_Line(0, 0, 5e-11, 1); }, true},
      {"point always", kKindPoint, [](TJGdata& g) { g.A_Ten(0, 0); }, true},
      {"mark always", kKindMark, [](TJGdata& g) { g.A_Mark(0, 0, 0, 0, 99); }, true},
      {"circle r 5e-11", kKindCircle, [](TJGdata& g) { g.A_Circle(0, 0, 5e-11); }, false},
      {"circle r -3", kKindCircle, [](TJGdata& g) { g.A_Circle(0, 0, -3); }, false},
      {"circle r 2e-10", kKindCircle, [](TJGdata& g) { g.A_Circle(0, 0, 2e-10); }, true},
      // The double 1e-10 lies above the extended-precision tolerance.
      {"circle r the double 1e-10", kKindCircle, [](TJGdata& g) { g.A_Circle(0, 0, 1e-10); }, true},
      {"arc r 5e-11", kKindArc, [](TJGdata& g) { g.A_Arc(0, 0, 5e-11, 0, 90, 1, 0); }, false},
      {"arc h 0 is kept", kKindArc, [](TJGdata& g) { g.A_Arc(0, 0, 1, 0, 90, 0, 0); }, true},
      {"text zero vector", kKindText, [](TJGdata& g) { g.A_Text(0, 0, 0, 5e-11, -5e-11, u"a"); }, false},
      {"text vector (0, 1)", kKindText, [](TJGdata& g) { g.A_Text(0, 0, 0, 0, 1, u"a"); }, true},
      {"text of spaces", kKindText, [](TJGdata& g) { g.A_Text(0, 0, 0, 1, 0, u" \u3000 "); }, false},
      {"text of control characters", kKindText, [](TJGdata& g) { g.A_Text(0, 0, 0, 1, 0, u"\t\r\n"); }, false},
      {"empty text", kKindText, [](TJGdata& g) { g.A_Text(0, 0, 0, 1, 0, u""); }, false},
      {"dim line coincides", kKindDim, [](TJGdata& g) { g.A_Dim(1, 1, 1, 1 + 5e-11, 0, 0, 1, 0, u""); }, false},
      {"dim text vector zero", kKindDim, [](TJGdata& g) { g.A_Dim(0, 0, 1, 0, 0, 0, 0, 0, u"x"); }, false},
      {"dim blank text", kKindDim, [](TJGdata& g) { g.A_Dim(0, 0, 1, 0, 0, 0, 0, 1, u" "); }, true},
      {"solid2 coincides", kKindSolid2, [](TJGdata& g) { g.A_Solid2(3, 3, 3, 3); }, false},
      {"solid2", kKindSolid2, [](TJGdata& g) { g.A_Solid2(3, 3, 4, 3); }, true},
      {"solid3 corner 1 = 2", kKindSolid3, [](TJGdata& g) { g.A_Solid3(0, 0, 0, 0, 1, 1); }, false},
      {"solid3 corner 2 = 3", kKindSolid3, [](TJGdata& g) { g.A_Solid3(0, 0, 1, 1, 1, 1); }, false},
      {"solid3 corner 3 = 1", kKindSolid3, [](TJGdata& g) { g.A_Solid3(0, 0, 1, 1, 0, 0); }, false},
      {"solid3", kKindSolid3, [](TJGdata& g) { g.A_Solid3(0, 0, 1, 1, 0, 1); }, true},
      {"solidC code 0", kKindSolidC, [](TJGdata& g) { g.A_SolidC(0, 0, 1, 1, 0, 0, 90, 0); }, true},
      {"solidC code 5", kKindSolidC, [](TJGdata& g) { g.A_SolidC(0, 0, 1, 1, 0, 0, 90, 5); }, true},
      {"solidC code 100", kKindSolidC, [](TJGdata& g) { g.A_SolidC(0, 0, 1, 1, 0, 0, 90, 100); }, true},
      {"solidC code -1", kKindSolidC, [](TJGdata& g) { g.A_SolidC(0, 0, 1, 1, 0, 0, 90, -1); }, true},
      {"solidC code 1", kKindSolidC, [](TJGdata& g) { g.A_SolidC(0, 0, 1, 1, 0, 0, 90, 1); }, false},
      {"solidC r 0", kKindSolidC, [](TJGdata& g) { g.A_SolidC(0, 0, 0, 1, 0, 0, 90, 0); }, false},
      {"solidC h 5e-11", kKindSolidC, [](TJGdata& g) { g.A_SolidC(0, 0, 1, -5e-11, 0, 0, 90, 0); }, false},
      {"solidD code 5", kKindSolidE, [](TJGdata& g) { g.A_SolidD(0, 0, 1, 1, 0, 0, 90, 5); }, false},
      {"solidD code -1", kKindSolidE, [](TJGdata& g) { g.A_SolidD(0, 0, 1, 1, 0, 0, 90, -1); }, false},
      {"solidD code 100", kKindSolidE, [](TJGdata& g) { g.A_SolidD(0, 0, 1, 1, 0, 0, 90, 100); }, true},
      {"solidD h 0", kKindSolidE, [](TJGdata& g) { g.A_SolidD(0, 0, 1, 0, 0, 0, 90, 0); }, false},
      {"solidO ri 2 - 5e-11", kKindSolidO, [](TJGdata& g) { g.A_SolidO(0, 0, 2, 1, 0, 0, 90, 2 - 5e-11); }, false},
      {"solidO ri = r", kKindSolidO, [](TJGdata& g) { g.A_SolidO(0, 0, 2, 1, 0, 0, 90, 2); }, false},
      {"solidO ri > r", kKindSolidO, [](TJGdata& g) { g.A_SolidO(0, 0, 2, 1, 0, 0, 90, 3); }, false},
      {"solidO ri 1.5", kKindSolidO, [](TJGdata& g) { g.A_SolidO(0, 0, 2, 1, 0, 0, 90, 1.5); }, true},
      {"solidO ri 0", kKindSolidO, [](TJGdata& g) { g.A_SolidO(0, 0, 2, 1, 0, 0, 90, 0); }, false},
      {"solidO r 0", kKindSolidO, [](TJGdata& g) { g.A_SolidO(0, 0, 0, 1, 0, 0, 90, -1); }, false},
      {"solidO h 0", kKindSolidO, [](TJGdata& g) { g.A_SolidO(0, 0, 2, 0, 0, 0, 90, 1.5); }, false},
      {"solidG ri 2 - 5e-11", kKindSolidG, [](TJGdata& g) { g.A_SolidG(0, 0, 2, 1, 0, 0, 90, 2 - 5e-11); }, false},
      {"solidG ri 1.5", kKindSolidG, [](TJGdata& g) { g.A_SolidG(0, 0, 2, 1, 0, 0, 90, 1.5); }, true},
      {"solidG h 0", kKindSolidG, [](TJGdata& g) { g.A_SolidG(0, 0, 2, 0, 0, 0, 90, 1.5); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TJGdata g;
    row.call(g);
    // A row makes a single call, so the counter of the kind and the total must both be 1 or both
    // be 0. An entity filed under another kind would break the first check but not the second.
    const int32_t n = row.added ? 1 : 0;
    EXPECT_EQ(n, CountOf(g, row.kind));
    EXPECT_EQ(n, g.EntN);
    if (row.added) {
      // An entry of the order list pairs the kind code in yn with the index inside that kind's
      // array in no. The first entity of a kind has index 0.
      EXPECT_EQ(row.kind, g.EntNo[0].yn);
      EXPECT_EQ(0, g.EntNo[0].no);
    } else {
      // The order list grows in blocks, so its size is not the entity count. An empty list shows
      // that the entity was refused before any room was made for it.
      EXPECT_TRUE(g.EntNo.empty());
    }
  }
}

// The first rule that applies decides; a fall-back triangle has checks of its own.
TEST(Appenders, Solid4DecisionList) {
  // Two neighbouring corners that coincide leave a triangle of the other corners; two opposite
  // ones, P3 = P1 or P4 = P2, leave nothing. For P2 = P1 with corners (0,0), (0,0), (1,1), (0,1)
  // the triangle is (0,0), (1,1), (0,1).
  struct Row {
    const char* what;
    double x[4], y[4];
    int32_t quads, triangles;
    double tx[3], ty[3];  // corners of the triangle when one is added
  } const rows[] = {
      {"four distinct corners", {0, 1, 1, 0}, {0, 0, 1, 1}, 1, 0, {}, {}},
      {"P2 = P1", {0, 0, 1, 0}, {0, 0, 1, 1}, 0, 1, {0, 1, 0}, {0, 1, 1}},
      {"P3 = P1", {0, 1, 0, 0}, {0, 0, 0, 1}, 0, 0, {}, {}},
      {"P4 = P1", {0, 1, 1, 5e-11}, {0, 0, 1, 0}, 0, 1, {0, 1, 1}, {0, 0, 1}},
      {"P3 = P2", {0, 1, 1, 0}, {0, 0, 0, 1}, 0, 1, {0, 1, 0}, {0, 0, 1}},
      {"P4 = P2", {0, 1, 1, 1}, {0, 0, 1, 0}, 0, 0, {}, {}},
      {"P4 = P3", {0, 1, 1, 1}, {0, 0, 1, 1}, 0, 1, {0, 1, 1}, {0, 0, 1}},
      // P2 = P1 wins over P4 = P3: the triangle (P1, P3, P4) is degenerate.
      {"P2 = P1 and P4 = P3", {0, 0, 1, 1}, {0, 0, 1, 1}, 0, 0, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TJGdata g;
    // The table keeps x and y apart for easier reading, while the method takes them corner by
    // corner as pairs.
    g.A_Solid4(row.x[0], row.y[0], row.x[1], row.y[1], row.x[2], row.y[2], row.x[3], row.y[3]);
    EXPECT_EQ(row.quads, g.EntSld4N);
    EXPECT_EQ(row.triangles, g.EntSld3N);
    // The total guards against a quad and its fall-back triangle both being entered in the order
    // list.
    EXPECT_EQ(row.quads + row.triangles, g.EntN);
    if (row.triangles == 1) {
      const TJwwEntSld3& t = g.EntSld3[0];
      EXPECT_EQ(kKindSolid3, g.EntNo[0].yn);
      // Exact comparison works because corners are copied, not computed. In the P4 = P1 row the
      // corner at 5e-11 is the one left out, so the triangle has whole coordinates.
      EXPECT_EQ((std::vector<double>{row.tx[0], row.ty[0], row.tx[1], row.ty[1], row.tx[2], row.ty[2]}),
                (std::vector<double>{t.x1, t.y1, t.x2, t.y2, t.x3, t.y3}));
    }
  }
}

// ---- appenders: what a record holds ------------------------------------------------

// Distinct arguments catch a swapped field; the arc and the circular solids
// take their angles and flatness in different orders.
TEST(Appenders, FillFieldsFromArgumentsAndWorkingValues) {
  // The arguments run upwards from 1 to 67, apart from the codes and inner radii at the end of the
  // solids. These have to be acceptable: 55.5 lies below the radius 56 and 62.5 below 63,
  // otherwise the rings would be dropped and the reads below would have no record.
  TJGdata g;
  SetDistinctWorkingValues(g);
  g.A_Line(1, 2, 3, 4);
  g.A_Ten(5, 6);
  g.A_Mark(7, 8, 9, 10, 11);
  g.A_Circle(12, 13, 14);
  g.A_Arc(15, 16, 17, 18, 19, 20, 21);
  g.A_Solid2(22, 23, 24, 25);
  g.A_Solid3(26, 27, 28, 29, 30, 31);
  g.A_Solid4(32, 33, 34, 35, 36, 37, 38, 39);
  g.A_SolidC(40, 41, 42, 43, 44, 45, 46, 5);
  g.A_SolidD(47, 48, 49, 50, 51, 52, 53, 100);
  g.A_SolidO(54, 55, 56, 57, 58, 59, 60, 55.5);
  g.A_SolidG(61, 62, 63, 64, 65, 66, 67, 62.5);

  using V = std::vector<double>;
  // The references are taken after the last append, because an append may move the array and leave
  // earlier references dangling.
  const TJwwEntLine& l = g.EntLine[0];
  // CrvNo is expected to be 0 for an appended line. The integer fields are cast because a braced
  // list of doubles does not accept narrowing from int.
  EXPECT_EQ((V{1, 2, 3, 4, 0}), (V{l.x1, l.y1, l.x2, l.y2, double(l.CrvNo)}));
  EXPECT_EQ((V{5, 6}), (V{g.EntPnt[0].px, g.EntPnt[0].py}));
  const TJwwEntMark& mk = g.EntMark[0];
  EXPECT_EQ((V{7, 8, 9, 10, 11}), (V{mk.px, mk.py, mk.bai, mk.ang, double(mk.cod)}));
  const TJwwEntCircle& c = g.EntCirc[0];
  EXPECT_EQ((V{12, 13, 14}), (V{c.cx, c.cy, c.cr}));
  const TJwwEntArc& a = g.EntArc[0];
  // Here the angles sa and ea come before he and ka. In the solids below he and ka come first and
  // then sa and da, so one call cannot serve as a pattern for the other.
  EXPECT_EQ((V{15, 16, 17, 18, 19, 20, 21}), (V{a.cx, a.cy, a.cr, a.sa, a.ea, a.he, a.ka}));
  const TJwwEntSld2& s2 = g.EntSld2[0];
  EXPECT_EQ((V{22, 23, 24, 25}), (V{s2.x1, s2.y1, s2.x2, s2.y2}));
  const TJwwEntSld3& s3 = g.EntSld3[0];
  EXPECT_EQ((V{26, 27, 28, 29, 30, 31}), (V{s3.x1, s3.y1, s3.x2, s3.y2, s3.x3, s3.y3}));
  const TJwwEntSld4& s4 = g.EntSld4[0];
  EXPECT_EQ((V{32, 33, 34, 35, 36, 37, 38, 39}), (V{s4.x1, s4.y1, s4.x2, s4.y2, s4.x3, s4.y3, s4.x4, s4.y4}));
  const TJwwEntSldC& sc = g.EntSldC[0];
  EXPECT_EQ((V{40, 41, 42, 43, 44, 45, 46, 5}), (V{sc.cx, sc.cy, sc.cr, sc.he, sc.ka, sc.sa, sc.da, double(sc.fl)}));
  // A_SolidD writes to EntSldE with the record type TJwwEntSldC. The type TJwwEntSldD belongs to
  // EntSldO and EntSldG, which hold an inner radius ri in place of the code fl.
  const TJwwEntSldC& se = g.EntSldE[0];
  EXPECT_EQ((V{47, 48, 49, 50, 51, 52, 53, 100}), (V{se.cx, se.cy, se.cr, se.he, se.ka, se.sa, se.da, double(se.fl)}));
  const TJwwEntSldD& so = g.EntSldO[0];
  EXPECT_EQ((V{54, 55, 56, 57, 58, 59, 60, 55.5}), (V{so.cx, so.cy, so.cr, so.he, so.ka, so.sa, so.da, so.ri}));
  const TJwwEntSldD& sg = g.EntSldG[0];
  EXPECT_EQ((V{61, 62, 63, 64, 65, 66, 67, 62.5}), (V{sg.cx, sg.cy, sg.cr, sg.he, sg.ka, sg.sa, sg.da, sg.ri}));

  // Points and marks carry the point colour; solids the line colour in att
  // and the working RGB in Color.
  TJwwEntAttr point = kWorking;
  // Only the colour changes: layer group, layer, line type, width and the other fields are the
  // working ones for points and marks too.
  point.Col = 8;
  struct Row {
    const char* what;
    TJwwEntAttr att, expected;
    int32_t color;  // -1: the record has none
  } const rows[] = {
      {"line", l.att, kWorking, -1},
      {"point", g.EntPnt[0].att, point, -1},
      {"mark", mk.att, point, -1},
      {"circle", c.att, kWorking, -1},
      {"arc", a.att, kWorking, -1},
      {"solid2", s2.att, kWorking, s2.Color},
      {"solid3", s3.att, kWorking, s3.Color},
      {"solid4", s4.att, kWorking, s4.Color},
      {"solidC", sc.att, kWorking, sc.Color},
      {"solidD", se.att, kWorking, se.Color},
      {"solidO", so.att, kWorking, so.Color},
      {"solidG", sg.att, kWorking, sg.Color},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.expected, row.att);
    if (row.color != -1) {
      // 0x123456 was set with A_SCol. It must arrive in Color while att.Col still holds the line
      // colour 5.
      EXPECT_EQ(0x123456, row.color);
    }
  }

  // File order across kinds, one entry per call.
  const int32_t kinds[] = {kKindLine,   kKindPoint,  kKindMark,   kKindCircle, kKindArc,    kKindSolid2,
                           kKindSolid3, kKindSolid4, kKindSolidC, kKindSolidE, kKindSolidO, kKindSolidG};
  // An assertion that stops the test, because the loop below reads twelve entries of the order
  // list.
  ASSERT_EQ(12, g.EntN);
  for (int32_t i = 0; i < 12; ++i) {
    EXPECT_EQ(kinds[i], g.EntNo[static_cast<size_t>(i)].yn) << i;
    // Each kind occurs once, so its index is 0 in every entry; only the kind codes tell the order
    // of the calls.
    EXPECT_EQ(0, g.EntNo[static_cast<size_t>(i)].no) << i;
  }
}

TEST(Appenders, WorkingValuesStayAfterAppending) {
  TJGdata g;
  SetDistinctWorkingValues(g);
  g.A_Line(0, 0, 1, 0);
  g.A_Line(0, 0, 2, 0);
  // The second line is the one checked: it shows that the first append neither used up nor reset
  // the working values.
  EXPECT_EQ(kWorking, g.EntLine[1].att);
  EXPECT_EQ(1, P::w_Attr(g));
  EXPECT_EQ(9, P::w_IPNo(g));
}

TEST(Appenders, NormaliseMarkArcAndTextCodes) {
  // The lambda appends one entity and returns the field as a double, so integer codes and real
  // values fit into one table. All the values used are represented exactly, which allows a plain
  // equality check.
  struct Row {
    const char* what;
    std::function<double(TJGdata&)> appendAndRead;
    double expected;
  };
  const std::vector<Row> rows = {
      {"mark code 12",
       [](TJGdata& g) {
         // Codes from -7 to 11 are kept. This row and the next test the first value beyond each
         // end, and both become -3; the two rows after them test the ends themselves.
         g.A_Mark(0, 0, 1, 0, 12);
         return double(g.EntMark[0].cod);
       },
       -3},
      {"mark code -8",
       [](TJGdata& g) {
         g.A_Mark(0, 0, 1, 0, -8);
         return double(g.EntMark[0].cod);
       },
       -3},
      {"mark code -7",
       [](TJGdata& g) {
         g.A_Mark(0, 0, 1, 0, -7);
         return double(g.EntMark[0].cod);
       },
       -7},
      {"mark code 11",
       [](TJGdata& g) {
         g.A_Mark(0, 0, 1, 0, 11);
         return double(g.EntMark[0].cod);
       },
       11},
      {"mark scale 0",
       [](TJGdata& g) {
         // A scale of zero, or one within the tolerance of zero, becomes 1. The sign alone does
         // not matter, so -2 further down is kept.
         g.A_Mark(0, 0, 0, 0, 1);
         return g.EntMark[0].bai;
       },
       1.0},
      {"mark scale -5e-11",
       [](TJGdata& g) {
         g.A_Mark(0, 0, -5e-11, 0, 1);
         return g.EntMark[0].bai;
       },
       1.0},
      {"mark scale -2",
       [](TJGdata& g) {
         g.A_Mark(0, 0, -2, 0, 1);
         return g.EntMark[0].bai;
       },
       -2},
      {"arc h 0",
       [](TJGdata& g) {
         // An arc with flatness 0 is kept with 1 in its place, whereas the solids with a zero
         // flatness are dropped. Negative values such as -0.5 pass unchanged.
         g.A_Arc(0, 0, 1, 0, 90, 0, 0);
         return g.EntArc[0].he;
       },
       1.0},
      {"arc h -0.5",
       [](TJGdata& g) {
         g.A_Arc(0, 0, 1, 0, 90, -0.5, 0);
         return g.EntArc[0].he;
       },
       -0.5},
      {"text no 10",
       [](TJGdata& g) {
         // The text number must lie between 0 and 9. A number outside does not drop the text but
         // is replaced by 0.
         g.A_Text(10, 0, 0, 1, 0, u"a");
         return double(g.EntText[0].no);
       },
       0},
      {"text no -1",
       [](TJGdata& g) {
         g.A_Text(-1, 0, 0, 1, 0, u"a");
         return double(g.EntText[0].no);
       },
       0},
      {"text no 9",
       [](TJGdata& g) {
         g.A_Text(9, 0, 0, 1, 0, u"a");
         return double(g.EntText[0].no);
       },
       9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TJGdata g;
    EXPECT_EQ(row.expected, row.appendAndRead(g));
  }
}

// A table kind takes its size and colour from its Mojisyu row, any other kind
// the working free size and colour.
TEST(Appenders, TextFillFromMojisyuOrFreeSize) {
  // The rows cover a table kind, the last table kind, the free kind 0 and a negative kind. The
  // last two share the size and colour given to A_Mjs.
  struct Row {
    const char* what;
    int32_t kind;
    double w, h, d;
    int32_t col;
  } const rows[] = {
      {"kind 3", 3, 4.5, 5.5, 0.5, 6},
      {"kind 10", 10, 7.0, 8.0, 1.0, 9},
      {"kind 0", 0, 1.25, 1.5, 0.75, 104},
      {"kind -2 (set by the reader)", -2, 1.25, 1.5, 0.75, 104},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TJGdata g;
    SetDistinctWorkingValues(g);
    // A table row holds width, height, third size and colour. The values differ from the free ones
    // set below, so it is visible which source filled the text.
    g.Mojisyu[3] = {4.5, 5.5, 0.5, 6};
    g.Mojisyu[10] = {7.0, 8.0, 1.0, 9};
    // This call stores the free size and the colour 104, unconverted in mode 0. It has to come
    // before the kind is overwritten on the next line.
    g.A_Mjs(0, 1.25, 1.5, 0.75, 104, 0);
    // The kind is set through the probe because A_Mjs would replace an out-of-range kind such as
    // -2 by the current one. The free size from the call above remains in place, and a table kind
    // must ignore it.
    P::w_Mjs(g) = row.kind;
    g.A_Text(1, 10, 20, 0.5, 0.25, u" a ");
    g.A_Dim(0, 0, 3, 4, 1, 2, 0, 1, u"");
    ASSERT_EQ(1, g.EntTextN);
    ASSERT_EQ(1, g.EntDimN);

    TJwwEntAttr textAtt = kWorking;
    // A text is the one record here whose colour depends on the kind: 6 or 9 from the table,
    // otherwise the free colour 104.
    textAtt.Col = row.col;
    const TJwwEntText& t = g.EntText[0];
    EXPECT_EQ(textAtt, t.att);
    // The second value, cc, is the 4 given to A_Mbs. The text number 1 comes from the first
    // argument of A_Text.
    EXPECT_EQ(
        (std::vector<double>{1, 4, double(row.kind), row.w, row.h, row.d, 10, 20, 0.5, 0.25}),
        (std::vector<double>{double(t.no), double(t.cc), double(t.cn), t.mw, t.mh, t.md, t.x1, t.y1, t.x2, t.y2}));
    EXPECT_EQ(u"ＭＳ 明朝", t.fo);
    EXPECT_EQ(u" a ", t.st);  // spaces kept

    const TJwwEntDim& dm = g.EntDim[0];
    // The dimension and its line keep the working line colour, even if the text inside takes a
    // colour from the table.
    EXPECT_EQ(kWorking, dm.att);
    EXPECT_EQ(kWorking, dm.lin.att);
    EXPECT_EQ(textAtt, dm.txt.att);
    EXPECT_EQ((std::vector<double>{0, 0, 0, 3, 4}),
              (std::vector<double>{double(dm.lin.CrvNo), dm.lin.x1, dm.lin.y1, dm.lin.x2, dm.lin.y2}));
    // A_Dim has no argument for the text number; the text inside is expected to carry 2. Its size
    // follows the same rule as a plain text.
    EXPECT_EQ((std::vector<double>{2, 4, double(row.kind), row.w, row.h, row.d, 1, 2, 0, 1}),
              (std::vector<double>{double(dm.txt.no), double(dm.txt.cc), double(dm.txt.cn), dm.txt.mw, dm.txt.mh,
                                   dm.txt.md, dm.txt.x1, dm.txt.y1, dm.txt.x2, dm.txt.y2}));
    EXPECT_EQ(u"ＭＳ 明朝", dm.txt.fo);
    // The empty text was replaced by the length of the line from (0,0) to (3,4), the square root
    // of 9 + 16.
    EXPECT_EQ(u"5", dm.txt.st);
  }
}

// A blank dimension text becomes the length brought to a multiple of 1e-10.
TEST(Appenders, DimTextIsTheMeasuredLength) {
  // The length 2.00000000004 lies 0.4 units of 1e-10 above 2 and falls back to 2, while
  // 6.00000000006 lies 0.6 units above 6 and rises to 6.0000000001. Blank means made up of spaces,
  // wide spaces or control characters; a text with anything else is stored with its outer spaces.
  struct Row {
    const char* what;
    double lx2, ly2;
    std::u16string m, expected;
  } const rows[] = {
      {"3-4-5, empty text", 3, 4, u"", u"5"},
      {"3-4-5, blank text", 3, 4, u" \u3000\t", u"5"},
      {"a text is kept, spaces included", 3, 4, u" 12 mm ", u" 12 mm "},
      {"rounds down to 2", 2.00000000004, 0, u"", u"2"},
      {"halves upwards", 6.00000000006, 0, u"", u"6.0000000001"},
      {"negative direction", 0, -0.25, u"", u"0.25"},
      {"the double 1e-10 is a length", 1e-10, 0, u"", u"1E-10"},
      {"large", 0, 1e20, u"", u"1E20"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TJGdata g;
    // The text direction (1, 0) must not be zero, otherwise A_Dim would drop the entity and there
    // would be no text to check.
    g.A_Dim(0, 0, row.lx2, row.ly2, 0, 0, 1, 0, row.m);
    ASSERT_EQ(1, g.EntDimN);
    EXPECT_EQ(row.expected, g.EntDim[0].txt.st);
  }
}

// A line break or NUL in a text or font name would end its record in the
// written file and start records of the caller's choosing: the store keeps
// such texts as the reader would read them back, without code units below
// U+0020.
TEST(Appenders, ControlCharactersCannotEndARecord) {
  // The lambdas go through the public methods and read back what was stored, so the cleaning is
  // tested for texts, dimension texts and font names alike.
  struct Row {
    const char* what;
    std::function<std::u16string(TJGdata&)> appendAndRead;
    std::u16string expected;
  };
  const std::vector<Row> rows = {
      {"text with CR LF",
       [](TJGdata& g) {
         // Written out as it stands, the part after the line break would form a line lg5 of its
         // own, which has the form of a layer group record. With both control characters removed
         // it stays part of the text.
         g.A_Text(0, 0, 0, 1, 0, u"題名\r\nlg5");
         return g.EntText[0].st;
       },
       u"題名lg5"},
      {"text with NUL and tab",
       [](TJGdata& g) {
         // The length 6 is passed explicitly, because the constructor without a length would stop
         // at the NUL and the test would see only the first two characters. The outer spaces are
         // kept.
         g.A_Text(0, 0, 0, 1, 0, std::u16string(u" a\0\tb ", 6));
         return g.EntText[0].st;
       },
       u" ab "},
      {"dimension text with LF",
       [](TJGdata& g) {
         // The break is removed without a space in its place, so 1 and 0 join to 10.
         g.A_Dim(0, 0, 1, 0, 0, 0, 1, 0, u"1\n0 mm");
         return g.EntDim[0].txt.st;
       },
       u"10 mm"},
      {"font with CR LF",
       [](TJGdata& g) {
         g.A_Font(u"ＭＳ\r\n明朝");
         return P::w_Font(g);
       },
       u"ＭＳ明朝"},
      {"font of a line break only is CurFont",
       [](TJGdata& g) {
         // The control characters are removed before the test for an empty name. In the other
         // order the store would end up with an empty font name.
         g.CurFont = u"ＭＳ 明朝";
         g.A_Font(u"\n");
         return P::w_Font(g);
       },
       u"ＭＳ 明朝"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TJGdata g;
    EXPECT_EQ(row.expected, row.appendAndRead(g));
  }
}

// ---- the form with an attribute block ------------------------------------------------

// The block replaces the whole att, the colour the plain form put there for
// points, marks and texts included; a solid's RGB colour stays the working one.
TEST(BlockForm, ReplacesTheWholeBlock) {
  TJGdata g;
  SetDistinctWorkingValues(g);
  g.Mojisyu[3] = {4.5, 5.5, 0.5, 6};
  // Kind 3 gives the text colour 6 in the plain form. The expected colour 103 therefore shows that
  // the block was applied after the colour of the table.
  g.A_Mjs(3, 1, 1, 0, 104, 0);
  const TJwwEntAttr at = kBlock;
  g.A_Line(at, 1, 2, 3, 4);
  g.A_Ten(at, 5, 6);
  g.A_Mark(at, 7, 8, 9, 10, 11);
  g.A_Circle(at, 12, 13, 14);
  g.A_Arc(at, 15, 16, 17, 18, 19, 20, 21);
  g.A_Text(at, 1, 0, 0, 1, 0, u"t");
  g.A_Solid2(at, 22, 23, 24, 25);
  g.A_Solid3(at, 26, 27, 28, 29, 30, 31);
  g.A_Solid4(at, 32, 33, 34, 35, 36, 37, 38, 39);
  g.A_SolidC(at, 40, 41, 42, 43, 44, 45, 46, 5);
  g.A_SolidD(at, 47, 48, 49, 50, 51, 52, 53, 100);
  g.A_SolidO(at, 54, 55, 56, 57, 58, 59, 60, 55.5);
  g.A_SolidG(at, 61, 62, 63, 64, 65, 66, 67, 62.5);
  // The twelve kinds of the earlier test plus a text. Dimensions are left to the next test,
  // because their text treats the colour differently.
  ASSERT_EQ(13, g.EntN);

  struct Row {
    const char* what;
    TJwwEntAttr att;
    int32_t color;  // -1: the record has none
  } const rows[] = {
      {"line", g.EntLine[0].att, -1},
      {"point", g.EntPnt[0].att, -1},
      {"mark", g.EntMark[0].att, -1},
      {"circle", g.EntCirc[0].att, -1},
      {"arc", g.EntArc[0].att, -1},
      {"text of table kind 3 takes at.Col", g.EntText[0].att, -1},
      {"solid2", g.EntSld2[0].att, g.EntSld2[0].Color},
      {"solid3", g.EntSld3[0].att, g.EntSld3[0].Color},
      {"solid4", g.EntSld4[0].att, g.EntSld4[0].Color},
      {"solidC", g.EntSldC[0].att, g.EntSldC[0].Color},
      {"solidD", g.EntSldE[0].att, g.EntSldE[0].Color},
      {"solidO", g.EntSldO[0].att, g.EntSldO[0].Color},
      {"solidG", g.EntSldG[0].att, g.EntSldG[0].Color},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(kBlock, row.att);
    if (row.color != -1) {
      // The block has no RGB value, so a solid called with one still depends on an earlier A_SCol.
      EXPECT_EQ(0x123456, row.color);
    }
  }
  // The geometry is the plain form's.
  EXPECT_EQ(14, g.EntCirc[0].cr);
  // The width comes from row 3 of the table and not from the 1 passed to A_Mjs, so a block changes
  // the attributes but not the choice of size.
  EXPECT_EQ(4.5, g.EntText[0].mw);
  EXPECT_EQ(62.5, g.EntSldG[0].ri);
}

// The dimension's own block, its line and its text get the block; a text of
// a table kind then takes the kind's colour back.
TEST(BlockForm, DimTextKeepsTableColour) {
  // With kind 3 the text ends with colour 6 from the table, with kind 0 it has the block's 103 and
  // not the free colour 104. This differs from A_Text, where the block's colour wins for table
  // kinds as well.
  struct Row {
    const char* what;
    int32_t kind;
    int32_t textCol;
  } const rows[] = {
      {"kind 3", 3, 6},
      {"kind 0", 0, kBlock.Col},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TJGdata g;
    SetDistinctWorkingValues(g);
    g.Mojisyu[3] = {4.5, 5.5, 0.5, 6};
    g.A_Mjs(row.kind, 1, 1, 0, 104, 0);
    g.A_Dim(kBlock, 0, 0, 3, 4, 1, 2, 0, 1, u"");
    ASSERT_EQ(1, g.EntDimN);
    TJwwEntAttr textAtt = kBlock;
    // Apart from the colour, the text must carry the block's values, so the comparison below is
    // still made on the whole block.
    textAtt.Col = row.textCol;
    EXPECT_EQ(kBlock, g.EntDim[0].att);
    EXPECT_EQ(kBlock, g.EntDim[0].lin.att);
    EXPECT_EQ(textAtt, g.EntDim[0].txt.att);
  }
}

TEST(BlockForm, Solid4GivesTheBlockToItsFallBackTriangle) {
  TJGdata g;
  SetDistinctWorkingValues(g);
  g.A_Solid4(kBlock, 0, 0, 0, 0, 1, 0, 1, 1);  // P2 = P1: triangle (P1, P3, P4)
  // These stop the test if the quad was not turned into a triangle, since the checks below read
  // EntSld3[0].
  ASSERT_EQ(0, g.EntSld4N);
  ASSERT_EQ(1, g.EntSld3N);
  EXPECT_EQ(kBlock, g.EntSld3[0].att);
  // The RGB colour follows the rule for solids on the detour through the triangle too: it is the
  // working value and not part of the block.
  EXPECT_EQ(0x123456, g.EntSld3[0].Color);
  EXPECT_EQ((std::vector<double>{0, 0, 1, 0, 1, 1}),
            (std::vector<double>{g.EntSld3[0].x1, g.EntSld3[0].y1, g.EntSld3[0].x2, g.EntSld3[0].y2, g.EntSld3[0].x3,
                                 g.EntSld3[0].y3}));
}

// A dropped entity leaves the store as it was: in particular the block does
// not land on the record appended before.
TEST(BlockForm, DroppedEntityTouchesNoEarlierRecord) {
  // The first call leaves a record with working attributes and the second is refused. The last
  // function then reads the record that a block applied to the end of the array would hit.
  struct Row {
    const char* what;
    std::function<void(TJGdata&)> first, dropped;
    std::function<TJwwEntAttr(TJGdata&)> firstAtt;
  };
  // The A_Solid4 rows look at two arrays. Opposite equal corners add nothing, and the triangle
  // before them must stay untouched; P2 = P1 together with P4 = P3 fails only inside the
  // fall-back, after a quad was stored.
  const std::vector<Row> rows = {
      {"line", [](TJGdata& g) { g.A_Line(0, 0, 1, 0); }, [](TJGdata& g) { g.A_Line(kBlock, 1, 1, 1, 1); },
       [](TJGdata& g) { return g.EntLine[0].att; }},
      {"circle", [](TJGdata& g) { g.A_Circle(0, 0, 1); }, [](TJGdata& g) { g.A_Circle(kBlock, 0, 0, 0); },
       [](TJGdata& g) { return g.EntCirc[0].att; }},
      {"text",
       [](TJGdata& g) {
         // Without this call the text would carry the colour of another source, and the common
         // comparison with kWorking, whose colour is 5, would not fit this row.
         g.A_Mjs(0, 1, 1, 0, 5, 0);  // a free-size text in the line colour
         g.A_Text(0, 0, 0, 1, 0, u"a");
       },
       [](TJGdata& g) { g.A_Text(kBlock, 0, 0, 0, 1, 0, u"  "); }, [](TJGdata& g) { return g.EntText[0].att; }},
      {"dim", [](TJGdata& g) { g.A_Dim(0, 0, 1, 0, 0, 0, 1, 0, u""); },
       [](TJGdata& g) { g.A_Dim(kBlock, 0, 0, 1, 0, 0, 0, 0, 0, u""); },
       [](TJGdata& g) { return g.EntDim[0].lin.att; }},
      {"solid4 to nothing, after a triangle", [](TJGdata& g) { g.A_Solid3(0, 0, 1, 0, 1, 1); },
       [](TJGdata& g) { g.A_Solid4(kBlock, 0, 0, 1, 0, 0, 0, 1, 1); }, [](TJGdata& g) { return g.EntSld3[0].att; }},
      {"solid4 to a degenerate triangle, after a quad", [](TJGdata& g) { g.A_Solid4(0, 0, 1, 0, 1, 1, 0, 1); },
       [](TJGdata& g) { g.A_Solid4(kBlock, 0, 0, 0, 0, 1, 1, 1, 1); }, [](TJGdata& g) { return g.EntSld4[0].att; }},
      {"solidO", [](TJGdata& g) { g.A_SolidO(0, 0, 2, 1, 0, 0, 90, 1); },
       [](TJGdata& g) { g.A_SolidO(kBlock, 0, 0, 2, 1, 0, 0, 90, 2); }, [](TJGdata& g) { return g.EntSldO[0].att; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TJGdata g;
    SetDistinctWorkingValues(g);
    row.first(g);
    row.dropped(g);
    // The refused call must not leave an entry in the order list either.
    EXPECT_EQ(1, g.EntN);
    EXPECT_EQ(kWorking, row.firstAtt(g));
  }
}

// ---- growth ----------------------------------------------------------------------------

// The block, and the text, may live in the very array that the append makes
// grow: the 1001st record moves the array, and the copies must be taken
// before that (AddressSanitizer reports the use after free otherwise).
TEST(Growth, BlockFromTheSameArrayAtTheBoundary) {
  struct Row {
    const char* what;
    std::function<void(TJGdata&, int32_t)> appendPlain;  // the i-th record, distinct block each
    std::function<void(TJGdata&)> appendFromLast;        // block (and text) from the last record
    std::function<size_t(TJGdata&)> size;
    std::function<const void*(TJGdata&)> data;
    std::function<TJwwEntAttr(TJGdata&, int32_t)> att;
    std::function<std::u16string(TJGdata&, int32_t)> text;  // empty for kinds without one
  };
  // Gives the kinds without text a value that compares equal, so the checks at the end need no
  // special case.
  auto noText = [](TJGdata&, int32_t) { return std::u16string(); };
  const std::vector<Row> rows = {
      {"line",
       [](TJGdata& g, int32_t i) {
         // The index goes into IPNo, which makes the blocks distinguishable. The end point (1, i)
         // keeps the line from having zero length, even for i = 0.
         g.A_Line(TJwwEntAttr{i, 1, 2, 3, 4, 5, 1}, 0, 0, 1, i);
       },
       [](TJGdata& g) { g.A_Line(g.EntLine[size_t(g.EntLineN - 1)].att, 0, 0, 2, 2); },
       [](TJGdata& g) { return g.EntLine.size(); }, [](TJGdata& g) -> const void* { return g.EntLine.data(); },
       [](TJGdata& g, int32_t i) { return g.EntLine[size_t(i)].att; }, noText},
      {"text",
       [](TJGdata& g, int32_t i) {
         // The last letter changes with the index, so neighbouring records have different texts
         // and a copy from the wrong one is noticed.
         g.A_Text(TJwwEntAttr{i, 1, 2, 3, 4, 5, 1}, 0, 0, 0, 1, 0,
                  u"文字列 number " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
       },
       [](TJGdata& g) {
         // The reference into the array is passed on without a copy on purpose. A local copy here
         // would outlive the move and the test would no longer check anything.
         const TJwwEntText& last = g.EntText[size_t(g.EntTextN - 1)];
         g.A_Text(last.att, 0, 0, 0, 1, 0, last.st);
       },
       [](TJGdata& g) { return g.EntText.size(); }, [](TJGdata& g) -> const void* { return g.EntText.data(); },
       [](TJGdata& g, int32_t i) { return g.EntText[size_t(i)].att; },
       [](TJGdata& g, int32_t i) { return g.EntText[size_t(i)].st; }},
      {"dim",
       [](TJGdata& g, int32_t i) {
         g.A_Dim(TJwwEntAttr{i, 1, 2, 3, 4, 5, 1}, 0, 0, 1, 0, 0, 0, 1, 0,
                 u"寸法 " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
       },
       [](TJGdata& g) {
         // The block is taken from the line inside the dimension, so both arguments point into
         // parts nested in the record that is about to move.
         const TJwwEntDim& last = g.EntDim[size_t(g.EntDimN - 1)];
         g.A_Dim(last.lin.att, 0, 0, 1, 0, 0, 0, 1, 0, last.txt.st);
       },
       [](TJGdata& g) { return g.EntDim.size(); }, [](TJGdata& g) -> const void* { return g.EntDim.data(); },
       [](TJGdata& g, int32_t i) { return g.EntDim[size_t(i)].att; },
       [](TJGdata& g, int32_t i) { return g.EntDim[size_t(i)].txt.st; }},
      {"solid4 falling back to triangles",
       [](TJGdata& g, int32_t i) {
         // The third corner is (1, i + 1), because with i alone the first triangle would have
         // equal corners 2 and 3 and be dropped.
         g.A_Solid3(TJwwEntAttr{i, 1, 2, 3, 4, 5, 1}, 0, 0, 1, 0, 1, i + 1);
       },
       [](TJGdata& g) { g.A_Solid4(g.EntSld3[size_t(g.EntSld3N - 1)].att, 0, 0, 0, 0, 1, 0, 1, 1); },
       [](TJGdata& g) { return g.EntSld3.size(); }, [](TJGdata& g) -> const void* { return g.EntSld3.data(); },
       [](TJGdata& g, int32_t i) { return g.EntSld3[size_t(i)].att; }, noText},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TJGdata g;
    // Fills the indices 0 to 998, so the last plain record carries IPNo 998. The next two appends
    // hand this block on.
    for (int32_t i = 0; i < 999; ++i) row.appendPlain(g, i);
    row.appendFromLast(g);  // the 1000th fits
    // The array size is the room in blocks of 1000 and EntN is the number of entities. They agree
    // at this point and part after the next append.
    EXPECT_EQ(1000u, row.size(g));
    EXPECT_EQ(1000, g.EntN);
    EXPECT_EQ(1000u, g.EntNo.size());
    const void* before = row.data(g);
    row.appendFromLast(g);  // the 1001st grows the array
    // If the allocation stayed in place, the old references would remain valid and the checks
    // below would pass for the wrong reason, so the test stops here.
    ASSERT_NE(before, row.data(g)) << "the array did not move: the test would prove nothing";
    EXPECT_EQ(2000u, row.size(g));
    EXPECT_EQ(1001, g.EntN);
    // The order list grows at the same count as the array of the kind, as the store holds entities
    // of one kind only.
    EXPECT_EQ(2000u, g.EntNo.size());
    EXPECT_EQ(row.att(g, 998), row.att(g, 999));
    // The 1001st took its block from the 1000th, which took it from index 998. Equality along this
    // chain means that the values were read while they were still valid.
    EXPECT_EQ(row.att(g, 998), row.att(g, 1000));
    EXPECT_EQ(row.text(g, 998), row.text(g, 1000));
  }
}

// ---- whole-store emission ------------------------------------------------------------

// Appended entities go out after the ones read, in the order of the calls,
// each with its own block: S_EntAll walks the order list, not the arrays.
TEST(WholeStore, AppendedEntitiesFollowTheReadOnesInCallOrder) {
  testutil::TempDir dir;
  // The file ends with a line and a circle, both with layer group 0, layer 0, colour 1 and line
  // type 1. The expected output starts from these attributes.
  testutil::WriteBytes(dir.FilePath("JWC_TEMP.TXT"), "hq\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\n0 0 10 0\r\nci 5 5 2\r\n");
  TJGdata g;
  ASSERT_TRUE(g.OpenTempFile(dir.File("JWC_TEMP.TXT")));
  ASSERT_EQ(2, g.EntN);

  // Layer group and line type are left as they were after reading, which is why the appended line
  // is expected without an lg or lt of its own.
  g.A_Lay(2);
  g.A_Col(3, 0);
  g.A_Attr(2);
  g.A_Line(20, 0, 30, 0);  // EntLine[1], after the circle in file order
  // Takes the attribute back before the point is added. The working layer 2 and colour 3 stay as
  // they are.
  g.A_Attr(0);
  // The block reads layer group 1, layer 5, colour 4, line type 1. The working values are not
  // changed by it, so the point after it returns to group 0 and layer 2.
  g.A_Circle(TJwwEntAttr{0, 1, 5, 4, 1, 0, 0}, 1, 1, 1);
  g.A_Circle(2, 2, 0);  // dropped
  g.A_Ten(40, 40);

  // The output is started first, then the header line is sent, then the entities; the expected
  // text begins with the hd line accordingly.
  g.S_Init();
  g.SendMem(u"hd");
  g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  // Attribute lines appear where a value differs from the entity before: the circle with its own
  // block writes lg, ly and lc but no lt, as line type 1 is still in force. The z2 belongs to the
  // line alone, and the dropped circle leaves no trace.
  EXPECT_EQ(
      u"hd\n"
      u"lg0\nly0\nlc1\nlt1\n0 0 10 0\n"  // read
      u"ci 5 5 2\n"                      // read
      u"ly2\nlc3\nz2\n20 0 30 0\n"       // appended line, working attributes
      u"lg1\nly5\nlc4\nci 1 1 1\n"       // appended circle, its own block
      u"lg0\nly2\npn1\npt 40 40\n"       // appended point, point colour
      u"ly0\n",                          // back to the drawing's current layer
      testutil::Joined(g));
}
