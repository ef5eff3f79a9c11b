// The exchange-file writer: output buffer, save, attribute cache, entity records.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "tests/probe.h"
#include "tests/testutil.h"
#include "tsurane/common/MyFunc.h"
#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/platform/Platform.h"

namespace {

using P = TStoreProbe;
namespace fs = std::filesystem;

using testutil::JoinedUtf8;
using testutil::OmittedCounts;
using testutil::Utf8;

// One case of a table: run drives a store and expected is the whole text the store must then hold,
// with each buffer line ended by "\n". An empty expected therefore means that no command in the
// row wrote anything.
struct TRow {
  const char* name;
  std::string expected;
  std::function<void(TJGdata&)> run;
};

// Each row runs on a fresh store made ready for writing.
void RunRows(const std::vector<TRow>& rows) {
  // The rows are independent of each other, and the first mismatch does not stop the rest:
  // EXPECT_EQ goes on to the next row, and SCOPED_TRACE puts the row's name into the failure.
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A new store for each row is needed because S_Init leaves the buffer, the current values and
    // the collected segments alone; a reused store would carry the previous row's output into this
    // one.
    TJGdata g;
    // S_Init arms every attribute flag, so the first attribute command of a row writes its record
    // even when the value equals the default. Many expected texts below begin with a record for
    // that reason alone.
    g.S_Init();
    row.run(g);
    EXPECT_EQ(row.expected, JoinedUtf8(g));
  }
}

// ---- output buffer ----------------------------------------------------------------

TEST(OutputBuffer, GrowsInBlocksOfThousandLines) {
  TJGdata g;
  for (int i = 0; i < 1000; ++i) g.SendMem(u"x");
  EXPECT_EQ(1000, g.t_MemN);
  EXPECT_EQ(1000u, g.t_Mem.size());
  g.SendMem(u"y");
  EXPECT_EQ(1001, g.t_MemN);
  EXPECT_EQ(2000u, g.t_Mem.size());
  EXPECT_EQ(u"y", g.t_Mem[1000]);
  // StopJwwGaibu gives back the room as well as the lines. The store can be used again straight
  // away, without S_Init: the two comments that follow open a new block of 1000.
  g.StopJwwGaibu();
  EXPECT_EQ(0, g.t_MemN);
  EXPECT_EQ(0u, g.t_Mem.size());
  g.S_Comment(u"");
  g.S_Comment(u"memo 1");
  EXPECT_EQ("h#\nh#memo 1\n", JoinedUtf8(g));
  EXPECT_EQ(1000u, g.t_Mem.size());
}

// A line of the buffer given back to it: growing the pool must not leave
// the text being copied behind (it once read freed memory).
TEST(OutputBuffer, ALineAssignedFromTheBufferItself) {
  TJGdata g;
  // Three lines of 202, 203 and 204 characters, so that a line copied from the wrong place or cut
  // short cannot equal the first one by chance.
  for (int i = 0; i < 3; ++i) g.SendMem(u"文字" + std::u16string(static_cast<size_t>(200 + i), u'字'));
  const std::u16string first = g.t_Mem[0];
  for (size_t round = 0; round < 50; ++round) {
    g.t_Mem[round % 3] = g.t_Mem.WideAt(0);  // each round grows the pool
    g.t_Mem[2] = g.t_Mem[0];
  }
  EXPECT_EQ(first, g.t_Mem[0].str());
  EXPECT_EQ(first, g.t_Mem[1].str());
  EXPECT_EQ(first, g.t_Mem[2].str());
}

TEST(OutputBuffer, InitResetsOnlyTheWritersAttributeState) {
  TJGdata g;
  // Every flag is cleared and every value below is set to something other than its default, so
  // that a member S_Init forgot to reset shows up in the checks after it.
  P::w_FlgLGrp(g) = P::w_FlgLay(g) = P::w_FlgCol(g) = P::w_FlgLtp(g) = P::w_FlgWid(g) = false;
  P::w_FlgMjs(g) = P::w_FlgMbs(g) = P::w_FlgFont(g) = P::w_FlgPCol(g) = P::w_FlgSCol(g) = false;
  P::w_LGrp(g) = 3;
  P::w_Lay(g) = 4;
  P::w_Col(g) = 5;
  P::w_Ltp(g) = 6;
  P::w_Wid(g) = 7;
  P::w_Mjs(g) = 0;
  P::w_MjsW(g) = P::w_MjsH(g) = P::w_MjsD(g) = 9.5;
  P::w_MjsC(g) = 8;
  P::w_Mbs(g) = 2;
  P::w_Font(g) = u"ＭＳ 明朝";
  P::w_PtCol(g) = 9;
  P::w_SlCol(g) = 255;
  P::w_IPNo(g) = 12;
  P::w_Attr(g) = 3;
  P::w_CrvNo(g) = 4;
  P::w_CrvFl(g) = P::w_DimFl(g) = true;
  g.CurFont = std::u16string(1, u'x');  // (a literal here trips a false -Wrestrict in GCC 12)
  g.CurCol = 5;
  g.SendMem(u"hd");
  // One segment is put in the collector so that the last check can tell a list that was kept from
  // one that was emptied.
  g.S_PLineSet(0, 0, 1, 1);

  g.S_Init();
  // These ten flags force the next record of their kind. Were one left false, a command whose
  // value equals the default would write nothing after S_Init, and the file would rely on whatever
  // attribute was in force before.
  for (bool f : {P::w_FlgLGrp(g), P::w_FlgLay(g), P::w_FlgCol(g), P::w_FlgLtp(g), P::w_FlgWid(g), P::w_FlgMjs(g),
                 P::w_FlgMbs(g), P::w_FlgFont(g), P::w_FlgPCol(g), P::w_FlgSCol(g)})
    EXPECT_TRUE(f);
  EXPECT_EQ(0, P::w_LGrp(g));
  EXPECT_EQ(0, P::w_Lay(g));
  EXPECT_EQ(1, P::w_Col(g));
  EXPECT_EQ(1, P::w_Ltp(g));
  EXPECT_EQ(0, P::w_Wid(g));
  EXPECT_EQ(1, P::w_Mjs(g));
  EXPECT_EQ(2.0, P::w_MjsW(g));
  EXPECT_EQ(2.0, P::w_MjsH(g));
  EXPECT_EQ(0.0, P::w_MjsD(g));
  EXPECT_EQ(1, P::w_MjsC(g));
  EXPECT_EQ(0, P::w_Mbs(g));
  // The default font name carries its angle brackets as part of the text. S_Font with this same
  // string is thus an unchanged value, written after S_Init only because the flag is armed.
  EXPECT_EQ(u"<ＭＳ ゴシック>", P::w_Font(g));
  EXPECT_EQ(1, P::w_PtCol(g));
  EXPECT_EQ(0, P::w_SlCol(g));
  // Not the entity-building state, the current values, the buffer or the segments.
  EXPECT_EQ(12, P::w_IPNo(g));
  EXPECT_EQ(3, P::w_Attr(g));
  EXPECT_EQ(4, P::w_CrvNo(g));
  EXPECT_TRUE(P::w_CrvFl(g));
  EXPECT_TRUE(P::w_DimFl(g));
  EXPECT_EQ(u"x", g.CurFont);
  EXPECT_EQ(5, g.CurCol);
  EXPECT_EQ("hd\n", JoinedUtf8(g));
  EXPECT_EQ(1, g.t_PLineN);
}

