// Re-emission of stored entities and whole-store emission.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "src/platform/TestHooks.h"
#include "tests/probe.h"
#include "tests/testutil.h"
#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/platform/Platform.h"

namespace {

using P = TStoreProbe;

using testutil::JoinedUtf8;
using testutil::OmittedCounts;

// Checks the text records a store writes when its entities are sent out again, one at a time
// through the probe's Put calls or all together through S_EntAll and S_EntAllp. Helpers append
// entities straight to the store's arrays and order list; S_Init then empties the attribute cache,
// and the joined records are compared with literal text. That cache is the state to watch: an
// attribute record appears only where its value changes, so expected texts depend on what was
// written before. The later tests add Escape polling, counts of omitted entities, polyline
// grouping against a slow reference, and a full read and save of files.
TJwwEntAttr Att(int32_t lgrp, int32_t lay, int32_t col, int32_t ltp, int32_t wid, int32_t attr = 0) {
  return TJwwEntAttr{0, lgrp, lay, col, ltp, wid, attr};
}

// Appends one record of a kind as the reader does: order entry first, then the slot.
template <class T>
T& Add(TJGdata& g, std::vector<T>& a, int32_t& n, int32_t kind) {
  // The order entry must hold the zero-based index of the new slot, and n is that index only until
  // GrowByBlock counts it up. With the two calls swapped, the first line would be listed as number
  // 1 instead of 0.
  P::AddEntNo(g, kind, n);
  return GrowByBlock(a, n);
}
TJwwEntLine& AddLine(TJGdata& g, TJwwEntAttr a, int32_t crv, double x1, double y1, double x2, double y2) {
  // The reference points into a vector, so it holds only until the next line is added and the
  // vector may move its elements.
  TJwwEntLine& e = Add(g, g.EntLine, g.EntLineN, kKindLine);
  e = TJwwEntLine{a, crv, x1, y1, x2, y2};
  return e;
}
void AddCircle(TJGdata& g, TJwwEntAttr a, double r) {
  // The centre is fixed at 0, 0, so the radius alone decides whether the circle is written or
  // dropped as degenerate.
  Add(g, g.EntCirc, g.EntCircN, kKindCircle) = TJwwEntCircle{a, 0, 0, r};
}
// Here no picks the command (0 gives "ch", 1 "cv", 2 "cs"), and cn the text kind, where 0 means a
// free size taken from the text itself.
TJwwEntText MakeText(TJwwEntAttr a, int32_t no, int32_t cc, int32_t cn, std::u16string fo, std::u16string st) {
  TJwwEntText t{};
  t.att = a;
  t.no = no;
  t.cc = cc;
  t.cn = cn;
  // The fixed size comes back in free-size records as "cn0 2.5 3 0.5" followed by the colour, and
  // the fixed position and direction below as "10 20 5 0".
  t.mw = 2.5;
  t.mh = 3;
  t.md = 0.5;
  t.x1 = 10;
  t.y1 = 20;
  t.x2 = 5;
  t.y2 = 0;
  t.fo = std::move(fo);
  t.st = std::move(st);
  return t;
}

// Injects the Escape key: down from the k-th poll on (1-based; 0 = never), counting polls.
class TEscape {
 public:
  explicit TEscape(int downFrom) {
    // The probe is process-wide and holds a pointer to this object, so only one TEscape may live
    // at a time and it must not outlive its scope.
    platform::SetEscapeKeyProbe([this, downFrom] {
      // Counted before the comparison, so the first poll is number 1: TEscape(3) answers up, up,
      // then down from there on.
      ++polls;
      return downFrom > 0 && polls >= downFrom;
    });
  }
  // Clearing the probe keeps later polls from calling a lambda whose object is gone.
  ~TEscape() { platform::SetEscapeKeyProbe({}); }
  // A copy would leave the lambda counting in the first object, and the copy's destructor would
  // remove the probe too early.
  TEscape(const TEscape&) = delete;
  TEscape& operator=(const TEscape&) = delete;
  int polls = 0;
};

// A row's expected text is the whole output of its calls, so a surplus record fails as surely as a
// missing one.
struct TRow {
  const char* name;
  std::string expected;
  std::function<void(TJGdata&)> run;
};

// Each row runs on a fresh store with one entity of every kind that the row
// addresses by index 0, the cache reset and widths enabled.
void RunRows(const std::vector<TRow>& rows, const std::function<void(TJGdata&)>& fill) {
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A new store for each row keeps cached attributes from leaking into the next one. Calls
    // inside one row do share the cache, and several rows rely on that.
    TJGdata g;
    // Without this flag no "lw" records are written, as the whole-store tests show.
    g.WidF = true;
    fill(g);
    g.S_Init();
    row.run(g);
    EXPECT_EQ(row.expected, JoinedUtf8(g));
  }
}

