// The drawing store: defaults, growth rule, order list, reset and release,
// and the colour and line-type codes.
#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include "tests/probe.h"
#include "tsurane/exchange/JwwGaibu.h"

namespace {

using P = TStoreProbe;

// Checks the state straight after construction, with no DataInit call in between. Public members
// are read directly, the w_ ones through TStoreProbe.
TEST(StoreDefaults, CreateSetsEveryDefault) {
  TJGdata g;
  EXPECT_EQ(0, g.EntN);
  EXPECT_FALSE(g.MojiCode);
  EXPECT_EQ(0.0, g.Jikukaku);
  EXPECT_EQ(1189.0, g.ZumenXsize);
  EXPECT_EQ(841.0, g.ZumenYsize);
  // The text kinds are counted from 1 to 10; slot 0 of Mojisyu is not part of what is checked.
  for (int k = 1; k <= 10; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(3.0, g.Mojisyu[k].W);
    EXPECT_EQ(3.0, g.Mojisyu[k].H);
    EXPECT_EQ(0.0, g.Mojisyu[k].D);
    EXPECT_EQ(2, g.Mojisyu[k].C);
  }
  for (double s : g.LGrpScale) EXPECT_EQ(1.0, s);
  EXPECT_EQ(u"<ＭＳ ゴシック>", P::w_Font(g));
  EXPECT_TRUE(g.CurFont.empty());
  EXPECT_EQ(1, P::w_Col(g));
  EXPECT_EQ(1, P::w_Ltp(g));
  EXPECT_EQ(1, P::w_Mjs(g));
  EXPECT_EQ(2.0, P::w_MjsW(g));
  EXPECT_EQ(1, P::w_PtCol(g));
  EXPECT_TRUE(P::w_FlgLGrp(g) && P::w_FlgLay(g) && P::w_FlgCol(g) && P::w_FlgLtp(g) && P::w_FlgWid(g));
  EXPECT_TRUE(P::w_FlgMjs(g) && P::w_FlgMbs(g) && P::w_FlgFont(g) && P::w_FlgPCol(g) && P::w_FlgSCol(g));
  EXPECT_EQ(1, g.CurCol);
  EXPECT_EQ(1, g.CurLtp);
  EXPECT_EQ(1, g.CurMjs);

  // An assertion rather than an expectation, because the next lines index into IPoints: with too
  // short an array the test must end before it reads past the end.
  ASSERT_EQ(100u, g.IPoints.size());
  EXPECT_FALSE(g.IPoints[1].flg);
  EXPECT_EQ(0.0, g.IPoints[1].x);
  EXPECT_EQ(0.0, g.IPoints[1].y);
  EXPECT_EQ(16u, g.LGrpStat.size());
  EXPECT_EQ(16u, g.LGrpName.size());
  EXPECT_EQ(256u, g.LayStat.size());
  EXPECT_EQ(256u, g.LayName.size());

  // The pending dimension line starts as (0, 0)-(1, 0) with default attributes.
  EXPECT_EQ(1, g.EntSunLine.att.Col);
  EXPECT_EQ(1, g.EntSunLine.att.Ltp);
  EXPECT_EQ(0.0, g.EntSunLine.x1);
  EXPECT_EQ(1.0, g.EntSunLine.x2);
  EXPECT_EQ(0.0, g.EntSunLine.y2);
}

// Two sizes are at play: n counts the elements in use, while a.size() counts the slots made ready.
// A call raises n by one and returns the slot at n - 1, so the vector's own size says nothing
// about how many elements are real.
TEST(StoreGrowth, ArraysGrowInBlocksOfThousand) {
  std::vector<TJwwEntCircle> a;
  int32_t n = 0;
  GrowByBlock(a, n);
  EXPECT_EQ(1, n);
  EXPECT_EQ(1000u, a.size());
  for (int i = 2; i <= 1000; ++i) GrowByBlock(a, n);
  EXPECT_EQ(1000u, a.size()) << "the 1000th element fits without growth";
  // The value is written through the returned reference, so that must refer to the storage after
  // growth. The new count is 1001, hence the element is found at index 1000 below.
  GrowByBlock(a, n).cr = 7.0;
  EXPECT_EQ(1001, n);
  EXPECT_EQ(2000u, a.size()) << "the 1001st grows the array to 2000";
  EXPECT_EQ(7.0, a[1000].cr);
  EXPECT_EQ(0.0, a[1001].cr) << "new slots are zero-filled";
}

TEST(StoreGrowth, OrderListFollowsTheSameRule) {
  TJGdata g;
  for (int i = 0; i < 1000; ++i) P::AddEntNo(g, kKindLine, i);
  EXPECT_EQ(1000u, g.EntNo.size());
  P::AddEntNo(g, kKindText, 0);
  EXPECT_EQ(1001, g.EntN);
  EXPECT_EQ(2000u, g.EntNo.size());
  EXPECT_EQ(kKindText, g.EntNo[1000].yn);
}

TEST(StoreGrowth, MillionAppendsKeepCapacityGeometric) {
  // Linear cost shows in how rarely the storage moves.
  std::vector<TJwwEntLine> a;
  // Growing the capacity by just one block each time would move the storage about 1000 times for a
  // million elements. Doubling from 1000 needs 11 allocations and growth by half at most 19, so a
  // limit of 20 admits either library strategy.
  int32_t n = 0;
  int moves = 0;
  const TJwwEntLine* last = nullptr;
  for (int i = 0; i < 1000000; ++i) {
    GrowByBlock(a, n);
    // The null start value of last makes the first allocation count as a move too.
    if (a.data() != last) {
      ++moves;
      last = a.data();
    }
  }
  EXPECT_EQ(1000000, n);
  EXPECT_EQ(1000000u, a.size());
  EXPECT_LE(moves, 20);
}

// yn holds the kind and no the index within that kind's own array, not the place in the drawing:
// the second line is third in the list but has no 1.
TEST(StoreOrder, InterleavedKindsKeepFileOrder) {
  TJGdata g;
  P::AddEntNo(g, kKindLine, 0);
  P::AddEntNo(g, kKindText, 0);
  P::AddEntNo(g, kKindLine, 1);
  ASSERT_EQ(3, g.EntN);
  EXPECT_EQ(kKindLine, g.EntNo[0].yn);
  EXPECT_EQ(0, g.EntNo[0].no);
  EXPECT_EQ(kKindText, g.EntNo[1].yn);
  EXPECT_EQ(0, g.EntNo[1].no);
  EXPECT_EQ(kKindLine, g.EntNo[2].yn);
  EXPECT_EQ(1, g.EntNo[2].no);
}

TEST(StoreAttr, CopyEntAttrAndSetWorkAttrCopyAllSevenFields) {
  TJGdata g;
  TJwwEntAttr a{}, b{5, 1, 2, 3, 4, 6, 7};
  g.CopyEntAttr(a, b);
  EXPECT_EQ(5, a.IPNo);
  EXPECT_EQ(7, a.Attr);
  EXPECT_EQ(6, a.Wid);

  // Seven different values, so that two fields swapped in the copy cannot pass unnoticed.
  P::w_IPNo(g) = 9;
  P::w_LGrp(g) = 10;
  P::w_Lay(g) = 11;
  P::w_Col(g) = 12;
  P::w_Ltp(g) = 13;
  P::w_Wid(g) = 14;
  P::w_Attr(g) = 15;
  TJwwEntAttr c{};
  P::SetWorkAttr(g, c);
  EXPECT_EQ(9, c.IPNo);
  EXPECT_EQ(10, c.LGrp);
  EXPECT_EQ(11, c.Lay);
  EXPECT_EQ(12, c.Col);
  EXPECT_EQ(13, c.Ltp);
  EXPECT_EQ(14, c.Wid);
  EXPECT_EQ(15, c.Attr);
}

// Every member is first given a value unlike its default; otherwise a reset that skipped it would
// look the same as one that worked.
TEST(StoreReset, DataInitEmptiesEverythingButKeepsRgb) {
  TJGdata g;
  g.RGB[5] = 4242;
  g.Jikukaku = 30;
  g.CurFont = u"x";
  P::AddEntNo(g, kKindCircle, 0);
  GrowByBlock(g.EntCirc, g.EntCircN);
  GrowByBlock(g.t_Mem, g.t_MemN) = u"hd";
  g.DataInit();
  EXPECT_EQ(4242, g.RGB[5]);
  EXPECT_EQ(0.0, g.Jikukaku);
  EXPECT_TRUE(g.CurFont.empty());
  EXPECT_EQ(0, g.EntN);
  EXPECT_EQ(0, g.EntCircN);
  EXPECT_TRUE(g.EntCirc.empty());
  EXPECT_TRUE(g.EntNo.empty());
  EXPECT_EQ(0, g.t_MemN);
  EXPECT_TRUE(g.t_Mem.empty());
}

// Capacity is checked, not just size, since clearing a vector keeps its memory. The counts stay at
// 1 over empty arrays, so they must not be used as loop bounds until DataInit has run.
TEST(StoreReset, DataFreeReleasesButLeavesCounts) {
  TJGdata g;
  P::AddEntNo(g, kKindCircle, 0);
  GrowByBlock(g.EntCirc, g.EntCircN);
  g.DataFree();
  EXPECT_EQ(0u, g.EntCirc.capacity());
  EXPECT_EQ(0u, g.EntNo.capacity());
  EXPECT_TRUE(g.IPoints.empty());
  EXPECT_TRUE(g.LayName.empty());
  EXPECT_EQ(1, g.EntCircN);
  EXPECT_EQ(1, g.EntN);
  g.DataInit();  // usable again
  EXPECT_EQ(100u, g.IPoints.size());
}

// A move hands the arrays over; before, it copied every one of them.
TEST(StoreMove, HandsTheArraysOverWithoutCopying) {
  TJGdata g;
  g.A_Text(0, 1, 2, 3, 0, u"文字");
  g.SendMem(u"hd");
  g.SendMem(u"文字");
  g.StopEmission = {};
  // Addresses are taken before the move: a copy would put the texts and lines elsewhere, so equal
  // addresses afterwards prove that the storage itself changed hands.
  const TJwwEntText* texts = g.EntText.data();
  const std::u16string_view line = g.t_Mem.WideAt(1);
  TJGdata moved(std::move(g));
  EXPECT_EQ(texts, moved.EntText.data());
  EXPECT_EQ(line.data(), moved.t_Mem.WideAt(1).data());
  EXPECT_EQ(1, moved.EntTextN);
  EXPECT_FALSE(moved.StopEmission);
  TJGdata assigned;
  assigned = std::move(moved);
  EXPECT_EQ(texts, assigned.EntText.data());
  EXPECT_EQ(u"文字", assigned.t_Mem[1].str());
  // The source stays usable once reset.
  moved.DataInit();
  // DataInit has set t_MemN to 0, so both lines counted next come from this call, although the
  // store holds no entities.
  moved.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ(2, moved.t_MemN);
  // std::vector moves its elements on reallocation only if their move cannot throw; otherwise it
  // copies copyable ones.
  static_assert(std::is_nothrow_move_constructible_v<TJGdata>);
}

TEST(StoreReset, StopJwwGaibuEmptiesTheOutputBuffer) {
  TJGdata g;
  GrowByBlock(g.t_Mem, g.t_MemN) = u"hd";
  GrowByBlock(g.t_Mem, g.t_MemN) = u"lg0";
  g.StopJwwGaibu();
  EXPECT_EQ(0, g.t_MemN);
  EXPECT_EQ(0u, g.t_Mem.capacity());
}

TEST(Codes, ConvColMapsCallerNumbering) {
  TJGdata g;
  g.CurCol = 4;
  // Zero and negative input gives CurCol, 1 to 9 stay as they are, and from 10 on 91 is added: 10
  // becomes 101, 25 becomes 116.
  const struct { int32_t in, want; } rows[] = {{0, 4}, {-5, 4}, {1, 1}, {9, 9}, {10, 101}, {25, 116}, {26, 117}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(r.want, P::ConvCol(g, r.in));
  }
}

TEST(Codes, ConvLtpMapsCallerNumbering) {
  TJGdata g;
  g.CurLtp = 3;
  // Zero and negative input gives CurLtp and 1 to 9 stay. From 10 to 18 one is added, from 19 on
  // twelve: 18 becomes 19, but 19 becomes 31.
  const struct { int32_t in, want; } rows[] = {{0, 3}, {-1, 3}, {9, 9}, {10, 11}, {18, 19}, {19, 31}, {20, 32}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(r.want, P::ConvLtp(g, r.in));
  }
}

// Adding the offset of 91 or 12 to INT32_MAX would be signed overflow, which is undefined in C++;
// the result has to stop at INT32_MAX instead.
TEST(Codes, ConvertersDoNotOverflowAtTheTopOfTheRange) {
  TJGdata g;
  EXPECT_EQ(INT32_MAX, P::ConvCol(g, INT32_MAX));
  EXPECT_EQ(INT32_MAX, P::ConvLtp(g, INT32_MAX));
}

TEST(Codes, ColToRgbTable) {
  TJGdata g;
  const struct {
    // The last rows probe just outside the two ranges, 1 to 9 and 101 to 116, where the result is
    // 0. Codes 2, 101 and 108 give 0 as well, so a 0 does not tell an unknown code from a listed
    // one.
    int32_t c, rgb;
  } rows[] = {{1, 12632064},   {2, 0},       {3, 49152},      {4, 49344},      {5, 12583104},   {6, 16711680},
              {7, 8421376},    {8, 8388863}, {9, 16744703},   {101, 0},        {102, 255},      {103, 65280},
              {104, 16711680}, {105, 65535}, {106, 16711935}, {107, 16776960}, {108, 0},        {109, 8388800},
              {110, 4227264},  {111, 33023}, {112, 8437888},  {113, 16744448}, {114, 16728192}, {115, 12632256},
              {116, 8421504},  {0, 0},       {10, 0},         {100, 0},        {117, 0},        {-1, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.c);
    EXPECT_EQ(r.rgb, P::ColToRGB(g, r.c));
  }
  // Caller colour 16 is host colour 107.
  EXPECT_EQ(16776960, P::ColToRGB(g, P::ConvCol(g, 16)));
}

}  // namespace