// ---- attribute commands --------------------------------------------------------------

TEST(AttributeCommands, LayersColoursLineTypes) {
  RunRows({
      {"lg after init writes although unchanged, then not again", "lg0\n",
       [](TJGdata& g) {
         // The group is already 0 after S_Init, so the first call writes because of the flag and
         // the second, now unarmed and unchanged, writes nothing.
         g.S_LGrp(0);
         g.S_LGrp(0);
       }},
      {"lg in upper-case hex; a negative group as 32 bits", "lgA\nlgFF\nlg80000000\n",
       [](TJGdata& g) {
         // The number is written as unsigned hexadecimal: 10 gives A, 255 gives FF, and the
         // smallest int32 gives its 32-bit pattern 80000000 with no minus sign.
         g.S_LGrp(10);
         g.S_LGrp(255);
         g.S_LGrp(std::numeric_limits<int32_t>::min());
       }},
      {"lg re-arms the layer, an unchanged lg does not", "ly3\nlg2\nly3\n",
       [](TJGdata& g) {
         // Changing the group to 2 makes the unchanged layer 3 be written again. The second
         // S_LGrp(2) writes nothing and so must not re-arm the layer, which is why the last
         // S_Lay(3) is silent.
         g.S_Lay(3);
         g.S_Lay(3);
         g.S_LGrp(2);
         g.S_Lay(3);
         g.S_LGrp(2);
         g.S_Lay(3);
       }},
      {"lc once for a repeated colour; mode 1 maps", "lc3\nlc103\nlc7\nlc-2\nlc-2147483648\n",
       [](TJGdata& g) {
         // Mode 0 writes the number as given, negative ones included. Mode 1 converts it first: 12
         // becomes 103, and 0 stands for the current colour, here 7.
         g.CurCol = 7;
         g.S_Col(3, 0);
         g.S_Col(3, 0);
         g.S_Col(12, 1);
         g.S_Col(0, 1);
         g.S_Col(-2, 0);
         g.S_Col(std::numeric_limits<int32_t>::min(), 0);
       }},
      {"lt; mode 1 maps", "lt5\nlt11\nlt31\nlt2\n",
       [](TJGdata& g) {
         // Mode 1 has its own mapping for line types: 10 becomes 11, 19 becomes 31, and 0 takes
         // the current type, here 2. The repeated S_Ltp(5, 0) is stopped by the cache.
         g.CurLtp = 2;
         g.S_Ltp(5, 0);
         g.S_Ltp(5, 0);
         g.S_Ltp(10, 1);
         g.S_Ltp(19, 1);
         g.S_Ltp(0, 1);
       }},
      {"pn; mode 1 maps", "pn3\npn107\n",
       [](TJGdata& g) {
         g.S_PCol(3, 0);
         g.S_PCol(3, 0);
         g.S_PCol(16, 1);
       }},
      {"cc outside 0..8 is 0", "cc0\ncc8\ncc0\n",
       [](TJGdata& g) {
         // The range check comes before the comparison with the cache. 9 becomes 0 and is written
         // because S_Init armed the flag; -1 becomes 0 too, now unchanged, and writes nothing.
         g.S_Mbs(9);
         g.S_Mbs(-1);
         g.S_Mbs(8);
         g.S_Mbs(8);
         g.S_Mbs(0);
       }},
      {"font: empty and <> mean the current font; written once", "cn\"$ＭＳ 明朝\ncn\"$<ＭＳ ゴシック>\n",
       [](TJGdata& g) {
         // The name is resolved before it is compared, so the empty string, "<>" and the
         // spelled-out current font count as one font and give a single record between them.
         g.CurFont = u"ＭＳ 明朝";
         g.S_Font(u"");
         g.S_Font(u"<>");
         g.S_Font(u"ＭＳ 明朝");
         g.S_Font(u"<ＭＳ ゴシック>");
         g.S_Font(u"<ＭＳ ゴシック>");
       }},
      {"font right after init writes even the default", "cn\"$<ＭＳ ゴシック>\n",
       [](TJGdata& g) { g.S_Font(u"<ＭＳ ゴシック>"); }},
      {"hn is written on every call", "hn 0 0.5 1189 -841\nhn 0 0.5 1189 -841\n",
       [](TJGdata& g) {
         // The fields come out as X1, Y1, X2, Y2; AreaX1 is not set here and appears as 0. There
         // is no cache behind this record, so the second call repeats it.
         g.AreaY1 = 0.5;
         g.AreaX2 = 1189;
         g.AreaY2 = -841;
         g.S_Area();
         g.S_Area();
       }},
  });
}

TEST(AttributeCommands, WidthOnlyWhenTheHostSentOne) {
  RunRows({
      {"WidF false: never written, the cache untouched", "lw0\n",
       [](TJGdata& g) {
         // While WidF is false S_Wid returns without touching the flag or the cached width. That
         // is why the S_Wid(0) after WidF is set still writes lw0, although 0 is also the default.
         g.S_Wid(5);
         g.S_Wid(0);
         g.WidF = true;
         g.S_Wid(0);  // still forced: the calls above changed nothing
       }},
      {"out of range is 0, -1 is the current width", "lw0\nlw7\nlw0\nlw30000\n",
       [](TJGdata& g) {
         // 30001 becomes 0, and -1 fetches the current width 7. Only -1 has that meaning: -2 is
         // simply out of range and gives 0. 30000 is the largest width accepted, and its repeat is
         // not written.
         g.WidF = true;
         g.CurWid = 7;
         g.S_Wid(30001);
         g.S_Wid(-1);
         g.S_Wid(-2);
         g.S_Wid(30000);
         g.S_Wid(30000);
       }},
      {"a current width out of range is 0 as well", "lw0\n",
       [](TJGdata& g) {
         // The current width goes through the same range check as an argument, so -1 with a
         // current width of 40000 ends as 0.
         g.WidF = true;
         g.CurWid = 40000;
         g.S_Wid(-1);
       }},
  });
}

