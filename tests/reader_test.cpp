// The exchange-file reader: field splitting, the keyword table with its
// count tests and fall-through, header, attribute and entity records, and
// whole files in each encoding.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "tests/probe.h"
#include "tests/testutil.h"
#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/platform/Platform.h"

namespace {

using P = TStoreProbe;
using std::u16string;
using std::u16string_view;

void Parse(TJGdata& g, const std::vector<u16string_view>& lines) {
  for (u16string_view l : lines) P::ParseLine(g, l);
}

using testutil::Show;

// The fields of one line as a read cuts it, with the read's table t.
std::vector<u16string> Fields(TJGdata& g, TJwwFields& t, u16string_view line) {
  P::ParseLine(g, t, line);
  std::vector<u16string> f;
  for (int32_t i = 0; i < t.n; ++i) f.emplace_back(t.Fld(i));
  return f;
}

std::vector<int32_t> Kinds(const TJGdata& g) {
  std::vector<int32_t> k;
  for (int32_t i = 0; i < g.EntN; ++i) k.push_back(g.EntNo[static_cast<size_t>(i)].yn);
  return k;
}

// ---- field splitting ---------------------------------------------------------

TEST(ReaderSplit, FieldsOfALine) {
  struct Row {
    std::vector<u16string> fields;
    u16string_view line;
  };
  const Row rows[] = {
      {{u"hk", u"30"}, u"  hk   30"},
      {{u"ci", u"1", u"2", u"3", u""}, u"ci 1 2 3 "},  // trailing spaces leave one empty field
      {{u"ci", u"1", u"2", u"3", u""}, u"ci 1 2 3   "},
      {{u"ch", u"0", u"0", u"10", u"0", u"a  b "}, u"ch 0 0 10 0 \"a  b "},
      {{u"ch", u"0", u"0", u"10", u"0", u"a\"b=c"}, u"ch 0 0 10 0 \"a\"b=c"},  // only the first quote is special
      {{u"cn$ＭＳ ゴシック"}, u"cn\"$ＭＳ ゴシック"},
      {{u"file=C:\\my dir\\a b.jww"}, u"file=C:\\my dir\\a b.jww"},
      {{u"a=\"b c"}, u"a=\"b c"},     // after "=" a quote is an ordinary character
      {{u"hk", u"30"}, u"hk\t\t30"},  // a tab separates like a space
      {{u"x", u"ab"}, u"x\t\"a\tb"},  // after the quote a tab is a dropped control character
      {{u"hk", u"30"},
       u"h\x01k 3\x1f"
       u"0"},
      {{u"x", u""}, u"x \""},  // a quote behind a separator opens an empty field
      {{u"ab cd"}, u"\"ab cd"},
      {{u"ch", u"😀x"}, u"ch \U0001F600x"},
      {{u"ab", u"\xD83D"}, u"ab \xD83D"},  // a high surrogate at the end stays alone
      {{u"a\xDC00"
        u"b",
        u"\xD83D"
        u"c"},
       u"a\xDC00"
       u"b \xD83D"
       u"c"},                                    // unpaired halves are kept
      {{u"ｱｲｳ", u"ﾟ"}, u"ｱｲｳ ﾟ"},                // half-width katakana are kept
      {{u"全角　スペース"}, u"全角　スペース"},  // U+3000 is no separator
      {{u""}, u""},
      {{u""}, u"   "},
  };
  TJGdata g;
  TJwwFields t;
  for (const Row& r : rows) {
    SCOPED_TRACE(Show(r.line));
    EXPECT_EQ(r.fields, Fields(g, t, r.line));
  }
}

TEST(ReaderSplit, ALineOfMoreThan400FieldsKeepsTheFirst400) {
  u16string line;
  for (int i = 1; i <= 450; ++i) {
    for (char c : std::to_string(i)) line += static_cast<char16_t>(c);
    line += u' ';
  }
  TJGdata g;
  TJwwFields t;
  const std::vector<u16string> f = Fields(g, t, line);
  ASSERT_EQ(400u, f.size());
  EXPECT_EQ(u"1", f[0]);
  EXPECT_EQ(u"400", f[399]);
  EXPECT_EQ(u"", t.Fld(400));

  // The field table is reused: a short line after it has its own fields only.
  EXPECT_EQ((std::vector<u16string>{u"a", u"b"}), Fields(g, t, u"a b"));
}

// ---- dispatch: order, count tests, fall-through -------------------------------

TEST(ReaderDispatch, KindOfEachLine) {
  struct Row {
    std::vector<int32_t> kinds;  // order-list kinds made by the line
    u16string_view line;
  };
  const std::vector<int32_t> none;
  const std::vector<int32_t> line{kKindLine};
  const Row rows[] = {
      {line, u"10 20 30 40"},
      {line, u"ch 1 2 3"},  // too few fields for a text: a line
      {line, u"sl 1 2 3"},
      {line, u"pt 1 2 3"},
      {line, u"hs 1 2 3"},
      {line, u"hcw 1 2 3"},
      {line, u"hn 1 2 3"},
      {line, u"hrgb 1 2 3"},
      {line, u"bl 1 2 3"},  // keywords are case-sensitive
      {line, u"zz 1 2 3"},
      {line, u"sc 1 2 3"},
      {none, u"hp1 100"},    // "hp" needs three fields and falls through
      {none, u"hp1 1 2 3"},  // ... but with four it is taken as a point
      {none, u"lg1 2 3 4"},  // "begins with" rows take any count
      {none, u"lcx 2 3 4"},
      {none, u"cn$a b c"},
      {none, u"hhp1 2 3 4"},
      {none, u"z1 1 2 3"},
      {none, u"pl 1 2 3"},
      {none, u"hk 1 2 3"},
      {none, u"bz 1 2 3"},
      {none, u"ab"},
      {none, u"ci 1 2 3 "},      // n = 5: neither circle nor line
      {none, u"ci 0 0 5 0 90"},  // n = 6
      {{kKindCircle}, u"ci 0 0 5"},
      {{kKindArc}, u"ci 0 0 5 0 90 1 0"},
      {{kKindText}, u"ch 0 0 1 0 a"},
      {{kKindText}, u"c2 0 0 1 0 a"},
      {none, u"CH 0 0 1 0 a"},
      {none, u"cs 0 0 1 0"},
      {{kKindPoint}, u"pt 1 2"},
      {none, u"pt 1 2 3 4"},
      {{kKindMark}, u"pt 1 2 3 4 5"},
      {none, u"BL 1 2"},
      {{kKindBlock}, u"BL 1 2 name"},
      {{kKindSolid2}, u"sl 1 2 3 4"},
      {none, u"sl 1 2 3 4 5"},
      {{kKindSolid3}, u"sl 0 0 1 0 1 1"},
      {none, u"sl 0 0 1 0 1 1 0"},
      {{kKindSolid4}, u"sl 0 0 1 0 1 1 0 1"},
      {{kKindSolidC}, u"sc 1 2 3 4 5 6 7 8"},
      {{kKindSolidE}, u"se 1 2 3 4 5 6 7 8"},
      {{kKindSolidO}, u"so 1 2 3 4 5 6 7 8"},
      {{kKindSolidG}, u"sg 1 2 3 4 5 6 7 8"},
      {none, u"sg 1 2 3 4 5 6 7"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Show(r.line));
    TJGdata g;
    P::ParseLine(g, r.line);
    EXPECT_EQ(r.kinds, Kinds(g));
  }
}

TEST(ReaderDispatch, KeywordWithTooFewFieldsBecomesALineFromItsFields) {
  TJGdata g;
  Parse(g, {u"ch 1 2 3", u"-5 0 5 0"});
  ASSERT_EQ(2, g.EntLineN);
  EXPECT_EQ(0.0, g.EntLine[0].x1);  // the keyword reads as the number 0
  EXPECT_EQ(1.0, g.EntLine[0].y1);
  EXPECT_EQ(2.0, g.EntLine[0].x2);
  EXPECT_EQ(3.0, g.EntLine[0].y2);
  EXPECT_EQ(-5.0, g.EntLine[1].x1);
  EXPECT_EQ(5.0, g.EntLine[1].x2);
}

TEST(ReaderDispatch, NamesAreTestedBeforeTheirShorterKeywords) {
  TJGdata g;
  Parse(g, {u"lg3", u"ly2", u"lgnGroup", u"lynLayer", u"cn\"$Font A", u"cn5"});
  EXPECT_EQ(3, P::w_LGrp(g));  // "lgn" did not select a layer group
  EXPECT_EQ(2, P::w_Lay(g));
  EXPECT_EQ(u"Group", g.LGrpName[3]);
  EXPECT_EQ(u"Layer", g.LayName[3 * 16 + 2]);
  EXPECT_EQ(u"Font A", P::w_Font(g));
  EXPECT_EQ(5, P::w_Mjs(g));
}

// ---- header records ------------------------------------------------------------

TEST(ReaderHeader, DrawingWideValues) {
  TJGdata g;
  Parse(g, {u"file=C:\\図面\\my plan.jww", u"hk 30", u"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 99", u"hzs 420 297",
            u"hcw 1 2 3 4 5 6 7 8 9 10", u"hch 11 12 13 14 15 16 17 18 19 20",
            u"hcd 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1", u"hcc 1 2 3 4 5 6 7 8 9 10", u"bz", u"hn -1 -2 3 4"});
  EXPECT_EQ(u"C:\\図面\\my plan.jww", g.ZumenFile);
  EXPECT_EQ(30.0, g.Jikukaku);
  EXPECT_EQ(1.0, g.LGrpScale[0]);
  EXPECT_EQ(16.0, g.LGrpScale[15]);
  EXPECT_EQ(420.0, g.ZumenXsize);
  EXPECT_EQ(297.0, g.ZumenYsize);
  EXPECT_EQ(3.0, g.Mojisyu[3].W);
  EXPECT_EQ(13.0, g.Mojisyu[3].H);
  EXPECT_EQ(0.3, g.Mojisyu[3].D);
  EXPECT_EQ(3, g.Mojisyu[3].C);
  EXPECT_EQ(10.0, g.Mojisyu[10].W);
  EXPECT_TRUE(g.Zusun);
  EXPECT_EQ(-1.0, g.AreaX1);
  EXPECT_EQ(-2.0, g.AreaY1);
  EXPECT_EQ(3.0, g.AreaX2);
  EXPECT_EQ(4.0, g.AreaY2);
  EXPECT_EQ(0, g.EntN);
}

TEST(ReaderHeader, TooFewValuesChangeNothing) {
  TJGdata g;
  Parse(g, {u"hk", u"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", u"hzs 1", u"hcw 1 2 3 4 5 6 7 8 9", u"hn 1 2 3 4 "});
  EXPECT_EQ(0.0, g.Jikukaku);
  EXPECT_EQ(1.0, g.LGrpScale[0]);
  EXPECT_EQ(1189.0, g.ZumenXsize);
  EXPECT_EQ(3.0, g.Mojisyu[1].W);
  EXPECT_EQ(1.0, g.AreaX1);  // the trailing space makes n = 5: applied
}

TEST(ReaderHeader, ColourValuesAreStoredUpTo356) {
  u16string line = u"hrgb";
  for (int k = 1; k <= 400; ++k) {
    line += u' ';
    for (char c : std::to_string(k * 10)) line += static_cast<char16_t>(c);
  }
  TJGdata g;
  P::ParseLine(g, line);
  EXPECT_EQ(10, g.RGB[1]);
  EXPECT_EQ(3560, g.RGB[356]);
  EXPECT_EQ(0, g.RGB[0]);

  TJGdata h;
  P::ParseLine(h, u"hrgb 1 2 3 4 5 6 7 8 9 10");
  EXPECT_EQ(10, h.RGB[10]);  // every value present, not only the first eight
  EXPECT_EQ(0, h.RGB[11]);
}

TEST(ReaderHeader, NamesAreRebuiltWithSingleSpaces) {
  TJGdata g;
  Parse(g, {u"lg2", u"lgn  My   group ", u"ly4", u"lyn寸法　線"});
  EXPECT_EQ(u" My group ", g.LGrpName[2]);
  EXPECT_EQ(u"寸法　線", g.LayName[2 * 16 + 4]);
}

// The store builders may leave the layer group or layer outside 0..15; a
// name or state record then has no entry to write.
TEST(ReaderHeader, NamesAndStatesOfALayerOutOfRangeAreDropped) {
  TJGdata g;
  P::w_LGrp(g) = 20;
  P::w_Lay(g) = 3;
  Parse(g, {u"lgnFar", u"lynFar", u"ly5 7"});
  EXPECT_EQ(5, P::w_Lay(g));  // the layer is still selected
  P::w_LGrp(g) = -1;
  Parse(g, {u"lgnFar", u"lynFar"});
  P::w_LGrp(g) = 1;
  P::w_Lay(g) = 16;
  Parse(g, {u"lynFar"});
  for (const u16string& s : g.LGrpName) EXPECT_EQ(u"", s);
  for (const u16string& s : g.LayName) EXPECT_EQ(u"", s);
  for (int32_t s : g.LayStat) EXPECT_EQ(0, s);
}

// ---- attribute records -----------------------------------------------------------

TEST(ReaderAttr, LayerGroupAndLayerAreOneHexDigit) {
  struct Row {
    int32_t value;
    u16string_view line;
  };
  const Row rows[] = {{10, u"lgA"}, {15, u"lgf"}, {0, u"lgz"}, {0, u"lg"}, {3, u"lg3x"}, {0, u"lg-"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(Show(r.line));
    TJGdata g;
    P::ParseLine(g, r.line);
    EXPECT_EQ(r.value, P::w_LGrp(g));
    P::ParseLine(g, u16string(u"ly") + u16string(r.line.substr(2)));
    EXPECT_EQ(r.value, P::w_Lay(g));
  }
  TJGdata g;
  Parse(g, {u"lgA 3", u"lyF 9"});
  EXPECT_EQ(3, g.LGrpStat[10]);
  EXPECT_EQ(9, g.LayStat[10 * 16 + 15]);
}

TEST(ReaderAttr, FirstValueIsAlsoTheCurrentValue) {
  TJGdata g;
  Parse(g, {u"lg3", u"ly4", u"lc5", u"lt6", u"lw7", u"cn0 2.5 2.5 0.5 3", u"cn\"$First Font", u"lg9", u"ly8", u"lc2",
            u"lt3", u"lw1", u"cn4", u"cn$Second"});
  EXPECT_EQ(3, g.CurLGrp);
  EXPECT_EQ(4, g.CurLay);
  EXPECT_EQ(5, g.CurCol);
  EXPECT_EQ(6, g.CurLtp);
  EXPECT_EQ(7, g.CurWid);
  EXPECT_EQ(0, g.CurMjs);
  EXPECT_EQ(2.5, g.CurMjsW);
  EXPECT_EQ(2.5, g.CurMjsH);
  EXPECT_EQ(0.5, g.CurMjsD);
  EXPECT_EQ(3, g.CurMjsC);
  EXPECT_EQ(u"First Font", g.CurFont);
  EXPECT_EQ(9, P::w_LGrp(g));
  EXPECT_EQ(8, P::w_Lay(g));
  EXPECT_EQ(2, P::w_Col(g));
  EXPECT_EQ(3, P::w_Ltp(g));
  EXPECT_EQ(1, P::w_Wid(g));
  EXPECT_EQ(4, P::w_Mjs(g));
  EXPECT_EQ(u"Second", P::w_Font(g));
  EXPECT_TRUE(g.WidF);
  EXPECT_FALSE(P::w_FlgLGrp(g) || P::w_FlgLay(g) || P::w_FlgCol(g) || P::w_FlgLtp(g) || P::w_FlgWid(g) ||
               P::w_FlgMjs(g));
}

TEST(ReaderAttr, FirstTextKindWithoutFreeSizeKeepsTheDefaultSize) {
  TJGdata g;
  Parse(g, {u"cn0", u"cn0 1 1 1 1", u"cn$", u"cn$Later"});
  EXPECT_EQ(0, g.CurMjs);
  EXPECT_EQ(2.0, g.CurMjsW);  // the first "cn" had no free size, and only it counts
  EXPECT_EQ(1.0, P::w_MjsW(g));
  EXPECT_EQ(1, P::w_MjsC(g));
  EXPECT_EQ(u"Later", g.CurFont);  // an empty first font does not fix it
  Parse(g, {u"cn0"});
  EXPECT_EQ(1.0, P::w_MjsW(g));  // "cn0" alone keeps the free size
}

TEST(ReaderAttr, ValuesOfColourTextCodeBitsAndPointColour) {
  TJGdata g;
  Parse(g, {u"lc10 255"});
  EXPECT_EQ(10, P::w_Col(g));
  EXPECT_EQ(255, P::w_SlCol(g));
  Parse(g, {u"lc9 77", u"lc10"});
  EXPECT_EQ(255, P::w_SlCol(g));

  struct Row {
    int32_t mbs;
    u16string_view line;
  };
  for (const Row& r :
       {Row{3, u"cc3"}, Row{8, u"cc8"}, Row{0, u"cc9"}, Row{0, u"ccx"}, Row{0, u"cc"}, Row{4, u"cc45"}}) {
    SCOPED_TRACE(Show(r.line));
    P::w_Mbs(g) = 7;
    P::ParseLine(g, r.line);
    EXPECT_EQ(r.mbs, P::w_Mbs(g));
  }

  Parse(g, {u"z1", u"z1", u"z4"});
  EXPECT_EQ(9, P::w_Attr(g));
  Parse(g, {u"z5", u"pn6"});
  EXPECT_EQ(25, P::w_Attr(g));
  EXPECT_EQ(6, P::w_PtCol(g));
  P::ParseLine(g, u"0 0 1 1");
  EXPECT_EQ(0, P::w_Attr(g));
  EXPECT_EQ(25, g.EntLine[0].att.Attr);
}

// ---- indicated points ----------------------------------------------------------

TEST(ReaderIndPoint, NumberMarkerAndRange) {
  struct Row {
    int32_t k;  // entry filled, 0 = none
    int32_t sta;
    u16string_view line;
  };
  const Row rows[] = {
      {1, 0, u"hp1 100 200"},   {2, 2, u"hp2ln 100 200"}, {3, 1, u"hp3- 100 200"}, {4, 3, u"hp4ci 100 200"},
      {5, 4, u"hp5ch 100 200"}, {99, 0, u"hp99 100 200"}, {0, 0, u"hp0 100 200"},  {0, 0, u"hp100 100 200"},
      {0, 0, u"hp 100 200"},    {0, 0, u"hp1 100"},       {0, 0, u"hp-1 100 200"}, {0, 0, u"hp1-ln 100 200"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Show(r.line));
    TJGdata g;
    P::ParseLine(g, r.line);
    EXPECT_EQ(r.k ? 1 : 0, g.IPointN);
    int32_t filled = 0;
    for (size_t i = 0; i < g.IPoints.size(); ++i) {
      if (g.IPoints[i].flg) filled = static_cast<int32_t>(i);
    }
    EXPECT_EQ(r.k, filled);
    if (r.k) {
      EXPECT_EQ(100.0, g.IPoints[static_cast<size_t>(r.k)].x);
      EXPECT_EQ(200.0, g.IPoints[static_cast<size_t>(r.k)].y);
      EXPECT_EQ(r.sta, g.IPoints[static_cast<size_t>(r.k)].sta);
    }
    EXPECT_EQ(0, g.EntN);
  }
  TJGdata g;
  Parse(g, {u"hp1 1 1", u"hp1 2 2"});
  EXPECT_EQ(2, g.IPointN);  // a repeated number overwrites and still counts
  EXPECT_EQ(2.0, g.IPoints[1].x);
}

TEST(ReaderIndPoint, NumberOfTheNextEntityOnly) {
  struct Row {
    int32_t ipno;
    u16string_view line;
  };
  for (const Row& r : {Row{12, u"hhp12ci"}, Row{7, u"hhp7"}, Row{3, u"hhp3ln"}, Row{4, u"hhp4ch 1"}, Row{0, u"hhp"},
                       Row{0, u"hhp12ln3ci"} /* the last marker found ends the number */}) {
    SCOPED_TRACE(Show(r.line));
    TJGdata g;
    P::ParseLine(g, r.line);
    EXPECT_EQ(r.ipno, P::w_IPNo(g));
  }
  TJGdata g;
  Parse(g, {u"pl", u"hhp5", u"0 0 1 0", u"1 0 2 0", u"hhp6", u"ci 0 0 1", u"ci 0 0 2"});
  EXPECT_EQ(5, g.EntLine[0].att.IPNo);
  EXPECT_EQ(0, g.EntLine[1].att.IPNo);
  EXPECT_EQ(1, g.EntLine[1].CrvNo);  // "hhp" does not end the polyline
  EXPECT_EQ(6, g.EntCirc[0].att.IPNo);
  EXPECT_EQ(0, g.EntCirc[1].att.IPNo);
}

// ---- entity records --------------------------------------------------------------

TEST(ReaderEntity, FieldsOfEachKind) {
  TJGdata g;
  Parse(g, {u"lg1", u"ly2", u"lc3", u"lt4", u"lw5", u"pn6", u"lc10 65280", u"ci 1 2 3", u"ci 1 2 3 4 5 6 7", u"pt 1 2",
            u"pt 1 2 3 4 5", u"BL 1 2 部品 A", u"sc 1 2 3 4 5 6 7 8", u"so 1 2 3 4 5 6 7 8.5"});
  ASSERT_EQ((std::vector<int32_t>{kKindCircle, kKindArc, kKindPoint, kKindMark, kKindBlock, kKindSolidC, kKindSolidO}),
            Kinds(g));
  const TJwwEntAttr expectAtt{0, 1, 2, 10, 4, 5, 0};
  const auto sameAtt = [](const TJwwEntAttr& a, const TJwwEntAttr& b) {
    return a.IPNo == b.IPNo && a.LGrp == b.LGrp && a.Lay == b.Lay && a.Col == b.Col && a.Ltp == b.Ltp &&
           a.Wid == b.Wid && a.Attr == b.Attr;
  };
  EXPECT_TRUE(sameAtt(expectAtt, g.EntCirc[0].att));
  EXPECT_EQ(3.0, g.EntCirc[0].cr);
  EXPECT_EQ(4.0, g.EntArc[0].sa);
  EXPECT_EQ(5.0, g.EntArc[0].ea);
  EXPECT_EQ(6.0, g.EntArc[0].he);
  EXPECT_EQ(7.0, g.EntArc[0].ka);
  EXPECT_EQ(6, g.EntPnt[0].att.Col);  // points and marks take the point colour
  EXPECT_EQ(2.0, g.EntPnt[0].py);
  EXPECT_EQ(6, g.EntMark[0].att.Col);
  EXPECT_EQ(3.0, g.EntMark[0].bai);
  EXPECT_EQ(4.0, g.EntMark[0].ang);
  EXPECT_EQ(5, g.EntMark[0].cod);
  EXPECT_EQ(u"部品", g.EntBlk[0].nam);
  EXPECT_EQ(10, g.EntSldC[0].att.Col);  // solids keep the line colour in att
  EXPECT_EQ(65280, g.EntSldC[0].Color);
  EXPECT_EQ(7.0, g.EntSldC[0].da);
  EXPECT_EQ(8, g.EntSldC[0].fl);
  EXPECT_EQ(8.5, g.EntSldO[0].ri);
  EXPECT_EQ(6.0, g.EntSldO[0].sa);
}

TEST(ReaderEntity, TextTakesSizeAndColourFromItsKind) {
  TJGdata g;
  Parse(g, {u"hcw 1 2 3 4 5 6 7 8 9 10", u"hcc 1 2 3 4 5 6 7 8 9 10", u"lc7", u"cc4", u"cn3", u"cn\"$Font X",
            u"cv 1 2 3 4 \"a b", u"cn0 2.5 2.6 0.5 9", u"c2 1 2 3 4 a b", u"cn11", u"ck 0 0 1 0 x"});
  ASSERT_EQ(3, g.EntTextN);
  const TJwwEntText& t = g.EntText[0];
  EXPECT_EQ(1, t.no);
  EXPECT_EQ(4, t.cc);
  EXPECT_EQ(3, t.cn);
  EXPECT_EQ(3.0, t.mw);
  EXPECT_EQ(3.0, t.mh);
  EXPECT_EQ(0.0, t.md);
  EXPECT_EQ(3, t.att.Col);  // the kind's colour, not "lc7"
  EXPECT_EQ(u"Font X", t.fo);
  EXPECT_EQ(1.0, t.x1);
  EXPECT_EQ(4.0, t.y2);
  EXPECT_EQ(u"a b", t.st);
  const TJwwEntText& f = g.EntText[1];
  EXPECT_EQ(9, f.no);
  EXPECT_EQ(0, f.cn);
  EXPECT_EQ(2.5, f.mw);
  EXPECT_EQ(2.6, f.mh);
  EXPECT_EQ(0.5, f.md);
  EXPECT_EQ(9, f.att.Col);
  EXPECT_EQ(u"a", f.st);  // without the quote the text ends at the space
  EXPECT_EQ(11, g.EntText[2].cn);
  EXPECT_EQ(2.5, g.EntText[2].mw);  // a kind outside 1..10 is a free size
  EXPECT_EQ(7, g.EntText[2].no);
}

TEST(ReaderEntity, Dimensions) {
  TJGdata g;
  Parse(g, {u"msg", u"lc2", u"0 0 100 0", u"lc3", u"cs 10 5 1 0 100", u"msg", u"cs 20 5 1 0 200"});
  EXPECT_EQ((std::vector<int32_t>{kKindDim, kKindDim}), Kinds(g));
  EXPECT_EQ(0, g.EntLineN);
  const TJwwEntDim& d = g.EntDim[0];
  EXPECT_EQ(3, d.att.Col);
  EXPECT_EQ(2, d.lin.att.Col);  // the line keeps the attributes it was read with
  EXPECT_EQ(0.0, d.lin.x1);
  EXPECT_EQ(100.0, d.lin.x2);
  EXPECT_EQ(0, d.lin.CrvNo);
  EXPECT_EQ(2, d.txt.no);
  EXPECT_EQ(10.0, d.txt.x1);
  EXPECT_EQ(u"100", d.txt.st);
  EXPECT_EQ(100.0, g.EntDim[1].lin.x2);  // a dimension without a new line reuses the last one
  EXPECT_EQ(u"200", g.EntDim[1].txt.st);
  EXPECT_FALSE(P::w_DimFl(g));

  TJGdata h;
  Parse(h, {u"msg", u"ch 0 0 1 0 a", u"cs 0 0 1 0 b"});  // any other text ends the announcement
  EXPECT_EQ((std::vector<int32_t>{kKindText, kKindText}), Kinds(h));
  EXPECT_EQ(2, h.EntText[1].no);

  TJGdata k;
  Parse(k, {u"msg", u"z2", u"hhp4", u"0 0 5 5", u"ci 0 0 1", u"1 1 2 2"});
  EXPECT_EQ((std::vector<int32_t>{kKindCircle, kKindLine}), Kinds(k));
  EXPECT_EQ(5.0, k.EntSunLine.x2);
  EXPECT_EQ(2, k.EntSunLine.att.Attr);
  EXPECT_EQ(4, k.EntSunLine.att.IPNo);
  EXPECT_EQ(0, k.EntCirc[0].att.Attr);  // the line used the bits and the point number
  EXPECT_EQ(0, k.EntCirc[0].att.IPNo);
}

TEST(ReaderEntity, PolylineNumbers) {
  struct Row {
    std::vector<int32_t> crvNo;
    std::vector<u16string_view> lines;
  };
  const Row rows[] = {
      {{1, 1, 0}, {u"pl", u"0 0 1 0", u"1 0 1 1", u"#", u"2 2 3 3"}},
      {{1, 0}, {u"pl", u"0 0 1 0", u"lc2", u"1 0 1 1"}},
      {{1, 0}, {u"pl", u"0 0 1 0", u"cn$F", u"1 0 1 1"}},
      {{1, 2}, {u"pl", u"0 0 1 0", u"pl", u"1 0 1 1"}},
      {{1, 1}, {u"pl", u"0 0 1 0", u"z1", u"hp1 1 1", u"1 0 1 1"}},
      {{1, 0}, {u"pl", u"0 0 1 0", u"ci 0 0 1", u"1 0 1 1"}},
      {{0, 2}, {u"0 0 1 0", u"pl", u"msg", u"pl", u"1 0 1 1"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "row " << (&r - rows));
    TJGdata g;
    Parse(g, r.lines);
    std::vector<int32_t> crv;
    for (int32_t i = 0; i < g.EntLineN; ++i) crv.push_back(g.EntLine[static_cast<size_t>(i)].CrvNo);
    EXPECT_EQ(r.crvNo, crv);
  }
}

TEST(ReaderEntity, SolidsAreReducedByCoincidingPoints) {
  struct Row {
    int32_t kind;
    std::vector<double> points;
    u16string_view line;
  };
  const Row rows[] = {
      {kKindSolid2, {0, 0, 5, 5}, u"sl 0 0 5 5"},
      {kKindSolid2, {0, 0, 5, 5}, u"sl 0 0 0 0 5 5"},
      {kKindSolid2, {0, 0, 5, 5}, u"sl 0 0 5 5 5 5"},
      {kKindSolid3, {0, 0, 5, 5, 0, 0}, u"sl 0 0 5 5 0 0"},  // P1 = P3 alone is not tested
      {kKindSolid3, {0, 0, 5, 0, 5, 5}, u"sl 0 0 5 0 5 5"},
      {kKindSolid2, {0, 0, 7, 7}, u"sl 0 0 0 0 0 0 7 7"},
      {kKindSolid2, {0, 0, 5, 0}, u"sl 0 0 5 0 5 0 5 0"},
      {kKindSolid2, {0, 0, 5, 5}, u"sl 0 0 0 0 5 5 5 5"},
      {kKindSolid3, {0, 0, 5, 0, 5, 5}, u"sl 0 0 5 0 5 5 0 0"},
      {kKindSolid3, {0, 0, 5, 0, 5, 5}, u"sl 0 0 5 0 5 5 5 5"},
      {kKindSolid3, {0, 0, 5, 0, 7, 7}, u"sl 0 0 5 0 0 0 7 7"},
      {kKindSolid3, {0, 0, 5, 0, 7, 7}, u"sl 0 0 5 0 5 0 7 7"},
      {kKindSolid3, {0, 0, 5, 5, 7, 7}, u"sl 0 0 0 0 5 5 7 7"},
      {kKindSolid4, {0, 0, 5, 0, 5, 5, 0, 5}, u"sl 0 0 5 0 5 5 0 5"},
      {kKindSolid4, {0, 0, 5, 0, 5, 5, 0, 5}, u"sl 0 0 5 0 5 5 0 5 9 9"},
      {kKindSolid2, {0, 0, 5, 5}, u"sl 0 0 1e-12 -1e-12 5 5"},  // within 1e-12, bound included
      {kKindSolid3, {0, 0, 1.1e-12, 0, 5, 5}, u"sl 0 0 1.1e-12 0 5 5"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Show(r.line));
    TJGdata g;
    Parse(g, {u"lc10 255", u"lc4", u"z3", r.line});
    ASSERT_EQ(std::vector<int32_t>{r.kind}, Kinds(g));
    std::vector<double> pts;
    int32_t color = 0, col = 0, attr = -1;
    if (r.kind == kKindSolid2) {
      const TJwwEntSld2& s = g.EntSld2[0];
      pts = {s.x1, s.y1, s.x2, s.y2};
      color = s.Color, col = s.att.Col, attr = s.att.Attr;
    } else if (r.kind == kKindSolid3) {
      const TJwwEntSld3& s = g.EntSld3[0];
      pts = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3};
      color = s.Color, col = s.att.Col, attr = s.att.Attr;
    } else {
      const TJwwEntSld4& s = g.EntSld4[0];
      pts = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
      color = s.Color, col = s.att.Col, attr = s.att.Attr;
    }
    EXPECT_EQ(r.points, pts);
    EXPECT_EQ(255, color);
    EXPECT_EQ(4, col);
    EXPECT_EQ(4, attr);
    EXPECT_EQ(0, P::w_Attr(g));
  }
}

TEST(ReaderEntity, ArraysGrowInBlocksOf1000) {
  TJGdata g;
  for (int i = 0; i < 1000; ++i) P::ParseLine(g, u"ci 0 0 5");
  EXPECT_EQ(1000u, g.EntCirc.size());
  P::ParseLine(g, u"ci 0 0 5");
  EXPECT_EQ(1001, g.EntCircN);
  EXPECT_EQ(2000u, g.EntCirc.size());
  EXPECT_EQ(2000u, g.EntNo.size());
  EXPECT_EQ(1000, g.EntNo[1000].no);
}

// ---- whole files -------------------------------------------------------------------

TEST(ReaderFile, MissingOrUnreadableFileReadsNothing) {
  testutil::TempDir dir;
  TJGdata g;
  g.MojiCode = true;
  EXPECT_FALSE(g.OpenTempFile(dir.File("JWC_TEMP.TXT")));
  EXPECT_FALSE(g.MojiCode);
  EXPECT_FALSE(g.OpenTempFile(u""));
  EXPECT_FALSE(g.OpenTempFile(dir.path().u16string()));  // a folder
  EXPECT_EQ(0, g.EntN);

  testutil::WriteBytes(dir.FilePath("empty.txt"), "");
  EXPECT_TRUE(g.OpenTempFile(dir.File("empty.txt")));
  EXPECT_FALSE(g.MojiCode);
  EXPECT_EQ(0, g.EntN);
}

TEST(ReaderFile, LinesEndAtCrLfOrBothAndAtNul) {
  testutil::TempDir dir;
  static const char kBytes[] = "1 1 2 2\r3 3 4 4\n\n5 5 6 6\r\n7 7 8 8\0 9 9 9 9";
  testutil::WriteBytes(dir.FilePath("t.txt"), std::string(kBytes, sizeof kBytes - 1));
  TJGdata g;
  EXPECT_TRUE(g.OpenTempFile(dir.File("t.txt")));
  ASSERT_EQ(4, g.EntLineN);
  EXPECT_EQ(7.0, g.EntLine[3].x1);
  // A second call appends.
  EXPECT_TRUE(g.OpenTempFile(dir.File("t.txt")));
  EXPECT_EQ(8, g.EntLineN);
}

// A file past a MiB is read with room made from a sample of its start; a
// sample unlike the rest (lines only, then circles and texts) changes
// nothing that can be seen: counts, the block rule's lengths, the values.
TEST(ReaderFile, LargeFileWhoseStartIsUnlikeTheRest) {
  std::string bytes;
  for (int i = 0; i < 60000; ++i) bytes += std::to_string(i) + " 1 2 3\r\n";
  for (int i = 0; i < 30000; ++i) bytes += "ci " + std::to_string(i) + " 0 5\r\n";
  for (int i = 0; i < 3000; ++i) bytes += "ch 1 2 3 4 \"t" + std::to_string(i) + "\r\n";
  ASSERT_GT(bytes.size(), size_t{1} << 20);
  testutil::TempDir dir;
  testutil::WriteBytes(dir.FilePath("big.txt"), bytes);
  TJGdata g;
  ASSERT_TRUE(g.OpenTempFile(dir.File("big.txt")));
  EXPECT_EQ(93000, g.EntN);
  EXPECT_EQ(93000u, g.EntNo.size());
  ASSERT_EQ(60000, g.EntLineN);
  EXPECT_EQ(60000u, g.EntLine.size());
  EXPECT_EQ(59999.0, g.EntLine[59999].x1);
  ASSERT_EQ(30000, g.EntCircN);
  EXPECT_EQ(30000u, g.EntCirc.size());
  EXPECT_EQ(29999.0, g.EntCirc[29999].cx);
  ASSERT_EQ(3000, g.EntTextN);
  EXPECT_EQ(3000u, g.EntText.size());
  EXPECT_EQ(u"t2999", g.EntText[2999].st);
  EXPECT_EQ(kKindText, g.EntNo[92999].yn);
  EXPECT_EQ(2999, g.EntNo[92999].no);
}

// The whole result of a read: complete or why not, the "hq" line, bytes
// that did not decode. Only Complete may be written back as a result.
TEST(ReaderFile, ResultTellsCompleteFromIncomplete) {
  testutil::TempDir dir;
  testutil::WriteBytes(dir.FilePath("host.txt"), "hq\r\n1 1 2 2\r\n");
  testutil::WriteBytes(dir.FilePath("nohq.txt"), "1 1 2 2\r\nhq\r\n");
  testutil::WriteBytes(dir.FilePath("ended.txt"), std::string("hq\r\n1 1 2 2\r\n\0 3 3 4 4\r\n", 24));
  testutil::WriteBytes(dir.FilePath("bad8.txt"), "\xEF\xBB\xBFhq\r\nch 0 0 1 0 \xFF\r\n");
  testutil::WriteBytes(dir.FilePath("bad932.txt"), "hq\r\nch 0 0 1 0 \x81\r\n");
  testutil::WriteBytes(dir.FilePath("good8.txt"), "\xEF\xBB\xBFhq\r\nch 0 0 1 0 \xEF\xBF\xBD\r\n");
  struct TCase {
    std::string name;
    TJwwReadStatus status;
    bool opened;  // OpenTempFile's boolean, as documented before
    bool hq, invalid;
    int32_t lines;
  };
  const TCase cases[] = {
      {"host.txt", TJwwReadStatus::Complete, true, true, false, 1},
      {"nohq.txt", TJwwReadStatus::Complete, true, false, false, 1},
      {"ended.txt", TJwwReadStatus::EndedAtNul, true, true, false, 1},
      {"bad8.txt", TJwwReadStatus::Complete, true, true, true, 0},
      {"bad932.txt", TJwwReadStatus::Complete, true, true, true, 0},
      {"good8.txt", TJwwReadStatus::Complete, true, true, false, 0},  // a real U+FFFD is no invalid byte
      {"absent.txt", TJwwReadStatus::Missing, false, false, false, 0},
      {"", TJwwReadStatus::NotAFile, false, false, false, 0},  // the folder itself
  };
  std::string probe;
  const bool cp932 = platform::Utf16ToAnsi(u"あ", probe) && probe == "\x82\xA0";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.name == "bad932.txt" && !cp932) continue;  // another code page may hold the byte
    TJGdata g;
    EXPECT_EQ(TJwwReadStatus::NotRead, g.LastRead().status);
    const std::u16string fn = c.name.empty() ? dir.path().u16string() : dir.File(c.name);
    EXPECT_EQ(c.opened, g.OpenTempFile(fn));
    const TJwwReadResult& r = g.LastRead();
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ(c.status == TJwwReadStatus::Complete, r.complete());
    EXPECT_EQ(c.hq, r.beganWithHq);
    EXPECT_EQ(c.invalid, r.hadInvalid);
    EXPECT_EQ(c.lines, g.EntLineN);
    EXPECT_FALSE(r.Message().empty());
    TJGdata again;
    EXPECT_EQ(c.status, again.ReadTempFile(fn).status);
  }
  TJGdata g;
  EXPECT_EQ(TJwwReadStatus::Missing, g.ReadTempFile(u"").status);
}