// Each kind gets index 0 in its own array, which is what the rows pass to the Put calls. The order
// of the calls is also the order in which S_EntAll sends the entities.
void FillOneOfEach(TJGdata& g) {
  AddLine(g, Att(2, 3, 5, 2, 4, 1), 0, 0, 0, 10, 0);
  // The last attribute value is a set of bits, and the record carries the bit's position: 1 gives
  // "z1", 2 "z2", 4 "z3" and 16 "z5".
  Add(g, g.EntCirc, g.EntCircN, kKindCircle) = TJwwEntCircle{Att(1, 1, 6, 3, 1, 16), 1, 2, 3};
  // Layers, colour, line type and width equal the circle's, so in a whole emission the arc writes
  // only its "ci" record.
  Add(g, g.EntArc, g.EntArcN, kKindArc) = TJwwEntArc{Att(1, 1, 6, 3, 1), 1, 2, 3, 0, 90, 0.5, 45};
  Add(g, g.EntText, g.EntTextN, kKindText) = MakeText(Att(4, 5, 3, 9, 9, 2), 1, 2, 3, u"ＭＳ 明朝", u"寸法 A");
  Add(g, g.EntPnt, g.EntPntN, kKindPoint) = TJwwEntPnt{Att(0, 0, 7, 9, 2), 1, 2};
  // The stored scale is 0, which goes out as 1: "pt 1 2 1 30 3".
  Add(g, g.EntMark, g.EntMarkN, kKindMark) = TJwwEntMark{Att(0, 0, 7, 9, 2), 1, 2, 0, 30, 3};
  TJwwEntDim d{};
  // A dimension carries three attribute sets: layers and bits come from this one, colour, line
  // type and width from the line, and the text colour from the text.
  d.att = Att(6, 7, 1, 1, 0, 4);
  // The length is 50 (the root of 900 + 1600). As the text below is empty, this length is written
  // in its place.
  d.lin = TJwwEntLine{Att(0, 0, 2, 3, 5), 0, 0, 0, 30, 40};
  d.txt = MakeText(Att(0, 0, 8, 1, 0), 2, 4, 0, u"<ＭＳ ゴシック>", u"");
  Add(g, g.EntDim, g.EntDimN, kKindDim) = d;
  Add(g, g.EntBlk, g.EntBlkN, kKindBlock) = TJwwEntBlk{Att(0, 0, 1, 1, 0), 1, 2, u"blk"};
  // Stored colour 10 means the RGB value after the attributes counts, giving "lc10 255". The
  // four-point solid below has colour 4, so its 255 is ignored and "lc4" goes out.
  Add(g, g.EntSld2, g.EntSld2N, kKindSolid2) = TJwwEntSld2{Att(0, 0, 10, 1, 3), 255, 0, 0, 5, 5};
  Add(g, g.EntSld3, g.EntSld3N, kKindSolid3) = TJwwEntSld3{Att(0, 0, 10, 1, 3), 255, 0, 0, 5, 0, 5, 5};
  Add(g, g.EntSld4, g.EntSld4N, kKindSolid4) = TJwwEntSld4{Att(0, 0, 4, 1, 3), 255, 0, 0, 5, 0, 5, 5, 0, 5};
  Add(g, g.EntSldC, g.EntSldCN, kKindSolidC) = TJwwEntSldC{Att(0, 0, 10, 1, 3), 65280, 0, 0, 3, 1, 0, 0, 360, 5};
  // Both circular solids use the same struct, and the kind decides which final codes are valid: 5
  // suits "sc" and 100 suits "se", but not the other way round.
  Add(g, g.EntSldE, g.EntSldEN, kKindSolidE) = TJwwEntSldC{Att(0, 0, 10, 1, 3), 65280, 0, 0, 3, 1, 0, 0, 360, 100};
  Add(g, g.EntSldO, g.EntSldON, kKindSolidO) = TJwwEntSldD{Att(0, 0, 10, 1, 3), 1, 0, 0, 3, 1, 0, 0, 360, 1};
  Add(g, g.EntSldG, g.EntSldGN, kKindSolidG) = TJwwEntSldD{Att(0, 0, 10, 1, 3), 1, 0, 0, 3, 1, 0, 0, 360, 1};
}

// ---- one entity ---------------------------------------------------------------------

TEST(PutEntity, OverrideRoles) {
  // After the entity index come layer group, layer, colour, line type and width. What counts as
  // "keep the stored value" differs: anything outside 0..15 for the two layer values, only -1 for
  // the others. So -2 goes out as line type -2, while as a width it is clamped to 0.
  RunRows(
      {
          {"all kept", "lg2\nly3\nlc5\nlt2\nlw4\nz1\n0 0 10 0\n",
           [](TJGdata& g) { P::PutLine(g, 0, -1, -1, -1, -1, -1); }},
          {"layers outside 0..15 keep, 0 and 15 are written",
           "lg2\nly3\nlc5\nlt2\nlw4\nz1\n0 0 10 0\nlg0\nlyF\nz1\n0 0 10 0\n",
           [](TJGdata& g) {
             // 16 and -2 lie outside the range, so the stored group 2 and layer 3 are written.
             P::PutLine(g, 0, 16, -2, -1, -1, -1);
             // Layer 15 is written as the hex digit F. Colour, line type and width are unchanged
             // since the first call, so the cache suppresses them.
             P::PutLine(g, 0, 0, 15, -1, -1, -1);
           }},
          {"colour, line type, width: only -1 keeps", "lg2\nly3\nlc0\nlt-2\nlw0\nz1\n0 0 10 0\n",
           [](TJGdata& g) { P::PutLine(g, 0, -1, -1, 0, -2, -2); }},
          {"twice in a row: only the attribute bits and the line again",
           "lg2\nly3\nlc5\nlt2\nlw4\nz1\n0 0 10 0\nz1\n0 0 10 0\n",
           [](TJGdata& g) {
             P::PutLine(g, 0, -1, -1, -1, -1, -1);
             // The "z1" record comes again because attribute bits apply to the next entity only
             // and are not held in the cache.
             P::PutLine(g, 0, -1, -1, -1, -1, -1);
           }},
      },
      FillOneOfEach);
}