TEST(AttributeCommands, TextKindAndFreeSize) {
  RunRows({
      {"the same kind twice writes once; sizes of a kind are ignored", "cn5\n",
       [](TJGdata& g) {
         // For a numbered kind only the kind is compared with the cache. The different sizes in
         // the second call neither cause a record nor appear in one.
         g.S_Mjs(5, 1, 1, 1, 1, 0);
         g.S_Mjs(5, 9, 9, 9, 9, 0);
       }},
      {"free size: a changed height writes a new record", "cn0 2.5 2.5 0.5 3\ncn0 2.5 3 0.5 3\n",
       [](TJGdata& g) {
         // For kind 0 the sizes and the colour are part of the comparison: the same four values
         // are silent, while a height going from 2.5 to 3 writes the whole record again.
         g.S_Mjs(0, 2.5, 2.5, 0.5, 3, 0);
         g.S_Mjs(0, 2.5, 2.5, 0.5, 3, 0);
         g.S_Mjs(0, 2.5, 3, 0.5, 3, 0);
       }},
      {"free size right after init writes the defaults", "cn0 2 2 0 1\n",
       [](TJGdata& g) { g.S_Mjs(0, 2, 2, 0, 1, 0); }},
      {"mode 1 maps the colour", "cn0 2 2 0 103\n", [](TJGdata& g) { g.S_Mjs(0, 2, 2, 0, 12, 1); }},
      {"out of range kind with current kind 0: the current free size, once", "cn0 4 4 1 6\n",
       [](TJGdata& g) {
         // 11 and -1 both fall back to the drawing's current kind. As that is 0, the current size
         // 4 4 1 6 replaces the arguments. The last call passes those same values itself and finds
         // them in the cache, so one record covers all three calls.
         g.CurMjs = 0;
         g.CurMjsW = 4;
         g.CurMjsH = 4;
         g.CurMjsD = 1;
         g.CurMjsC = 6;
         g.S_Mjs(11, 9, 9, 9, 9, 0);
         g.S_Mjs(-1, 8, 8, 8, 8, 0);
         g.S_Mjs(0, 4, 4, 1, 6, 0);
       }},
      {"out of range kind: the current kind", "cn3\n",
       [](TJGdata& g) {
         g.CurMjs = 3;
         g.S_Mjs(-1, 0, 0, 0, 0, 0);
         g.S_Mjs(3, 0, 0, 0, 0, 0);
       }},
      {"a kind record keeps the last free size", "cn0 2.5 2.5 0.5 3\ncn4\ncn0 2.5 2.5 0.5 3\n",
       [](TJGdata& g) {
         g.S_Mjs(0, 2.5, 2.5, 0.5, 3, 0);
         g.S_Mjs(4, 0, 0, 0, 0, 0);
         g.S_Mjs(0, 2.5, 2.5, 0.5, 3, 0);  // kind changed, so written, same size
       }},
      {"kind 0 is a free size, not an out-of-range kind", "cn0 1E-5 2 0.333333333333333 2\n",
       [](TJGdata& g) {
         // The current kind is set to 7 so that treating 0 as out of range would show as cn7. The
         // numbers also show the format: 0.00001 is written 1E-5, and a third is written with 15
         // digits.
         g.CurMjs = 7;
         g.S_Mjs(0, 0.00001, 2, 1.0 / 3, 2, 0);
       }},
  });
}

TEST(AttributeCommands, ColourTenAndPlainColour) {
  RunRows({
      {"RGB out of range is 0; the top value is kept", "lc10 0\nlc10 16777215\nlc10 0\n",
       [](TJGdata& g) {
         // 16777215 is the largest value of three 8-bit components. One more, like any negative
         // value, becomes 0 rather than wrapping round.
         g.S_SCol(-5);
         g.S_SCol(16777215);
         g.S_SCol(16777216);
       }},
      {"the same RGB twice writes once", "lc10 255\n",
       [](TJGdata& g) {
         g.S_SCol(255);
         g.S_SCol(255);
       }},
      {"after a plain colour the RGB colour is written again", "lc10 255\nlc3\nlc10 255\n",
       [](TJGdata& g) {
         // S_SCol and S_Col share the cached colour number, and an RGB record sets it to 10. After
         // S_Col(3) that number is 3, so S_SCol(255) has to write again although the RGB value
         // itself has not changed.
         g.S_SCol(255);
         g.S_Col(3, 0);
         g.S_SCol(255);
       }},
      {"after an RGB colour the plain colour is written again", "lc3\nlc10 255\nlc3\n",
       [](TJGdata& g) {
         g.S_Col(3, 0);
         g.S_SCol(255);
         g.S_Col(3, 0);
       }},
      {"plain colour 10 after an RGB colour is not written", "lc10 255\n",
       [](TJGdata& g) {
         // The RGB record has already made the cached colour 10, so asking for plain colour 10 is
         // no change.
         g.S_SCol(255);
         g.S_Col(10, 0);
       }},
      {"a plain lc10 leaves the RGB value last written in force", "lc10\nlc10 7\n",
       [](TJGdata& g) {
         // The plain record carries no RGB value and leaves the cached one at 0, as S_Init set it.
         // With the colour now 10, S_SCol(0) matches the cache and is silent, while 7 differs and
         // is written.
         g.S_Col(10, 0);
         g.S_SCol(0);
         g.S_SCol(7);
       }},
      {"components outside 0..255 are 0", "lc10 0\nlc10 65536\nlc10 197121\nlc10 255\n",
       [](TJGdata& g) {
         // The first component is the low byte: (1, 2, 3) gives 1 + 2 * 256 + 3 * 65536 = 197121.
         // Each component is checked on its own, so (255, -1, 256) keeps its 255 and loses the
         // other two.
         g.S_SColRGB(300, 0, 0);
         g.S_SColRGB(0, 0, 1);
         g.S_SColRGB(1, 2, 3);
         g.S_SColRGB(255, -1, 256);
         g.S_SCol(255);  // same value through the other form
       }},
  });
}

TEST(AttributeCommands, AttributeBitsInAllThreeForms) {
  RunRows({
      {"24: z5 suppresses z4", "z5\n", [](TJGdata& g) { g.S_Attr(24); }},
      {"8: z4", "z4\n", [](TJGdata& g) { g.S_Attr(8); }},
      {"0: nothing", "", [](TJGdata& g) { g.S_Attr(0); }},
      {"31 and bits above 16 ignored", "z1\nz2\nz3\nz5\nz1\n",
       [](TJGdata& g) {
         // 31 has all five bits set, and its 16 suppresses z4 as in the first row. 33 is 32 + 1;
         // the 32 has no record and only z1 is left.
         g.S_Attr(31);
         g.S_Attr(33);
       }},
      {"no cache: written every time", "z2\nz2\n",
       [](TJGdata& g) {
         g.S_Attr(2);
         g.S_Attr(2);
       }},
      {"five Booleans", "z1\nz3\nz4\nz2\nz5\n",
       [](TJGdata& g) {
         // The arguments stand for z1 to z5 in order, and z5 suppresses z4 here as it does in the
         // bit form: the second call sets both and writes z2 and z5 only.
         g.S_Attr(true, false, true, true, false);
         g.S_Attr(false, true, false, true, true);
       }},
      {"five integers, any non-zero counts", "z2\nz4\nz1\nz5\n",
       [](TJGdata& g) {
         // The integer form tests for non-zero, so -1 and -3 count as set. The 7 for z4 gives way
         // to the -3 for z5.
         g.S_Attr(0, 2, 0, 5, 0);
         g.S_Attr(-1, 0, 0, 7, -3);
       }},
  });
}

// ---- entity commands -----------------------------------------------------------------