#if defined(__linux__)
TEST(ReaderFile, UnreadableFileCarriesTheSystemsReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  testutil::TempDir dir;
  testutil::WriteBytes(dir.FilePath("t.txt"), "hq\r\n");
  std::filesystem::permissions(dir.FilePath("t.txt"), std::filesystem::perms::none);
  TJGdata g;
  EXPECT_FALSE(g.OpenTempFile(dir.File("t.txt")));
  EXPECT_EQ(TJwwReadStatus::Unreadable, g.LastRead().status);
  EXPECT_EQ(u"Permission denied", g.LastRead().systemMessage);
  EXPECT_EQ(u"cannot be read (Permission denied)", g.LastRead().Message());
}
#endif

// A name the system spells in bytes that are not UTF-8 (POSIX) or in UTF-16
// that is not well formed (Windows) is classified as any other name: a
// missing one is not found (it once read as out of memory); on POSIX a
// folder is no file and an existing file is read.
TEST(ReaderFile, FailureOfANameThatIsNotUnicodeHasItsTrueReason) {
  testutil::TempDir dir;
#ifdef _WIN32
  const std::u16string odd = dir.path().u16string() + u"\\odd-\xD800";
#else
  const std::u16string odd = platform::PathFromBytes(dir.path().native() + "/odd-\xFF");
#endif
  TJGdata plain;
  const TJwwReadResult& expected = plain.ReadTempFile(dir.File("missing.txt"));
  ASSERT_EQ(TJwwReadStatus::Missing, expected.status);
  EXPECT_EQ(0u, expected.Message().find(u"file not found"));

  TJGdata g;
  const TJwwReadResult& missing = g.ReadTempFile(odd + u".txt");
  EXPECT_EQ(TJwwReadStatus::Missing, missing.status);
  EXPECT_EQ(expected.Message(), missing.Message());

#ifndef _WIN32
  // (Wine cannot give such a name to a file of the system below it.)
  ASSERT_TRUE(platform::WriteFileAtomic(odd + u".txt", "hq\r\n1 1 2 2\r\n"));
  EXPECT_EQ(TJwwReadStatus::Complete, g.ReadTempFile(odd + u".txt").status);
  EXPECT_EQ(1, g.EntLineN);
  ASSERT_EQ(0, ::mkdir(platform::PathToBytes(odd + u"-folder").c_str(), 0700));
  EXPECT_EQ(TJwwReadStatus::NotAFile, TJGdata().ReadTempFile(odd + u"-folder").status);
  if (::geteuid() != 0) {
    ASSERT_EQ(0, ::chmod(platform::PathToBytes(odd + u".txt").c_str(), 0));
    TJGdata denied;
    EXPECT_EQ(u"cannot be read (Permission denied)", denied.ReadTempFile(odd + u".txt").Message());
  }
  const std::filesystem::path native = dir.path().native() + "/odd-\xFF-missing.txt";
  EXPECT_EQ(TJwwReadStatus::Missing, TJGdata().ReadTempFile(native).status);
#endif
}