// The override lists differ by kind. PutText takes layers, colour and cc, and the out-of-range cc
// 9 becomes 0. PutDim takes layers, colour, line type and width, then text colour and cc: 1, 99,
// 9, 1, 0, 6, 1 gives lg1, the stored ly7, lc9, lt1, lw0, a free size in colour 6, and cc1. Solids
// take an RGB value after the colour, used only when the colour override is 10.
TEST(PutEntity, CommandSequencePerKind) {
  RunRows(
      {
          {"circle", "lg1\nly1\nlc6\nlt3\nlw1\nz5\nci 1 2 3\n",
           [](TJGdata& g) { P::PutCircle(g, 0, -1, -1, -1, -1, -1); }},
          {"arc", "lg1\nly1\nlc6\nlt3\nlw1\nci 1 2 3 0 90 0.5 45\n",
           [](TJGdata& g) { P::PutArc(g, 0, -1, -1, -1, -1, -1); }},
          {"text: kind, cc, font; no colour, line type or width",
           "lg4\nly5\ncn3\ncc2\ncn\"$ＭＳ 明朝\nz2\ncv 10 20 5 0 \"寸法 A\n",
           [](TJGdata& g) { P::PutText(g, 0, -1, -1, -1, -1); }},
          {"text recoloured: free size in that colour; cc override",
           "lg4\nly5\ncn0 2.5 3 0.5 5\ncc0\ncn\"$ＭＳ 明朝\nz2\ncv 10 20 5 0 \"寸法 A\n",
           [](TJGdata& g) { P::PutText(g, 0, -1, -1, 5, 9); }},
          {"point: point colour, width, no line type", "lg0\nly0\npn7\nlw2\npt 1 2\n",
           [](TJGdata& g) { P::PutTen(g, 0, -1, -1, -1, -1); }},
          {"mark with colour override: pn, never lc", "lg0\nly0\npn4\nlw2\npt 1 2 1 30 3\n",
           [](TJGdata& g) { P::PutMark(g, 0, -1, -1, 4, -1); }},
          {"dimension: layers and bits of its own, line attributes of the line, text settings of the text",
           "lg6\nly7\nlc2\nlt3\nlw5\ncn0 2.5 3 0.5 8\ncc4\ncn\"$<ＭＳ ゴシック>\nz3\nmsg\n0 0 30 40\ncs 10 20 5 0 "
           "\"50\n",
           [](TJGdata& g) { P::PutDim(g, 0, -1, -1, -1, -1, -1, -1, -1); }},
          {"dimension with overrides",
           "lg1\nly7\nlc9\nlt1\nlw0\ncn0 2.5 3 0.5 6\ncc1\ncn\"$<ＭＳ ゴシック>\nz3\nmsg\n0 0 30 40\ncs 10 20 5 0 "
           "\"50\n",
           [](TJGdata& g) { P::PutDim(g, 0, 1, 99, 9, 1, 0, 6, 1); }},
          {"two-point solid: stored colour 10 is its RGB colour, with width", "lg0\nly0\nlc10 255\nlw3\nsl 0 0 5 5\n",
           [](TJGdata& g) { P::PutSolid2(g, 0, -1, -1, -1, 0, -1); }},
          {"three-point solid: no width", "lg0\nly0\nlc10 255\nsl 0 0 5 0 5 5\n",
           [](TJGdata& g) { P::PutSolid3(g, 0, -1, -1, -1, 0); }},
          {"four-point solid: a plain stored colour", "lg0\nly0\nlc4\nsl 0 0 5 0 5 5 0 5\n",
           [](TJGdata& g) { P::PutSolid4(g, 0, -1, -1, -1, 0); }},
          {"sc: no width", "lg0\nly0\nlc10 65280\nsc 0 0 3 1 0 0 360 5\n",
           [](TJGdata& g) { P::PutSolidC(g, 0, -1, -1, -1, 0); }},
          {"se: the one circular solid with width", "lg0\nly0\nlc10 65280\nlw3\nse 0 0 3 1 0 0 360 100\n",
           [](TJGdata& g) { P::PutSolidD(g, 0, -1, -1, -1, 0, -1); }},
          {"so, sg", "lg0\nly0\nlc10 1\nso 0 0 3 1 0 0 360 1\nsg 0 0 3 1 0 0 360 1\n",
           [](TJGdata& g) {
             P::PutSolidO(g, 0, -1, -1, -1, 0);
             // Same layers and same RGB colour as the "so" before it, so only the "sg" record is
             // added.
             P::PutSolidG(g, 0, -1, -1, -1, 0);
           }},
          {"solid colour override 10: the RGB override, whatever is stored",
           "lg0\nly0\nlc10 65535\nsl 0 0 5 0 5 5 0 5\n", [](TJGdata& g) { P::PutSolid4(g, 0, -1, -1, 10, 65535); }},
          {"solid colour override 4: a plain colour", "lg0\nly0\nlc4\nsl 0 0 5 0 5 5\n",
           [](TJGdata& g) { P::PutSolid3(g, 0, -1, -1, 4, 65535); }},
      },
      FillOneOfEach);
}