TEST(EntityCommands, PointsLinesCirclesArcs) {
  RunRows({
      {"line: ends within the tolerance coincide", "", [](TJGdata& g) { g.S_Line(0, 0, 5e-11, 5e-11); }},
      {"line: one difference at the tolerance is enough", "0 0 2E-10 0\n",
       [](TJGdata& g) { g.S_Line(0, 0, 2e-10, 0); }},
      {"line: the double nearest 1e-10 lies above the tolerance", "0 0 1E-10 0\n",
       [](TJGdata& g) { g.S_Line(0, 0, 1e-10, 0); }},
      {"line: no keyword, FToStr numbers", "-1.5 0.333333333333333 1E15 123456789012346\n",
       [](TJGdata& g) { g.S_Line(-1.5, 1.0 / 3, 1e15, 123456789012345.6); }},
      {"point: always", "pt 0 0\n", [](TJGdata& g) { g.S_Ten(0, 0); }},
      {"mark: code out of range is -3, zero scale is 1",
       "pt 1 2 1 45 -3\npt 1 2 2 0 -7\npt 1 2 -2 0 11\npt 0 0 1 0 -3\n",
       [](TJGdata& g) {
         // Codes -7 and 11 are the ends of the accepted range; 12 and -8, just past them, become
         // -3. A scale within the tolerance of zero, such as 5e-11, becomes 1, but the negative
         // scale -2 is kept.
         g.S_Mark(1, 2, 0, 45, 12);
         g.S_Mark(1, 2, 2, 0, -7);
         g.S_Mark(1, 2, -2, 0, 11);
         g.S_Mark(0, 0, 5e-11, 0, -8);
       }},
      {"circle: zero, tiny and negative radii dropped", "ci 10 20 5\nci 0 0 1E-10\n",
       [](TJGdata& g) {
         // A negative radius is dropped and not made positive. 1e-10 passes because its nearest
         // double is just above the tolerance, as in the line row above.
         g.S_Circle(0, 0, 0);
         g.S_Circle(0, 0, 5e-11);
         g.S_Circle(0, 0, -1);
         g.S_Circle(10, 20, 5);
         g.S_Circle(0, 0, 1e-10);
       }},
      {"arc: zero flatness or radius dropped", "ci 0 0 5 0 90 1 0\nci 1 2 3 10 20 -0.5 30\n",
       [](TJGdata& g) {
         // Flatness is judged by its size without the sign: -1e-11 counts as zero and drops the
         // arc, while -0.5 is valid and is written with its sign.
         g.S_Arc(0, 0, 5, 0, 90, 0, 0);
         g.S_Arc(0, 0, 5, 0, 90, -1e-11, 0);
         g.S_Arc(0, 0, 0, 0, 90, 1, 0);
         g.S_Arc(0, 0, 5, 0, 90, 1, 0);
         g.S_Arc(1, 2, 3, 10, 20, -0.5, 30);
       }},
  });
}

TEST(EntityCommands, TextsAndDimensions) {
  // A blank dimension text is replaced by the length of the line. For (0, 0) to (3, 4) that is 5;
  // for (0, 0) to (0.1, 0.2) the root of 0.05 is cut to ten decimals, 0.2236067977.
  RunRows({
      {"text keyword by kind; anything else is ch",
       "ch 0 0 10 0 \"a\ncv 0 0 10 0 \"a\nc2 0 0 10 0 \"a\nch 0 0 10 0 \"a\nch 0 0 10 0 \"a\n",
       [](TJGdata& g) {
         g.S_Text(0, 0, 0, 10, 0, u"a");
         g.S_Text(1, 0, 0, 10, 0, u"a");
         g.S_Text(9, 0, 0, 10, 0, u"a");
         g.S_Text(10, 0, 0, 10, 0, u"a");
         g.S_Text(-1, 0, 0, 10, 0, u"a");
       }},
      {"text kept as it stands", "cs 1.5 -2 0 3 \" A \ncr 0 0 1 1 \"\ta\"b\n",
       [](TJGdata& g) {
         // The quote mark only opens the text, which then runs to the end of the line. Spaces,
         // tabs and further quotes inside it are therefore written without trimming or escaping.
         g.S_Text(2, 1.5, -2, 0, 3, u" A ");
         g.S_Text(3, 0, 0, 1, 1, u"\ta\"b");
       }},
      {"blank texts and zero direction dropped", "",
       [](TJGdata& g) {
         // Blank takes in the ideographic space U+3000, tabs and line breaks as well as the plain
         // space. In the last two calls the text is fine, but both parts of the direction lie
         // within the tolerance of zero.
         g.S_Text(0, 0, 0, 10, 0, u"");
         g.S_Text(0, 0, 0, 10, 0, u"\u3000\u3000");
         g.S_Text(0, 0, 0, 10, 0, u" \t\r\n");
         g.S_Text(0, 0, 0, 0, 0, u"a");
         g.S_Text(0, 0, 0, 1e-11, -5e-11, u"a");
       }},
      {"dimension: three records, text as given", "msg\n0 0 100 0\ncs 50 2 1 0 \"100mm\n",
       [](TJGdata& g) { g.S_Dim(0, 0, 100, 0, 50, 2, 1, 0, u"100mm"); }},
      {"dimension: blank text is the length", "msg\n0 0 3 4\ncs 1 1 10 0 \"5\n",
       [](TJGdata& g) { g.S_Dim(0, 0, 3, 4, 1, 1, 10, 0, u" \u3000"); }},
      {"dimension: length rounded to 1e-10", "msg\n0 0 0.1 0.2\ncs 0 0 1 0 \"0.2236067977\n",
       [](TJGdata& g) { g.S_Dim(0, 0, 0.1, 0.2, 0, 0, 1, 0, u""); }},
      {"dimension: degenerate line or zero text direction dropped", "",
       [](TJGdata& g) {
         // A dimension is written whole or not at all: when its line or its text direction is
         // degenerate, not even the msg record goes out.
         g.S_Dim(1, 1, 1, 1 + 5e-11, 0, 0, 1, 0, u"a");
         g.S_Dim(0, 0, 1, 0, 0, 0, 0, 1e-11, u"a");
       }},
  });
}