#ifdef _WIN32
// Another process holds the file open without sharing, as an indexer or an
// editor may while the tool starts.
TEST(ReaderFile, FileHeldWithoutSharingIsUnreadable) {
  testutil::TempDir dir;
  testutil::WriteBytes(dir.FilePath("t.txt"), "hq\r\n1 1 2 2\r\n");
  const std::wstring name = dir.FilePath("t.txt").wstring();
  HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  TJGdata g;
  EXPECT_FALSE(g.OpenTempFile(dir.File("t.txt")));
  EXPECT_EQ(TJwwReadStatus::Unreadable, g.LastRead().status);
  EXPECT_EQ(0, g.EntN);
  CloseHandle(h);
  EXPECT_TRUE(g.OpenTempFile(dir.File("t.txt")));
  EXPECT_EQ(TJwwReadStatus::Complete, g.LastRead().status);
}
#endif

TEST(ReaderFile, CodePage932) {
  // Under a code page other than 932 the fixture's bytes mean other characters.
  std::string probe;
  if (!platform::Utf16ToAnsi(u"あ", probe) || probe != "\x82\xA0") GTEST_SKIP() << "ANSI code page is not 932";
  TJGdata g;
  ASSERT_TRUE(g.OpenTempFile((testutil::DataDir() / "reader_cp932.txt").u16string()));
  EXPECT_FALSE(g.MojiCode);
  EXPECT_EQ(30.0, g.Jikukaku);
  EXPECT_EQ(0.5, g.LGrpScale[15]);
  EXPECT_EQ(420.0, g.AreaX2);
  EXPECT_EQ(u"ＭＳ ゴシック", g.CurFont);
  EXPECT_EQ(u"一般", g.LGrpName[0]);
  EXPECT_EQ(u"寸法　線", g.LayName[0]);
  EXPECT_TRUE(g.IPoints[1].flg);
  EXPECT_EQ(200.0, g.IPoints[1].y);
  EXPECT_EQ(1, g.CurCol);
  ASSERT_EQ((std::vector<int32_t>{kKindText, kKindText, kKindLine}), Kinds(g));
  EXPECT_EQ(u"日本語　テキスト", g.EntText[0].st);
  EXPECT_EQ(3, g.EntText[0].att.Col);  // text kind 3, not "lc5"
  EXPECT_EQ(3.5, g.EntText[0].mw);
  EXPECT_EQ(0.5, g.EntText[0].md);
  EXPECT_EQ(u"ＭＳ ゴシック", g.EntText[0].fo);
  EXPECT_EQ(u"ﾊﾝｶｸ", g.EntText[1].st);
  EXPECT_EQ(2, g.EntText[1].no);
  EXPECT_EQ(2, g.EntLine[0].att.Lay);
  EXPECT_EQ(3, g.EntLine[0].att.Col);
  EXPECT_EQ(100.0, g.EntLine[0].x2);
}