// Bits written for an entity that its command then drops would reach the next
// entity in the host; they are taken back. Cached attributes stay: they are
// state, and the cache knows they were written.
TEST(PutEntity, DroppedEntityTakesItsAttributeBitsBack) {
  TJGdata g;
  AddCircle(g, Att(0, 0, 1, 1, 0, 2 | 4), 0.0);  // radius 0: dropped
  AddCircle(g, Att(0, 0, 1, 1, 0, 0), 5.0);
  g.S_Init();
  P::PutCircle(g, 0, -1, -1, -1, -1, -1);
  P::PutCircle(g, 1, -1, -1, -1, -1, -1);
  // No "z" record stands before the second circle, and the attributes both circles share appear
  // once.
  EXPECT_EQ("lg0\nly0\nlc1\nlt1\nci 0 0 5\n", JoinedUtf8(g));
}

// A text kind outside 0..10 was read with the free size; it goes out as one,
// so the text keeps its size and colour instead of taking the current kind's.
TEST(PutEntity, TextKindOutsideTheTableGoesOutAsFreeSize) {
  TJGdata g;
  // A current kind other than 0 makes a wrong fallback visible, as it would then show as "cn3".
  g.CurMjs = 3;
  Add(g, g.EntText, g.EntTextN, kKindText) = MakeText(Att(0, 0, 6, 1, 0), 0, 0, 73, u"F", u"A");
  g.S_Init();
  P::PutText(g, 0, -1, -1, -1, -1);
  EXPECT_EQ("lg0\nly0\ncn0 2.5 3 0.5 6\ncc0\ncn\"$F\nch 10 20 5 0 \"A\n", JoinedUtf8(g));
}

// PutLineP gets the line's index, then an order position p, and looks at entry p + 1 to learn
// whether the polyline goes on. The crv argument carries the number of the open polyline between
// calls, 0 for none, and the result tells whether it is still open.
TEST(PutEntity, PolylineAwareLine) {
  auto fill = [](TJGdata& g) {
    AddLine(g, Att(0, 0, 1, 1, 0), 3, 0, 0, 1, 0);     // position 0: a one-member polyline 3
    AddLine(g, Att(0, 0, 1, 1, 0, 2), 4, 1, 0, 1, 1);  // 1: polyline 4
    AddLine(g, Att(0, 0, 2, 1, 0), 4, 1, 1, 0, 1);     // 2: polyline 4
    AddLine(g, Att(0, 0, 1, 1, 0), 0, 5, 5, 6, 6);     // 3: a plain line
  };
  RunRows(
      {
          {"a one-member polyline is bracketed and closed", "lg0\nly0\nlc1\nlt1\nlw0\npl\n0 0 1 0\n#\n",
           [](TJGdata& g) {
             int32_t crv = 0;
             // Entry 1 belongs to polyline 4, not 3, so "#" follows at once and crv returns to 0.
             EXPECT_FALSE(P::PutLineP(g, 0, 0, crv, -1, -1, -1, -1, -1));
             EXPECT_EQ(0, crv);
           }},
          {"the next entry a member: the bracket stays open; a member of the open polyline opens none",
           "lg0\nly0\nlc1\nlt1\nlw0\npl\nz2\n1 0 1 1\nlc2\n1 1 0 1\n#\n",
           [](TJGdata& g) {
             int32_t crv = 0;
             // Entry 2 is also in polyline 4, so no "#" is written and crv keeps 4 for the next
             // call.
             EXPECT_TRUE(P::PutLineP(g, 1, 1, crv, -1, -1, -1, -1, -1));
             EXPECT_EQ(4, crv);
             // crv comes in as 4, so no second "pl" is written. Entry 3 is a plain line, which
             // closes the bracket. The colour change to 2 is allowed inside it.
             EXPECT_FALSE(P::PutLineP(g, 2, 2, crv, -1, -1, -1, -1, -1));
             EXPECT_EQ(0, crv);
           }},
          {"look-ahead past the end or before the start closes",
           "lg0\nly0\nlc1\nlt1\nlw0\npl\n0 0 1 0\n#\npl\n0 0 1 0\n#\n",
           [](TJGdata& g) {
             int32_t crv = 0;
             // With four entries this is position 5, so the look-ahead asks for entry 6, which
             // does not exist. That counts as no further member.
             EXPECT_FALSE(P::PutLineP(g, 0, g.EntN + 1, crv, -1, -1, -1, -1, -1));
             EXPECT_FALSE(P::PutLineP(g, 0, -5, crv, -1, -1, -1, -1, -1));
           }},
          {"a plain line with no polyline open is written as PutLine writes it", "lg0\nly0\nlc1\nlt1\nlw0\n5 5 6 6\n",
           [](TJGdata& g) {
             int32_t crv = 0;
             EXPECT_FALSE(P::PutLineP(g, 3, 2, crv, -1, -1, -1, -1, -1));
           }},
      },
      fill);
}