TEST(EntityCommands, Solids) {
  // When two neighbouring corners of a four-point solid coincide, one is left out and the other
  // three make a triangle: P1 = P2 at (0, 0) with (5, 5) and (0, 5) gives sl 0 0 5 5 0 5. When
  // opposite corners coincide, P1 = P3 or P2 = P4, nothing is written. The triangle is checked
  // again, so a third coinciding corner drops it too.
  RunRows({
      {"two and three points", "sl 0 0 5 5\nsl 0 0 5 0 5 5\n",
       [](TJGdata& g) {
         g.S_Solid2(0, 0, 5e-11, 0);
         g.S_Solid2(0, 0, 5, 5);
         g.S_Solid3(0, 0, 5, 0, 5e-11, 0);  // P3 on P1
         g.S_Solid3(0, 0, 5, 0, 5, 0);      // P3 on P2
         g.S_Solid3(0, 0, 0, 0, 5, 5);      // P2 on P1
         g.S_Solid3(0, 0, 5, 0, 5, 5);
       }},
      {"four points: P1 = P2", "sl 0 0 5 5 0 5\n", [](TJGdata& g) { g.S_Solid4(0, 0, 0, 0, 5, 5, 0, 5); }},
      {"four points: P1 = P3", "", [](TJGdata& g) { g.S_Solid4(0, 0, 5, 0, 0, 0, 0, 5); }},
      {"four points: P1 = P4", "sl 0 0 5 0 5 5\n", [](TJGdata& g) { g.S_Solid4(0, 0, 5, 0, 5, 5, 0, 0); }},
      {"four points: P2 = P3", "sl 0 0 5 0 0 5\n", [](TJGdata& g) { g.S_Solid4(0, 0, 5, 0, 5, 0, 0, 5); }},
      {"four points: P2 = P4", "", [](TJGdata& g) { g.S_Solid4(0, 0, 5, 0, 5, 5, 5, 0); }},
      {"four points: P3 = P4", "sl 0 0 5 0 5 5\n", [](TJGdata& g) { g.S_Solid4(0, 0, 5, 0, 5, 5, 5, 5); }},
      {"four points: P1 = P2 = P3 reduces to nothing", "", [](TJGdata& g) { g.S_Solid4(0, 0, 0, 0, 0, 0, 0, 5); }},
      {"four points: distinct", "sl 0 0 5 0 5 5 0 5\n", [](TJGdata& g) { g.S_Solid4(0, 0, 5, 0, 5, 5, 0, 5); }},
      {"sc: codes 0, 5, 100, -1; h before the angles",
       "sc 1 2 3 0.5 10 0 360 0\nsc 1 2 3 0.5 10 0 360 5\nsc 1 2 3 0.5 10 0 360 100\nsc 1 2 3 0.5 10 0 360 -1\n",
       [](TJGdata& g) {
         // Of the six codes only 0, 5, 100 and -1 give a record; 1 and 6 are left out. The two
         // calls after the loop have a valid code but a zero radius and a zero flatness.
         for (int32_t cod : {0, 5, 100, -1, 1, 6}) g.S_SolidC(1, 2, 3, 0.5, 10, 0, 360, cod);
         g.S_SolidC(1, 2, 0, 0.5, 10, 0, 360, 0);
         g.S_SolidC(1, 2, 3, 0, 10, 0, 360, 0);
       }},
      {"se: codes 0 and 100 only", "se 1 2 3 1 0 0 90 0\nse 1 2 3 1 0 0 90 100\n",
       [](TJGdata& g) {
         for (int32_t cod : {0, 5, 100, -1}) g.S_SolidD(1, 2, 3, 1, 0, 0, 90, cod);
         g.S_SolidD(1, 2, -3, 1, 0, 0, 90, 0);
       }},
      {"so and sg: the inner radius below the outer", "so 0 0 3 1 0 0 360 1\nsg 0 0 3 1 0 0 360 2.9999999998\n",
       [](TJGdata& g) {
         // The inner radius is the last argument. It must be above zero and below the outer one by
         // more than the tolerance: 3 - 5e-11 counts as equal and is dropped, while 3 - 2e-10
         // further down passes and is written as 2.9999999998.
         g.S_SolidO(0, 0, 3, 1, 0, 0, 360, 3);          // equal
         g.S_SolidO(0, 0, 3, 1, 0, 0, 360, 3 - 5e-11);  // within the tolerance
         g.S_SolidO(0, 0, 3, 1, 0, 0, 360, 0);
         g.S_SolidO(0, 0, 3, 0, 0, 0, 360, 1);
         g.S_SolidO(0, 0, 3, 1, 0, 0, 360, 1);
         g.S_SolidG(0, 0, 0, 1, 0, 0, 360, -1);
         g.S_SolidG(0, 0, 3, 1, 0, 0, 360, 3 - 2e-10);
       }},
  });
}

TEST(EntityCommands, PolylineCollector) {
  RunRows({
      {"no segments: nothing", "", [](TJGdata& g) { g.S_PLine(); }},
      {"one segment: only its line", "0 0 1 0\n",
       [](TJGdata& g) {
         g.S_PLineSet(0, 0, 1, 0);
         g.S_PLine();
       }},
      {"two or more: bracketed, and the list stays", "pl\n0 0 1 0\n1 0 1 1\n#\npl\n0 0 1 0\n1 0 1 1\n#\n",
       [](TJGdata& g) {
         // S_PLine reads the list without emptying it, so a second call writes the same polyline
         // again. A caller that starts a new one has to call S_PLineReset first.
         g.S_PLineSet(0, 0, 1, 0);
         g.S_PLineSet(1, 0, 1, 1);
         g.S_PLine();
         g.S_PLine();
       }},
      {"only degenerate segments: an empty bracket", "pl\n#\n",
       [](TJGdata& g) {
         // The brackets depend on how many segments were collected, not on how many survive. Two
         // were collected, so pl and # are written, and each degenerate line between them is
         // dropped.
         g.S_PLineSet(0, 0, 0, 0);
         g.S_PLineSet(1, 1, 1, 1);
         g.S_PLine();
       }},
      {"reset empties the list", "pl\n#\n",
       [](TJGdata& g) {
         // After the reset S_PLine finds no segments and writes nothing. The expected pl and #
         // come from S_PLineStart and S_PLineEnd, which write their records whatever the list
         // holds.
         g.S_PLineSet(0, 0, 1, 0);
         g.S_PLineReset();
         EXPECT_EQ(0, g.t_PLineN);
         EXPECT_EQ(0u, g.t_PLine.size());
         g.S_PLine();
         g.S_PLineStart();
         g.S_PLineEnd();
       }},
  });
  TJGdata g;
  for (int k = 1; k <= 3; ++k) {
    g.S_PLineSet(k, 0, k + 1, 0);
    EXPECT_EQ(static_cast<size_t>(k), g.t_PLine.size());  // one element per segment, no block
  }
}

// ---- what the commands leave out -------------------------------------------------------

const std::string kNothingOmitted = OmittedCounts(TJwwOmitted{});
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
const std::string kOneNonFinite = OmittedCounts(TJwwOmitted{.nonFinite = 1});