TEST(ReaderFile, Utf8WithSignatureAndACharacterOutsideTheBmp) {
  TJGdata g;
  ASSERT_TRUE(g.OpenTempFile((testutil::DataDir() / "reader_utf8.txt").u16string()));
  EXPECT_TRUE(g.MojiCode);
  EXPECT_EQ(u"游ゴシック", g.CurFont);
  ASSERT_EQ((std::vector<int32_t>{kKindText, kKindBlock, kKindLine, kKindLine}), Kinds(g));
  EXPECT_EQ(u"\U00020BB7野家の看板", g.EntText[0].st);
  EXPECT_EQ(u"\U00020BB7", g.EntBlk[0].nam);
  EXPECT_EQ(1, g.EntBlk[0].att.LGrp);
  EXPECT_EQ(2, g.EntBlk[0].att.Lay);
  EXPECT_EQ(1, g.EntLine[0].CrvNo);
  EXPECT_EQ(1, g.EntLine[1].CrvNo);
}

TEST(ReaderFile, Utf16BigEndian) {
  TJGdata g;
  ASSERT_TRUE(g.OpenTempFile((testutil::DataDir() / "reader_utf16be.txt").u16string()));
  EXPECT_FALSE(g.MojiCode);
  EXPECT_EQ(0, g.CurMjs);
  EXPECT_EQ(3, g.CurMjsC);
  ASSERT_EQ((std::vector<int32_t>{kKindText, kKindCircle, kKindPoint}), Kinds(g));
  EXPECT_EQ(u"縦書き 文字", g.EntText[0].st);
  EXPECT_EQ(2.5, g.EntText[0].mw);
  EXPECT_EQ(3, g.EntText[0].att.Col);
  EXPECT_EQ(5.0, g.EntCirc[0].cr);
  EXPECT_EQ(2.0, g.EntPnt[0].py);
}

}  // namespace