// ---- the whole store -----------------------------------------------------------------

TEST(EntAll, EmptyStoreBlocksAndUnknownKinds) {
  // Replaces the real key state, so a key held on the test machine cannot stop the emission.
  TEscape esc(0);
  TJGdata g;
  g.Zusun = true;
  g.CurLGrp = 1;
  g.CurLay = 2;
  g.S_Init();
  // With no entities, only "bz" for Zusun and the closing records for the current layers remain.
  // Both layer records appear because S_Init emptied the cache.
  g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ("bz\nlg1\nly2\n", JoinedUtf8(g));

  TJGdata h;
  Add(h, h.EntBlk, h.EntBlkN, kKindBlock) = TJwwEntBlk{Att(0, 0, 1, 1, 0), 1, 2, u"blk"};
  // Order entries of kinds 0 and 99 have no entity behind them. The emission must pass over them
  // and still reach the circle.
  P::AddEntNo(h, 0, 0);
  P::AddEntNo(h, 99, 0);
  AddCircle(h, Att(0, 0, 1, 1, 0), 1);
  h.S_Init();
  h.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  // There are no closing layer records here, as the circle already left group 0 and layer 0 in
  // force.
  EXPECT_EQ("lg0\nly0\nlc1\nlt1\nci 0 0 1\n", JoinedUtf8(h));
}

TEST(EntAll, EveryKindInFileOrderWithStoredAttributes) {
  TEscape esc(0);
  TJGdata g;
  FillOneOfEach(g);
  // The last solid leaves group 0 in force, so the closing records must switch to 3. A new group
  // makes the layer go out again, hence "ly0" although layer 0 was written last.
  g.CurLGrp = 3;
  g.S_Init();
  g.SendMem(u"hd");
  g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ(
      "hd\n"
      "lg2\nly3\nlc5\nlt2\nz1\n0 0 10 0\n"  // no widths: the host sent none (WidF false)
      "lg1\nly1\nlc6\nlt3\nz5\nci 1 2 3\n"
      "ci 1 2 3 0 90 0.5 45\n"
      "lg4\nly5\ncn3\ncc2\ncn\"$ＭＳ 明朝\nz2\ncv 10 20 5 0 \"寸法 A\n"
      "lg0\nly0\npn7\npt 1 2\n"
      "pt 1 2 1 30 3\n"
      "lg6\nly7\nlc2\ncn0 2.5 3 0.5 8\ncc4\ncn\"$<ＭＳ ゴシック>\nz3\nmsg\n0 0 30 40\ncs 10 20 5 0 \"50\n"
      "lg0\nly0\nlc10 255\nsl 0 0 5 5\n"  // the block insertion before it is left out
      "sl 0 0 5 0 5 5\n"
      "lc4\nsl 0 0 5 0 5 5 0 5\n"
      "lc10 65280\nsc 0 0 3 1 0 0 360 5\n"
      "se 0 0 3 1 0 0 360 100\n"
      "lc10 1\nso 0 0 3 1 0 0 360 1\n"
      "sg 0 0 3 1 0 0 360 1\n"
      "lg3\nly0\n",
      JoinedUtf8(g));
}

TEST(EntAll, EscapeStopsAndEmptiesTheBuffer) {
  auto fill = [](TJGdata& g) {
    g.Zusun = true;
    g.CurLGrp = 1;
    g.CurLay = 2;
    // Entities 0 to 149 are in group 1 and the rest in group 3, so the group in force depends on
    // where the emission stops.
    for (int i = 0; i < 250; ++i) AddCircle(g, Att(i < 150 ? 1 : 3, 2, 1, 1, 0), 1);
  };
  {
    SCOPED_TRACE("held down at the start: nothing but the two layer records");
    TEscape esc(1);
    TJGdata g;
    fill(g);
    g.S_Init();
    g.SendMem(u"hd");
    g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    // The emptied buffer loses "hd" and "bz" too. No layer had been written yet, so both closing
    // records are needed.
    EXPECT_EQ("lg1\nly2\n", JoinedUtf8(g));
    EXPECT_EQ(1, esc.polls);
  }
  {
    SCOPED_TRACE("down at position 100: the last values written decide the final records");
    // The first poll is at position 0 and the second at position 100, still among the circles of
    // group 1.
    TEscape esc(2);
    TJGdata g;
    fill(g);
    g.S_Init();
    g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_EQ("", JoinedUtf8(g));  // layer group 1 and layer 2 were written last
    EXPECT_EQ(2, esc.polls);
  }
  {
    SCOPED_TRACE("never down: one poll per 100 entities");
    TEscape esc(0);
    TJGdata g;
    fill(g);
    g.S_Init();
    g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    // The polls fall at positions 0, 100 and 200.
    EXPECT_EQ(3, esc.polls);
    EXPECT_EQ(1 + 4 + 250 + 2 + 2, g.t_MemN);  // bz, lg ly lc lt, the circles, lg3 ly2, lg1 ly2
  }
}