// Every number an entity command writes, in each of its places, made
// infinite or NaN: the host would read such a field as 0, so the entity is
// left out and counted. With finite numbers each command writes.
TEST(OmittedByCommands, EveryNumberThatIsNotFiniteLeavesItsEntityOut) {
  using TArgs = std::vector<double>;
  // run takes its numbers from a vector so that one loop can spoil each argument in turn. Codes,
  // kinds and texts are fixed inside run, because only the numbers are under test.
  struct TCommand {
    const char* name;
    TArgs finite;  // numbers with which the command writes its record
    std::function<void(TJGdata&, const TArgs&)> run;
  };
  const TCommand commands[] = {
      {"S_Line", {0, 0, 1, 1}, [](TJGdata& g, const TArgs& a) { g.S_Line(a[0], a[1], a[2], a[3]); }},
      {"S_PLine of one segment",
       {0, 0, 1, 1},
       [](TJGdata& g, const TArgs& a) {
         g.S_PLineSet(a[0], a[1], a[2], a[3]);
         g.S_PLine();
       }},
      {"S_Ten", {1, 2}, [](TJGdata& g, const TArgs& a) { g.S_Ten(a[0], a[1]); }},
      {"S_Mark", {1, 2, 2, 30}, [](TJGdata& g, const TArgs& a) { g.S_Mark(a[0], a[1], a[2], a[3], 3); }},
      {"S_Circle", {1, 2, 3}, [](TJGdata& g, const TArgs& a) { g.S_Circle(a[0], a[1], a[2]); }},
      {"S_Arc",
       {1, 2, 3, 0, 90, 0.5, 45},
       [](TJGdata& g, const TArgs& a) { g.S_Arc(a[0], a[1], a[2], a[3], a[4], a[5], a[6]); }},
      {"S_Text", {1, 2, 1, 0}, [](TJGdata& g, const TArgs& a) { g.S_Text(0, a[0], a[1], a[2], a[3], u"a"); }},
      {"S_Dim",
       {0, 0, 3, 4, 1, 1, 1, 0},
       [](TJGdata& g, const TArgs& a) { g.S_Dim(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], u""); }},
      {"S_Solid2", {0, 0, 5, 5}, [](TJGdata& g, const TArgs& a) { g.S_Solid2(a[0], a[1], a[2], a[3]); }},
      {"S_Solid3",
       {0, 0, 5, 0, 5, 5},
       [](TJGdata& g, const TArgs& a) { g.S_Solid3(a[0], a[1], a[2], a[3], a[4], a[5]); }},
      {"S_Solid4",
       {0, 0, 5, 0, 5, 5, 0, 5},
       [](TJGdata& g, const TArgs& a) { g.S_Solid4(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }},
      {"S_Solid4 reduced to a triangle",
       {0, 0, 0, 0, 5, 0, 5, 5},
       [](TJGdata& g, const TArgs& a) { g.S_Solid4(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }},
      {"S_SolidC",
       {0, 0, 3, 1, 0, 0, 360},
       [](TJGdata& g, const TArgs& a) { g.S_SolidC(a[0], a[1], a[2], a[3], a[4], a[5], a[6], 0); }},
      {"S_SolidD",
       {0, 0, 3, 1, 0, 0, 360},
       [](TJGdata& g, const TArgs& a) { g.S_SolidD(a[0], a[1], a[2], a[3], a[4], a[5], a[6], 100); }},
      {"S_SolidO",
       {0, 0, 3, 1, 0, 0, 360, 1},
       [](TJGdata& g, const TArgs& a) { g.S_SolidO(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }},
      {"S_SolidG",
       {0, 0, 3, 1, 0, 0, 360, 1},
       [](TJGdata& g, const TArgs& a) { g.S_SolidG(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }},
  };
  // All three are needed because they take different paths through an ordinary check: NaN compares
  // false with everything, and a radius of -infinity would pass for a merely negative one and be
  // counted as degenerate.
  const double notFinite[] = {kInf, -kInf, kNan};
  for (const TCommand& c : commands) {
    SCOPED_TRACE(c.name);
    TJGdata written;
    written.S_Init();
    // The finite run comes first to show that the command does write with these numbers; otherwise
    // the empty output expected below would prove nothing.
    c.run(written, c.finite);
    EXPECT_NE("", JoinedUtf8(written));
    EXPECT_EQ(kNothingOmitted, OmittedCounts(written.Omitted()));
    for (size_t field = 0; field < c.finite.size(); ++field) {
      for (const double bad : notFinite) {
        SCOPED_TRACE(testing::Message() << "argument " << field + 1 << " = " << bad);
        TArgs args = c.finite;
        args[field] = bad;
        TJGdata g;
        g.S_Init();
        c.run(g, args);
        EXPECT_EQ("", JoinedUtf8(g));
        EXPECT_EQ(kOneNonFinite, OmittedCounts(g.Omitted()));
      }
    }
  }
}

// Each entity counts once, for the first reason in the order of the counts;
// S_Init starts them again.
TEST(OmittedByCommands, EveryDropIsCountedByItsReason) {
  struct TCase {
    const char* name;
    TJwwOmitted expected;
    std::function<void(TJGdata&)> run;
  };
  const TCase cases[] = {
      {"coinciding ends, zero radius or flatness",
       {.degenerate = 4},
       [](TJGdata& g) {
         // One call of each kind gives the count of 4. The dropped dimension counts once, although
         // it would have made three records.
         g.S_Line(0, 0, 5e-11, 0);
         g.S_Circle(0, 0, -1);
         g.S_Arc(0, 0, 5, 0, 90, 0, 0);
         g.S_Dim(1, 1, 1, 1, 0, 0, 1, 0, u"a");
       }},
      {"texts: no direction, or blank",
       {.degenerate = 2, .blankTexts = 2},
       [](TJGdata& g) {
         g.S_Text(0, 0, 0, 0, 0, u"a");
         g.S_Dim(0, 0, 1, 0, 0, 0, 0, 1e-11, u"a");
         g.S_Text(0, 0, 0, 1, 0, u"");
         g.S_Text(0, 0, 0, 1, 0, u" \u3000\t");
       }},
      {"a blank dimension text is no reason: the length is written",
       {},
       [](TJGdata& g) { g.S_Dim(0, 0, 3, 4, 1, 1, 10, 0, u" "); }},
      {"collapsed solids, once each",
       {.degenerate = 5},
       [](TJGdata& g) {
         g.S_Solid2(0, 0, 0, 0);
         g.S_Solid3(0, 0, 5, 0, 5, 0);
         g.S_Solid4(0, 0, 5, 0, 0, 0, 0, 5);  // P1 = P3
         g.S_Solid4(0, 0, 0, 0, 0, 0, 0, 5);  // the triangle that remains collapses too
         g.S_SolidO(0, 0, 3, 1, 0, 0, 360, 3);
       }},
      {"codes the circular solids do not take; a zero radius comes first",
       {.degenerate = 1, .invalidCodes = 2},
       [](TJGdata& g) {
         // The first two have a good shape and a code their record does not take: 6 for sc, 5 for
         // se. The third has both a zero radius and the code 6, and is counted as degenerate only.
         g.S_SolidC(0, 0, 3, 1, 0, 0, 360, 6);
         g.S_SolidD(0, 0, 3, 1, 0, 0, 360, 5);
         g.S_SolidC(0, 0, 0, 1, 0, 0, 360, 6);
       }},
      {"not finite comes before every other reason",
       {.nonFinite = 4},
       [](TJGdata& g) {
         // Each call has a second reason to be dropped as well: a zero radius, a blank text
         // without direction, coinciding corners, a code that is not taken. The count must still
         // be 4 under nonFinite and 0 elsewhere.
         g.S_Circle(kInf, 0, 0);
         g.S_Text(0, kNan, 0, 0, 0, u"");
         g.S_Solid4(0, 0, kNan, 0, 0, 0, 0, 5);  // P1 = P3, P2 not finite
         g.S_SolidC(0, 0, 3, kNan, 0, 0, 360, 6);
       }},
      {"every degenerate segment of a polyline",
       {.degenerate = 2},
       [](TJGdata& g) {
         g.S_PLineSet(0, 0, 0, 0);
         g.S_PLineSet(1, 0, 1, 1);
         g.S_PLineSet(1, 1, 1, 1);
         g.S_PLine();
       }},
      {"S_Init starts the counts again",
       {.blankTexts = 1},
       [](TJGdata& g) {
         // The degenerate line is counted before S_Init and must be gone after it, leaving only
         // the blank text.
         g.S_Line(0, 0, 0, 0);
         g.S_Area();
         g.S_Init();
         g.S_Text(0, 0, 0, 1, 0, u"");
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TJGdata g;
    g.S_Init();
    c.run(g);
    EXPECT_EQ(OmittedCounts(c.expected), OmittedCounts(g.Omitted()));
    // Total also includes the attribute records, which Entities leaves out. No case here drops an
    // attribute record, so the two must agree.
    EXPECT_EQ(c.expected.Entities(), g.Omitted().Total());
  }
}

TEST(OmittedByCommands, MessageNamesEveryReasonThatCounts) {
  EXPECT_EQ(u"", TJwwOmitted{}.Message());
  EXPECT_EQ(
      u"1 entity with a number that is not finite, 2 circular solids with a code they do not take, 1 attribute "
      u"record with a number that is not finite",
      (TJwwOmitted{.nonFinite = 1, .invalidCodes = 2, .nonFiniteAttributes = 1}.Message()));
  // This value is built by position, so it depends on the order of the fields in TJwwOmitted,
  // which is also the order of the message. A count of 1 takes the singular wording and any larger
  // one the plural.
  EXPECT_EQ(
      u"2 entities with a number that is not finite, 1 degenerate entity, 12 blank texts, 1 circular solid "
      u"with a code it does not take, 2 block insertions, 3 attribute records with a number that is not finite",
      (TJwwOmitted{1 + 1, 1, 12, 1, 2, 3}.Message()));
}

// A free text size or an area with a number that is not finite writes
// nothing and leaves the cache as it was; kind records ignore the size.
TEST(OmittedByCommands, AttributeRecordsThatAreNotFinite) {
  RunRows({
      {"free size: nothing, and the next size is still compared with the last written", "cn0 2 2 0 1\ncn0 3 3 0 1\n",
       [](TJGdata& g) {
         // The three bad sizes write nothing and leave 2 2 0 1 in the cache, so the fifth call is
         // still a repeat and stays silent. Had one of them reached the cache, that call would
         // have written a second cn0 2 2 0 1.
         g.S_Mjs(0, 2, 2, 0, 1, 0);
         g.S_Mjs(0, kNan, 2, 0, 1, 0);
         g.S_Mjs(0, 2, kInf, 0, 1, 0);
         g.S_Mjs(0, 2, 2, -kInf, 1, 0);
         g.S_Mjs(0, 2, 2, 0, 1, 0);
         g.S_Mjs(0, 3, 3, 0, 1, 0);
         EXPECT_EQ(3, g.Omitted().nonFiniteAttributes);
         EXPECT_EQ(3, g.Omitted().Total());
         EXPECT_EQ(0, g.Omitted().Entities());
       }},
      {"a kind record ignores the size; the drawing's current free size is checked too", "cn3\n",
       [](TJGdata& g) {
         // Kind 3 does not use the sizes, so its NaNs do no harm. Kind 11 falls back to the
         // current kind 0, and then the drawing's own infinite height is what drops the record.
         g.S_Mjs(3, kNan, kNan, kNan, 1, 0);
         g.CurMjs = 0;
         g.CurMjsH = kInf;
         g.S_Mjs(11, 2, 2, 0, 1, 0);
         EXPECT_EQ(1, g.Omitted().nonFiniteAttributes);
       }},
      {"area", "hn 0 0 420 297\n",
       [](TJGdata& g) {
         g.AreaX2 = 420;
         g.AreaY2 = 297;
         g.S_Area();
         g.AreaY1 = kNan;
         g.S_Area();
         EXPECT_EQ(1, g.Omitted().nonFiniteAttributes);
       }},
  });
}

// Finite ends too far apart for a double: the dimension is written, and its
// blank text is the length as FToStr writes it.
TEST(OmittedByCommands, DimensionWhoseLengthOverflowsWritesItsLengthText) {
  // The difference of the ends in the first row is 2e308, above the largest double of about
  // 1.8e308. In the second each difference fits, but its square is 1e400. The text is INF in both,
  // and the dimension is not counted as omitted because all the arguments are finite.
  RunRows({
      {"ends at both ends of the range", "msg\n-1E308 0 1E308 0\ncs 0 0 1 0 \"INF\n",
       [](TJGdata& g) {
         g.S_Dim(-1e308, 0, 1e308, 0, 0, 0, 1, 0, u"");
         EXPECT_EQ(kNothingOmitted, OmittedCounts(g.Omitted()));
       }},
      {"a square of the difference past the range", "msg\n0 0 1E200 1E200\ncs 0 0 1 0 \"INF\n",
       [](TJGdata& g) { g.S_Dim(0, 0, 1e200, 1e200, 0, 0, 1, 0, u"\u3000"); }},
      {"a text of its own is kept", "msg\n-1E308 0 1E308 0\ncs 0 0 1 0 \"far\n",
       [](TJGdata& g) { g.S_Dim(-1e308, 0, 1e308, 0, 0, 0, 1, 0, u"far"); }},
  });
  EXPECT_EQ(u"INF", FToStr(kInf));  // FToStr keeps its own texts for the other callers
  EXPECT_EQ(u"NAN", FToStr(kNan));
}

// ---- saving ---------------------------------------------------------------------------

using testutil::AnsiIsCp932;

TEST(SaveTempFile, EmptyBufferIsHqAndTheBufferStays) {
  testutil::TempDir dir;
  TJGdata g;
  const std::u16string fn = dir.File("JWC_TEMP.TXT");
  ASSERT_TRUE(g.SaveTempFile(fn));
  EXPECT_EQ("hq\r\n", testutil::ReadBytes(dir.FilePath("JWC_TEMP.TXT")));
  // A buffer emptied by StopJwwGaibu saves like one that was never filled. With MojiCode set, the
  // byte order mark goes before the lone hq as well.
  g.SendMem(u"hd");
  g.StopJwwGaibu();
  g.MojiCode = true;
  ASSERT_TRUE(g.SaveTempFile(fn));
  EXPECT_EQ("\xEF\xBB\xBFhq\r\n", testutil::ReadBytes(dir.FilePath("JWC_TEMP.TXT")));

  g.SendMem(u"hd");
  g.SendMem(u"ch 0 0 1 0 \"say \"hi\"");
  g.SendMem(u"");
  g.SendMem(u"0 0 1 1");
  ASSERT_TRUE(g.SaveTempFile(fn));
  ASSERT_TRUE(g.SaveTempFile(fn));  // twice: the same content
  EXPECT_EQ("\xEF\xBB\xBFhd\r\nch 0 0 1 0 \"say \"hi\"\r\n\r\n0 0 1 1\r\n",
            testutil::ReadBytes(dir.FilePath("JWC_TEMP.TXT")));
  // Saving leaves the buffer as it was: after two saves there are still the four lines, the empty
  // one included, and the hq of an empty save was not added to them.
  EXPECT_EQ(4, g.t_MemN);
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(1, std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
}

// A line break or NUL inside a text would end its record in the file and
// start records of the text's choosing; every line stays one line.
TEST(SaveTempFile, NoTextCanBreakItsLine) {
  testutil::TempDir dir;
  TJGdata g;
  g.S_Init();
  g.SendMem(u"hd");
  // With its break left in, this text would put a circle record of its own into the file. Only the
  // break is taken out, so the rest joins up as aci 0 0 5.
  g.S_Text(0, 0, 0, 1, 0, u"a\r\nci 0 0 5");
  g.S_Comment(u"x\ny");
  // The length 4 takes in the literal's closing NUL too, so this name has one NUL in the middle
  // and one at the end.
  g.S_Font(std::u16string(u"F\0G", 4));
  g.SendMem(u"\t\u65e5\n");  // a tab stays; only breaks and NUL go
  // The breaks are removed as a line enters the buffer, not when it is saved: the stored line is
  // already in one piece.
  EXPECT_EQ(u"ch 0 0 1 0 \"aci 0 0 5", std::u16string(g.t_Mem[1]));
  const std::u16string fn = dir.File("JWC_TEMP.TXT");
  g.MojiCode = true;
  ASSERT_TRUE(g.SaveTempFile(fn));
  EXPECT_EQ("\xEF\xBB\xBFhd\r\nch 0 0 1 0 \"aci 0 0 5\r\nh#xy\r\ncn\"$FG\r\n\t\xE6\x97\xA5\r\n",
            testutil::ReadBytes(dir.FilePath("JWC_TEMP.TXT")));
}

TEST(SaveTempFile, EncodingFollowsMojiCode) {
  testutil::TempDir dir;
  TJGdata g;
  g.SendMem(u"cn\"$ＭＳ ゴシック");
  g.SendMem(u"ch 0 0 1 0 \"寸法\U0001F600");
  g.MojiCode = true;
  ASSERT_TRUE(g.SaveTempFile(dir.File("u.txt")));
  EXPECT_EQ(
      "\xEF\xBB\xBF"
      "cn\"$\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF\r\n"
      "ch 0 0 1 0 \"\xE5\xAF\xB8\xE6\xB3\x95\xF0\x9F\x98\x80\r\n",
      testutil::ReadBytes(dir.FilePath("u.txt")));

  // The check stands after the UTF-8 half because GTEST_SKIP leaves the test at once; this way the
  // first half runs on every system.
  if (!AnsiIsCp932()) GTEST_SKIP() << "the ANSI code page here is not 932";
  g.MojiCode = false;
  g.t_Mem[1] = u"ch 0 0 1 0 \"寸法\uD55C";
  ASSERT_TRUE(g.SaveTempFile(dir.File("a.txt")));
  // Code page 932 cannot hold the Hangul syllable: the code page's default character.
  EXPECT_EQ(
      "cn\"$\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E\r\n"
      "ch 0 0 1 0 \"\x90\xA1\x96\x40?\r\n",
      testutil::ReadBytes(dir.FilePath("a.txt")));
}

// A buffer of several megabytes goes to the file in pieces: the file holds
// exactly the encoding of the whole buffer, lines of both pools in order.
TEST(SaveTempFile, LargeBufferIsWrittenWhole) {
  testutil::TempDir dir;
  TJGdata g;
  // Every seventh line holds Japanese text and the others are plain ASCII, so both kinds alternate
  // through the whole buffer and a mix-up in their order would show.
  for (int i = 0; i < 200000; ++i) {
    g.SendMem(i % 7 == 0 ? u"ch 0 0 1 0 \"寸法" + IToStr(i) : u"lc" + IToStr(i % 10) + u" 12.5 -3 4");
  }
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "ANSI");
    if (!utf8 && !AnsiIsCp932()) GTEST_SKIP() << "the ANSI code page here is not 932";
    g.MojiCode = utf8;
    std::string expected;
    ASSERT_TRUE(g.SaveTempBytes(expected));
    // The floor is 3145728 bytes. The 171428 plain lines take 15 bytes each with their line ends,
    // about 2.57 million, and the 28572 others add some 0.7 million.
    EXPECT_GT(expected.size(), size_t{3} << 20);
    ASSERT_TRUE(g.SaveTempFile(dir.File("big.txt")));
    EXPECT_TRUE(expected == testutil::ReadBytes(dir.FilePath("big.txt")));  // megabytes: no dump
    std::string first;                                                      // and line by line, the exact bytes
    // The comparison above only shows that the file and SaveTempBytes agree. Saving the first line
    // alone and comparing it with literal bytes also ties SaveTempBytes to the right encoding.
    TJGdata one;
    one.MojiCode = utf8;
    one.SendMem(g.t_Mem[0]);
    ASSERT_TRUE(one.SaveTempBytes(first));
    // The literals are split before the 0 because a hex escape takes in every hex digit that
    // follows it; "\x950" would be read as one escape.
    EXPECT_EQ(utf8 ? "\xEF\xBB\xBF"
                     "ch 0 0 1 0 \"\xE5\xAF\xB8\xE6\xB3\x95"
                     "0\r\n"
                   : "ch 0 0 1 0 \"\x90\xA1\x96\x40"
                     "0\r\n",
              first);
  }
}

TEST(SaveTempFile, FailureLeavesNoFileBehind) {
  testutil::TempDir dir;
  TJGdata g;
  g.SendMem(u"hd");
  // A missing folder.
  EXPECT_FALSE(g.SaveTempFile(dir.File("missing/JWC_TEMP.TXT")));
  // A failed save must not create the missing folder on the way.
  EXPECT_FALSE(fs::exists(dir.FilePath("missing")));
  // The name is taken by a folder: it cannot be replaced, and it is no file to delete.
  fs::create_directory(dir.FilePath("JWC_TEMP.TXT"));
  EXPECT_FALSE(g.SaveTempFile(dir.File("JWC_TEMP.TXT")));
  EXPECT_TRUE(fs::is_directory(dir.FilePath("JWC_TEMP.TXT")));
  EXPECT_EQ(1, std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
  EXPECT_FALSE(g.SaveTempFile(u""));
}

TEST(SaveTempFile, ReadOnlyFolderLeavesNoTemporaryFile) {
  testutil::TempDir dir;
  const fs::path ro = dir.FilePath("ro");
  fs::create_directory(ro);
  testutil::WriteBytes(ro / "JWC_TEMP.TXT", "hq\r\n");
  // The execute bit stays so that names in the folder can still be looked up and the old file
  // read; only creating and deleting entries is barred.
  fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
  // Where permissions do not bind (root, some Wine set-ups) there is nothing to test.
  testutil::WriteBytes(ro / "probe", "x");
  // Whether the probe file came into being is the test itself: if it exists, the permissions had
  // no effect for this user and the checks below would mean nothing.
  const bool bound = !fs::exists(ro / "probe");
  std::error_code ec;
  // The form with an error code is used because in a folder where the permissions do bind there is
  // no probe to remove, and a failure must not throw before they are restored.
  fs::remove(ro / "probe", ec);
  if (bound) {
    TJGdata g;
    g.SendMem(u"hd");
    EXPECT_FALSE(g.SaveTempFile((ro / "JWC_TEMP.TXT").u16string()));
    // The old file cannot be deleted in a read-only folder either: it stays, alone.
    EXPECT_EQ("hq\r\n", testutil::ReadBytes(ro / "JWC_TEMP.TXT"));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(ro), fs::directory_iterator()));
  }
  // The permissions have to be restored before the temporary folder is cleaned up, and before
  // GTEST_SKIP leaves the test. For the same reason the checks above are EXPECT and not ASSERT,
  // which would return early.
  fs::permissions(ro, fs::perms::owner_all);
  if (!bound) GTEST_SKIP() << "folder permissions do not bind for this user";
}

// The integer fields are formatted by the writer itself; they must agree with IToStr.
TEST(RecordPrimitives, IntegersAgreeWithIToStr) {
  // The values sit where the number of digits changes and at both ends of int32. The smallest one
  // matters most: its magnitude does not fit an int32, so plain negation cannot be used to format
  // it.
  for (int32_t v : {0, 1, -1, 9, 10, 99, 100, -100, 30000, 16777215, std::numeric_limits<int32_t>::max(),
                    std::numeric_limits<int32_t>::min()}) {
    SCOPED_TRACE(v);
    TJGdata g;
    g.S_Init();
    // Mode 0 lets any integer through unchanged, so this record shows every value in full. The
    // value 1 equals the default colour and is written only because S_Init has just run.
    g.S_Col(v, 0);
    g.S_Mark(0, 0, 1, 0, v);
    const std::string i = Utf8(IToStr(v));
    // S_Mark replaces codes outside -7 to 11, so the expected number has to follow the same rule:
    // 10 stays 10, while 99 becomes -3.
    const int32_t cod = v >= -7 && v <= 11 ? v : -3;
    EXPECT_EQ("lc" + i + "\npt 0 0 1 0 " + Utf8(IToStr(cod)) + "\n", JoinedUtf8(g));
  }
}

}  // namespace