namespace {

// Every text in force of one font shares that font's one copy: with a copy
// per text, one long font name and many texts took gigabytes.
TEST(ReaderFile, TextsShareTheFontInForce) {
  testutil::TempDir dir;
  const std::string font(20000, 'F');
  std::string bytes = "hq\r\ncn$" + font + "\r\n";
  for (int i = 0; i < 3000; ++i) bytes += "ch 0 0 1 0 a\r\n";
  bytes += "cn$B\r\nch 0 0 1 0 b\r\nmsg\r\n0 0 1 0\r\ncs 0 0 1 0 c\r\n";
  testutil::WriteBytes(dir.FilePath("t.txt"), bytes);
  TJGdata g;
  ASSERT_TRUE(g.OpenTempFile(dir.File("t.txt")));
  ASSERT_EQ(3001, g.EntTextN);
  const std::u16string wide(font.begin(), font.end());
  EXPECT_EQ(wide, g.EntText[0].fo);
  for (int32_t i = 1; i < 3000; ++i) ASSERT_TRUE(g.EntText[0].fo.SharesWith(g.EntText[static_cast<size_t>(i)].fo));
  EXPECT_EQ(u"B", g.EntText[3000].fo);
  EXPECT_TRUE(g.EntText[3000].fo.SharesWith(g.EntDim[0].txt.fo));
  // A new value is the holder's own; the others keep theirs.
  g.EntText[1].fo = u"Other";
  EXPECT_EQ(wide, g.EntText[2].fo.str());
  // Written back, each font once where it changes, as before.
  g.S_Init();
  g.StopEmission = {};
  g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  int32_t fonts = 0;
  for (int32_t i = 0; i < g.t_MemN; ++i) fonts += g.t_Mem[static_cast<size_t>(i)].str().starts_with(u"cn\"$") ? 1 : 0;
  EXPECT_EQ(4, fonts);  // the long one, "Other", the long one again, "B" (the dimension text keeps it)
}

}  // namespace