// The host deletes what an "hd" answer leaves out of its selection: the
// answer stays as it is, and the store tells what was left out and why,
// after the emission and, counted without writing, before it.
TEST(EntAll, TheAnswerCountsWhatItLeavesOut) {
  TEscape esc(0);
  TJGdata g;
  ASSERT_TRUE(g.ReadTempBytes("hq\r\nBL 10 20 \"door\r\n1 1 1 1\r\nci 5 5 0\r\nch 1 2 3 0 \"\r\n"
                              "ch 1 2 0 0 \"v\r\nsl 0 0 0 0\r\nhp1 50 50\r\n")
                  .complete());
  // The reader stores all six, even those that cannot be written. Degenerate are the line of equal
  // ends, the circle of radius 0, the text without direction and the solid in one point; the empty
  // text and the block insertion make up the rest.
  ASSERT_EQ(6, g.EntN);
  const std::string expected = OmittedCounts(TJwwOmitted{.degenerate = 4, .blankTexts = 1, .blockInsertions = 1});
  EXPECT_EQ(expected, OmittedCounts(g.OmittedByEmission()));
  EXPECT_EQ(0, g.t_MemN);  // counting wrote nothing
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "after reading" : "again after S_Init: only the emission counts");
    g.StopJwwGaibu();
    g.S_Init();
    g.SendMem(u"hd");
    g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    // Attribute records of the dropped entities stay, as they are state, but no geometry or text
    // follows them.
    EXPECT_EQ("hd\nlg0\nly0\nlc1\nlt1\ncn1\ncc0\ncn\"$<ＭＳ ゴシック>\n", JoinedUtf8(g));
    // The same counts in the second round show that they start afresh and do not add up over two
    // emissions.
    EXPECT_EQ(expected, OmittedCounts(g.Omitted()));
    EXPECT_EQ(6, g.Omitted().Entities());
    EXPECT_EQ(u"4 degenerate entities, 1 blank text, 1 block insertion", g.Omitted().Message());
  }
}

// Counting without writing asks each record as its re-emitter hands it to
// the commands: one entity of every kind that is written and one of every
// kind that is left out, for each reason, give the same counts as both
// emissions, and no number that is not finite reaches the answer.
TEST(EntAll, CountingWithoutWritingAgreesWithBothEmissions) {
  TEscape esc(0);
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  auto fill = [](TJGdata& g, bool withLeftOut) {
    FillOneOfEach(g);
    // Without the extra entities, the block insertion is the only one left out.
    if (!withLeftOut) return;
    const TJwwEntAttr a = Att(0, 0, 1, 1, 0, 1);
    AddLine(g, a, 0, 1, 1, 1, 1);
    // As a member of polyline 3 it goes through the second pass of S_EntAllp, so omissions there
    // are counted too.
    AddLine(g, a, 3, kInf, 0, 1, 1);  // a polyline member
    AddCircle(g, a, 0);
    Add(g, g.EntArc, g.EntArcN, kKindArc) = TJwwEntArc{a, 1, 2, 3, 0, kNan, 0.5, 45};
    // A lone ideographic space counts as blank, like an empty text.
    Add(g, g.EntText, g.EntTextN, kKindText) = MakeText(a, 1, 2, 3, u"F", u"\u3000");
    TJwwEntText freeSize = MakeText(a, 0, 0, 0, u"F", u"ok");
    freeSize.mh = kNan;  // written, but not its free size
    Add(g, g.EntText, g.EntTextN, kKindText) = freeSize;
    Add(g, g.EntPnt, g.EntPntN, kKindPoint) = TJwwEntPnt{a, -kInf, 2};
    Add(g, g.EntMark, g.EntMarkN, kKindMark) = TJwwEntMark{a, 1, 2, kNan, 30, 3};
    TJwwEntDim d{};
    d.att = a;
    d.lin = TJwwEntLine{a, 0, 0, 0, 0, 0};
    d.txt = MakeText(a, 2, 4, 0, u"F", u"");
    Add(g, g.EntDim, g.EntDimN, kKindDim) = d;
    Add(g, g.EntSld2, g.EntSld2N, kKindSolid2) = TJwwEntSld2{a, 0, 0, 0, 0, 0};
    Add(g, g.EntSld3, g.EntSld3N, kKindSolid3) = TJwwEntSld3{a, 0, 0, 0, 5, 0, 5, kNan};
    // Corners 1 and 3 coincide although they are not neighbours, which is enough to make the solid
    // degenerate.
    Add(g, g.EntSld4, g.EntSld4N, kKindSolid4) = TJwwEntSld4{a, 0, 0, 0, 5, 0, 0, 0, 0, 5};
    Add(g, g.EntSldC, g.EntSldCN, kKindSolidC) = TJwwEntSldC{a, 0, 0, 0, 3, 1, 0, 0, 360, 101};  // no "sc" code
    Add(g, g.EntSldE, g.EntSldEN, kKindSolidE) = TJwwEntSldC{a, 0, 0, 0, 3, 1, 0, 0, 360, 5};    // an "sc" code
    // The inner radius 4 exceeds the outer radius 3. The "sg" below is degenerate for another
    // reason, its flatness of 0.
    Add(g, g.EntSldO, g.EntSldON, kKindSolidO) = TJwwEntSldD{a, 0, 0, 0, 3, 1, 0, 0, 360, 4};
    Add(g, g.EntSldG, g.EntSldGN, kKindSolidG) = TJwwEntSldD{a, 0, 0, 0, 3, 0, 0, 0, 360, 1};
  };
  // Not finite are the second line, the arc, the point, the mark and the triangle. Degenerate are
  // the first line, the circle, the dimension, the two-point and four-point solids and both rings.
  // The free-size text is counted under attributes only, because it is still written.
  const std::string expected = OmittedCounts(TJwwOmitted{.nonFinite = 5,
                                                         .degenerate = 7,
                                                         .blankTexts = 1,
                                                         .invalidCodes = 2,
                                                         .blockInsertions = 1,
                                                         .nonFiniteAttributes = 1});
  TJGdata g;
  fill(g, true);
  EXPECT_EQ(expected, OmittedCounts(g.OmittedByEmission()));

  using TEmit = void (TJGdata::*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
  for (const TEmit emit : {&TJGdata::S_EntAll, &TJGdata::S_EntAllp}) {
    SCOPED_TRACE(emit == &TJGdata::S_EntAll ? "S_EntAll" : "S_EntAllp");
    TJGdata all;
    fill(all, true);
    all.S_Init();
    (all.*emit)(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_EQ(expected, OmittedCounts(all.Omitted()));
    TJGdata written;
    fill(written, false);
    written.S_Init();
    (written.*emit)(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_EQ(1, written.Omitted().Total());  // its block insertion
    const std::string out = JoinedUtf8(all);
    EXPECT_EQ(std::string::npos, out.find("INF"));
    EXPECT_EQ(std::string::npos, out.find("NAN"));
  }
}

// A store with three polylines (curve numbers 2, 5 and -1 stand for gaps and
// negative numbers), their members apart in the file.
void FillPolylines(TJGdata& g) {
  AddLine(g, Att(0, 0, 1, 1, 0), 2, 0, 0, 1, 0);  // polyline 2, first member
  AddCircle(g, Att(0, 0, 1, 1, 0), 1);
  AddLine(g, Att(0, 0, 1, 1, 0), 5, 9, 9, 8, 8);     // polyline 5
  AddLine(g, Att(0, 0, 3, 1, 0), -1, 4, 4, 5, 5);    // negative: a plain line
  AddLine(g, Att(0, 0, 1, 1, 0, 1), 2, 1, 0, 1, 1);  // polyline 2, second member
  AddLine(g, Att(0, 0, 1, 1, 0), 0, 7, 7, 6, 6);     // plain
}

TEST(EntAll, PolylinesInBothEmissions) {
  {
    SCOPED_TRACE("S_EntAll: members at their own places, no brackets");
    TEscape esc(0);
    TJGdata g;
    FillPolylines(g);
    g.S_Init();
    g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_EQ("lg0\nly0\nlc1\nlt1\n0 0 1 0\nci 0 0 1\n9 9 8 8\nlc3\n4 4 5 5\nlc1\nz1\n1 0 1 1\n7 7 6 6\n",
              JoinedUtf8(g));
  }
  {
    SCOPED_TRACE("S_EntAllp: the rest first, then polyline 2 and 5, bracketed, one poll per curve number in use");
    TEscape esc(0);
    TJGdata g;
    FillPolylines(g);
    g.S_Init();
    g.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_EQ(
        "lg0\nly0\nlc1\nlt1\nci 0 0 1\nlc3\n4 4 5 5\nlc1\n7 7 6 6\n"
        "pl\n0 0 1 0\nz1\n1 0 1 1\n#\n"
        "pl\n9 9 8 8\n#\n",
        JoinedUtf8(g));
    // One poll at position 0 of the first pass, then one each for curves 2 and 5. The unused
    // numbers 1, 3 and 4 cost none.
    EXPECT_EQ(1 + 2, esc.polls);
  }
  {
    SCOPED_TRACE("S_EntAllp: Escape in the second pass");
    TEscape esc(3);  // position 0, curve 2, then curve 5
    TJGdata g;
    FillPolylines(g);
    // Differs from layer 0 used by the lines, so a closing record shows after Escape has emptied
    // the buffer. The group needs none, as 0 is already in force.
    g.CurLay = 4;
    g.S_Init();
    g.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_EQ("ly4\n", JoinedUtf8(g));
  }
}

// The second pass as first stated: for every curve number rescan the whole
// order list, and for every member scan forward for the next one.
void EntAllpReference(TJGdata& g, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  int32_t highest = 0;
  for (int32_t i = 0; i < g.EntN; ++i) {
    const TJwwEntNo& en = g.EntNo[static_cast<size_t>(i)];
    if (en.yn == kKindLine) {
      const int32_t c = g.EntLine[static_cast<size_t>(en.no)].CrvNo;
      if (c > 0) {
        highest = std::max(highest, c);
      } else {
        int32_t crv = 0;
        P::PutLineP(g, en.no, i, crv, a1, a2, a3, a4, a5);
      }
    } else {
      // Takes every entry that is not a line for a circle, so this reference fits only stores
      // built from those two kinds.
      P::PutCircle(g, en.no, a1, a2, a3, a4, a5);
    }
  }
  auto isMember = [&](int32_t i, int32_t c) {
    const TJwwEntNo& en = g.EntNo[static_cast<size_t>(i)];
    return en.yn == kKindLine && g.EntLine[static_cast<size_t>(en.no)].CrvNo == c;
  };
  for (int32_t c = 1; c <= highest; ++c) {
    // Must outlive the inner loop, since it tells PutLineP that the bracket is already open, and
    // must start at 0 for each curve.
    int32_t crv = 0;
    for (int32_t i = 0; i < g.EntN; ++i) {
      if (!isMember(i, c)) continue;
      // Past the end of the list, so PutLineP finds no next member and closes the polyline. It
      // stays so when the scan below finds none.
      int32_t p = g.EntN + 1;
      for (int32_t j = i + 1; j < g.EntN; ++j) {
        if (isMember(j, c)) {
          // PutLineP looks at the entry after p, so p must be one before the next member.
          p = j - 1;
          break;
        }
      }
      P::PutLineP(g, g.EntNo[static_cast<size_t>(i)].no, p, crv, a1, a2, a3, a4, a5);
    }
  }
  // Restores the current layers at the end, as the emission under test does.
  g.S_LGrp(g.CurLGrp);
  g.S_Lay(g.CurLay);
}

TEST(EntAll, PolylineGroupingMatchesTheRescanningForm) {
  TEscape esc(0);
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    TJGdata a;
    a.WidF = true;
    const int n = 1 + static_cast<int>(rng() % 300);
    const int32_t crvRange = 1 + static_cast<int32_t>(rng() % 40);
    for (int k = 0; k < n; ++k) {
      const TJwwEntAttr at =
          Att(static_cast<int32_t>(rng() % 3), static_cast<int32_t>(rng() % 3), static_cast<int32_t>(rng() % 4), 1,
              static_cast<int32_t>(rng() % 2), static_cast<int32_t>(rng() % 32));
      if (rng() % 5 == 0) {
        AddCircle(a, at, 1);
      } else {
        // Gives -1 up to crvRange: with a range of 5 the remainder is 0..6 and the curve number
        // -1..5. Both -1 and 0 make plain lines.
        const int32_t crv = static_cast<int32_t>(rng() % static_cast<uint32_t>(crvRange + 2)) - 1;
        AddLine(a, at, crv, k, 0, k, rng() % 7 == 0 ? 0 : 1);  // some degenerate members too
      }
    }
    if (round % 2 == 1) a.EntLine[0].CrvNo = 5000;  // far beyond the list: the table-free ordering
    // Copied before either emission, so both start from the same entities and the same state.
    TJGdata b = a;
    a.S_Init();
    // Layer 1 is forced while the groups stay as stored, so the override is checked in both
    // passes. The reference below must get the same values.
    a.S_EntAllp(-1, 1, -1, -1, -1, -1, -1, 0);
    b.S_Init();
    EntAllpReference(b, -1, 1, -1, -1, -1);
    ASSERT_EQ(JoinedUtf8(b), JoinedUtf8(a));
  }
}

// ---- the tool's whole path: read, reset the cache, "hd", every entity, save ------------

// The expected files were worked out by hand from the records read; the
// ANSI ones are in code page 932.
TEST(RoundTrip, ReadEmitSaveMatchesTheExpectedFileByteForByte) {
  TEscape esc(0);
  struct TCase {
    const char* input;
    const char* expected;
    bool ansiOut;  // the result is in the ANSI code page
  };
  std::string probe;
  // A working conversion is not enough: the bytes must be those of code page 932, or the ANSI
  // files cannot match.
  const bool cp932 = platform::Utf16ToAnsi(u"ゴ", probe) && probe == "\x83\x53";
  for (const TCase& c : {TCase{"roundtrip_cp932.txt", "roundtrip_cp932.expected", true},
                         TCase{"roundtrip_utf8.txt", "roundtrip_utf8.expected", false},
                         TCase{"roundtrip_utf16le.txt", "roundtrip_utf16le.expected", true}}) {
    SCOPED_TRACE(c.input);
    if (c.ansiOut && !cp932) continue;  // only where the ANSI code page is 932
    testutil::TempDir dir;
    // The result is saved over the input, so the test works on a copy and leaves the fixture
    // untouched.
    std::filesystem::copy_file(testutil::DataDir() / c.input, dir.FilePath("JWC_TEMP.TXT"));
    const std::u16string fn = dir.File("JWC_TEMP.TXT");
    TJGdata g;
    g.OpenTempFile(fn);
    // Reading comes first and the cache reset second, so the answer states its attributes in full.
    // "hd" must be sent before the entities to stand at the head of the file.
    g.S_Init();
    g.SendMem(u"hd");
    g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    ASSERT_TRUE(g.SaveTempFile(fn));
    EXPECT_EQ(testutil::FixtureBytes(c.expected), testutil::ReadBytes(dir.FilePath("JWC_TEMP.TXT")));
  }
  // The skip comes after the loop, so the UTF-8 case has been compared by then and a failure in it
  // is still reported.
  if (!cp932) GTEST_SKIP() << "the ANSI code page here is not 932: only the UTF-8 file was compared";
}

}  // namespace
