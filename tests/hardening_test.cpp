// Hostile exchange files and failing disks. No file, however malformed, may
// crash the tool, hang it or cost more than linear time, and no failing disk
// may leave the host a damaged exchange file. The small hostile files are in
// tests/data/bad (see EXPECTED.md there); the large ones are generated here.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/probe.h"
#include "tests/testutil.h"
#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/platform/Platform.h"
#include "tsurane/text/TextFile.h"

#ifdef JW_HARDEN_WITH_APP
#include "app/Unit1.h"
#include "tools/cli/Cli.h"
#include "ui/headless/Headless.h"
#endif

#if defined(__linux__)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using testutil::AnsiIsCp932;
using testutil::kBom;
using testutil::ReadBytes;
using testutil::TempDir;
using testutil::WriteBytes;

fs::path BadDir() { return testutil::DataDir() / "bad"; }

// The tool's whole path on one store: read, reset the writer, "hd", every
// entity in file order.
void ReadEmit(const std::u16string& in, TJGdata& g) {
  g.OpenTempFile(in);
  g.S_Init();
  g.SendMem(u"hd");
  g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
}

// A text as ASCII: other code units as \\x and their hexadecimal value.
std::string Esc(const std::u16string& s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char16_t c : s) {
    if (c >= 0x20 && c < 0x7F && c != u'\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 15];
    }
  }
  return out;
}

// Every entity of the store in file order, with the attributes and fields
// that the writer writes for its kind, as one text: what the host takes from
// the file. Fields a kind's records do not carry (the line type of a text or
// a solid, the width of most solids, a solid's RGB value unless its colour is
// 10, the indicated-point number, the dimension line's own attribute bits)
// only echo whatever the reader's state was, and are left out.
std::string Describe(const TJGdata& g) {
  std::ostringstream o;
  o.precision(17);
  const auto layers = [&o](const TJwwEntAttr& a) { o << ' ' << a.LGrp << ' ' << a.Lay << ' ' << a.Attr; };
  const auto text = [&o](const TJwwEntText& t) {
    o << " | " << t.att.Col << ' ' << t.no << ' ' << t.cc << ' ' << t.cn << ' ' << t.mw << ' ' << t.mh << ' ' << t.md
      << ' ' << t.x1 << ' ' << t.y1 << ' ' << t.x2 << ' ' << t.y2 << " [" << Esc(t.fo) << "] [" << Esc(t.st) << ']';
  };
  const auto solid = [&o, &layers](const TJwwEntAttr& a, int32_t rgb) {
    layers(a);
    o << ' ' << a.Col << ' ' << (a.Col == 10 ? rgb : 0) << " |";
  };
  for (int32_t i = 0; i < g.EntN; ++i) {
    const TJwwEntNo& en = g.EntNo[static_cast<size_t>(i)];
    const size_t k = static_cast<size_t>(en.no);
    o << en.yn;
    switch (en.yn) {
      case kKindLine: {
        const TJwwEntLine& e = g.EntLine[k];
        layers(e.att);
        o << ' ' << e.att.Col << ' ' << e.att.Ltp << ' ' << e.att.Wid << " | " << e.x1 << ' ' << e.y1 << ' ' << e.x2
          << ' ' << e.y2;
        break;
      }
      case kKindCircle: {
        const TJwwEntCircle& e = g.EntCirc[k];
        layers(e.att);
        o << ' ' << e.att.Col << ' ' << e.att.Ltp << ' ' << e.att.Wid << " | " << e.cx << ' ' << e.cy << ' ' << e.cr;
        break;
      }
      case kKindArc: {
        const TJwwEntArc& e = g.EntArc[k];
        layers(e.att);
        o << ' ' << e.att.Col << ' ' << e.att.Ltp << ' ' << e.att.Wid << " | " << e.cx << ' ' << e.cy << ' ' << e.cr
          << ' ' << e.sa << ' ' << e.ea << ' ' << e.he << ' ' << e.ka;
        break;
      }
      case kKindText:
        layers(g.EntText[k].att);
        text(g.EntText[k]);
        break;
      case kKindPoint: {
        const TJwwEntPnt& e = g.EntPnt[k];
        layers(e.att);
        o << ' ' << e.att.Col << ' ' << e.att.Wid << " | " << e.px << ' ' << e.py;
        break;
      }
      case kKindMark: {
        const TJwwEntMark& e = g.EntMark[k];
        layers(e.att);
        o << ' ' << e.att.Col << ' ' << e.att.Wid << " | " << e.px << ' ' << e.py << ' ' << e.bai << ' ' << e.ang << ' '
          << e.cod;
        break;
      }
      case kKindDim: {
        const TJwwEntDim& e = g.EntDim[k];
        layers(e.att);
        o << ' ' << e.lin.att.Col << ' ' << e.lin.att.Ltp << ' ' << e.lin.att.Wid << " | " << e.lin.x1 << ' '
          << e.lin.y1 << ' ' << e.lin.x2 << ' ' << e.lin.y2;
        text(e.txt);
        break;
      }
      case kKindSolid2: {
        const TJwwEntSld2& e = g.EntSld2[k];
        solid(e.att, e.Color);
        o << ' ' << e.att.Wid << ' ' << e.x1 << ' ' << e.y1 << ' ' << e.x2 << ' ' << e.y2;
        break;
      }
      case kKindSolid3: {
        const TJwwEntSld3& e = g.EntSld3[k];
        solid(e.att, e.Color);
        o << ' ' << e.x1 << ' ' << e.y1 << ' ' << e.x2 << ' ' << e.y2 << ' ' << e.x3 << ' ' << e.y3;
        break;
      }
      case kKindSolid4: {
        const TJwwEntSld4& e = g.EntSld4[k];
        solid(e.att, e.Color);
        o << ' ' << e.x1 << ' ' << e.y1 << ' ' << e.x2 << ' ' << e.y2 << ' ' << e.x3 << ' ' << e.y3 << ' ' << e.x4
          << ' ' << e.y4;
        break;
      }
      case kKindSolidC:
      case kKindSolidE: {
        const TJwwEntSldC& e = en.yn == kKindSolidC ? g.EntSldC[k] : g.EntSldE[k];
        solid(e.att, e.Color);
        if (en.yn == kKindSolidE) o << ' ' << e.att.Wid;
        o << ' ' << e.cx << ' ' << e.cy << ' ' << e.cr << ' ' << e.he << ' ' << e.ka << ' ' << e.sa << ' ' << e.da
          << ' ' << e.fl;
        break;
      }
      case kKindSolidO:
      case kKindSolidG: {
        const TJwwEntSldD& e = en.yn == kKindSolidO ? g.EntSldO[k] : g.EntSldG[k];
        solid(e.att, e.Color);
        o << ' ' << e.cx << ' ' << e.cy << ' ' << e.cr << ' ' << e.he << ' ' << e.ka << ' ' << e.sa << ' ' << e.da
          << ' ' << e.ri;
        break;
      }
      default:
        break;  // block insertions are not written back
    }
    o << '\n';
  }
  return o.str();
}

// Saves what the tool makes of `in` to out1, reads that back and saves it
// again to out2. The host must be able to read the first save, and what it
// reads must be a fixed point: the second save reads back as the same
// entities with the same attributes. (The bytes may differ: attribute records
// issued for an entity that its command then drops, as degenerate geometry,
// are not read back as such.)
void ExpectSavedFileReadsBack(const std::u16string& in, const fs::path& out1, const fs::path& out2) {
  TJGdata g;
  ReadEmit(in, g);
  ASSERT_TRUE(g.SaveTempFile(out1.u16string()));
  const std::string first = ReadBytes(out1);
  const std::string head = g.MojiCode ? kBom + "hd\r\n" : "hd\r\n";
  ASSERT_EQ(head, first.substr(0, head.size()));
  ASSERT_EQ("\r\n", first.substr(first.size() - 2));

  TJGdata back;
  ASSERT_TRUE(back.OpenTempFile(out1.u16string()));
  EXPECT_EQ(g.MojiCode, back.MojiCode);
  back.S_Init();
  back.SendMem(u"hd");
  back.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  ASSERT_TRUE(back.SaveTempFile(out2.u16string()));
  TJGdata again;
  ASSERT_TRUE(again.OpenTempFile(out2.u16string()));
  // Compared as a whole, but printed only in part: a large file would flood the log.
  const std::string a = Describe(back), b = Describe(again);
  size_t d = 0;
  while (d < a.size() && d < b.size() && a[d] == b[d]) ++d;
  const size_t from = a.rfind('\n', d) == std::string::npos ? 0 : a.rfind('\n', d) + 1;
  EXPECT_TRUE(a == b) << "the saved file does not read back to itself; first difference:\n"
                      << a.substr(from, 200) << "\nagainst\n"
                      << b.substr(from, 200);
}

// Every file of the folder, but those named.
std::vector<std::string> OtherFiles(const fs::path& dir, const std::vector<std::string>& known) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) out.push_back(name);
  }
  return out;
}

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

std::u16string Repeat16(const std::u16string& s, size_t n) {
  std::u16string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// UTF-16 bytes of an ASCII text with lone surrogates spliced in at '#'.
std::string Utf16LeWithLoneHigh(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    if (c == '#') {
      out += '\0';
      out += '\xD8';
    } else {
      out += c;
      out += '\0';
    }
  }
  return out;
}

// ---- the stored corpus --------------------------------------------------------------

struct TBadFile {
  const char* name;
  bool mojiCode;
  std::function<void(const TJGdata&)> check;
};

std::u16string St(const TJGdata& g, int32_t i) { return g.EntText[static_cast<size_t>(i)].st; }

// The strings of the first texts, in array order.
void ExpectTexts(const TJGdata& g, const std::vector<std::u16string>& expected) {
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i], St(g, static_cast<int32_t>(i)));
  }
}

TEST(BadCorpus, EveryFileLoadsAsExpectedAndItsSaveReadsBack) {
  const std::vector<TBadFile> rows = {
      {"cp932_invalid.txt", false,
       [](const TJGdata& g) {
         // Invalid bytes cost only themselves: no line break, quote or ASCII
         // character after them is swallowed. How many U+FFFD they become is
         // the code page converter's business.
         ASSERT_EQ(5, g.EntTextN);
         ASSERT_EQ(2, g.EntCircN);
         EXPECT_EQ(7, g.EntN);
         const char16_t first[] = u"ABDFH";
         const char16_t last[] = u"\0CEG\0";
         for (int32_t i = 0; i < 5; ++i) {
           SCOPED_TRACE(i);
           const std::u16string st = St(g, i);
           ASSERT_FALSE(st.empty());
           EXPECT_EQ(first[i], st.front());
           if (last[i] != 0) {
             EXPECT_EQ(last[i], st.back());
           }
           EXPECT_EQ(std::u16string::npos, st.find_first_of(u"\r\n"));
         }
         if (AnsiIsCp932()) {
           EXPECT_EQ(u"F亜G", St(g, 3));
         }
         EXPECT_EQ(0.0, g.EntCirc[0].cr);  // "5" and an invalid byte is no number
         EXPECT_EQ(1.0, g.EntCirc[1].cr);
       }},
      {"utf8_invalid.txt", true,
       [](const TJGdata& g) {
         ASSERT_EQ(6, g.EntTextN);
         ASSERT_EQ(1, g.EntCircN);
         ExpectTexts(g, {u"A\uFFFDB", u"C\uFFFD\uFFFDD", u"E\uFFFD\uFFFD\uFFFDF", u"G\uFFFD\uFFFD\uFFFD\uFFFDH",
                         u"I\uFFFD", u"J\uFFFD"});
       }},
      {"utf16le_surrogates.txt", false,
       [](const TJGdata& g) {
         ASSERT_EQ(5, g.EntTextN);
         ASSERT_EQ(1, g.EntCircN);
         ExpectTexts(g, {u"A\xD800"
                         u"B",
                         u"C\xDC00"
                         u"D",
                         u"E\xDC00\xD800"
                         u"F",
                         u"G\U0001F600H", u"I\xD800"});
       }},
      {"utf16be_odd.txt", false,
       [](const TJGdata& g) {
         ASSERT_EQ(1, g.EntCircN);
         ASSERT_EQ(1, g.EntTextN);
         EXPECT_EQ(u"odd\uFFFD", St(g, 0));
       }},
      {"utf16le_one_byte.txt", false, [](const TJGdata& g) { EXPECT_EQ(0, g.EntN); }},
      {"nul_middle.txt", false,
       [](const TJGdata& g) {
         // The text ends at the NUL, in the middle of the third line.
         ASSERT_EQ(2, g.EntCircN);
         EXPECT_EQ(2, g.EntN);
         EXPECT_EQ(1.0, g.EntCirc[1].cr);
       }},
      {"nul_middle_utf16le.txt", false,
       [](const TJGdata& g) {
         ASSERT_EQ(1, g.EntTextN);
         EXPECT_EQ(1, g.EntN);
         EXPECT_EQ(u"ab", St(g, 0));
       }},
      {"hp_numbers.txt", false,
       [](const TJGdata& g) {
         // Only 99 and 1 are point numbers; no number wraps into range.
         EXPECT_EQ(2, g.IPointN);
         for (size_t k = 0; k < g.IPoints.size(); ++k) {
           SCOPED_TRACE(k);
           EXPECT_EQ(k == 1 || k == 99, g.IPoints[k].flg);
         }
         EXPECT_EQ(7.0, g.IPoints[99].x);
         EXPECT_EQ(0, g.IPoints[99].sta);
         EXPECT_EQ(8.0, g.IPoints[1].y);
         EXPECT_EQ(2, g.IPoints[1].sta);
         ASSERT_EQ(2, g.EntCircN);
         EXPECT_EQ(0, g.EntCirc[0].att.IPNo);
         EXPECT_EQ(2147483647, g.EntCirc[1].att.IPNo);
       }},
      {"layer_digits.txt", false,
       [](const TJGdata& g) {
         ASSERT_EQ(3, g.EntCircN);
         const int32_t lgrp[] = {0, 15, 0};
         for (int32_t i = 0; i < 3; ++i) {
           SCOPED_TRACE(i);
           EXPECT_EQ(lgrp[i], g.EntCirc[static_cast<size_t>(i)].att.LGrp);
           EXPECT_EQ(0, g.EntCirc[static_cast<size_t>(i)].att.Lay);
         }
         EXPECT_EQ(7, g.LGrpStat[0]);
         EXPECT_EQ(5, g.LGrpStat[15]);
         EXPECT_EQ(8, g.LayStat[0]);
         EXPECT_EQ(6, g.LayStat[15 * 16]);
         EXPECT_EQ(u"NONE", g.LGrpName[0]);
         EXPECT_EQ(u"ZERO", g.LayName[0]);
         EXPECT_EQ(0, g.CurLGrp);
         EXPECT_EQ(0, g.CurLay);
       }},
      {"hrgb_1000.txt", false,
       [](const TJGdata& g) {
         // The second record overwrites the first eight numbers; 1 exceeds 32
         // bits and reads as 0; numbers past 356 have no place.
         const int32_t head[] = {0, 0, 1, 2, 3, 4, 5, 6, 7};
         for (int32_t k = 1; k <= 356; ++k) {
           SCOPED_TRACE(k);
           EXPECT_EQ(k <= 8 ? head[k] : k, g.RGB[static_cast<size_t>(k)]);
         }
       }},
  };
  TempDir dir;
  for (const TBadFile& row : rows) {
    SCOPED_TRACE(row.name);
    const std::u16string in = (BadDir() / row.name).u16string();
    ASSERT_TRUE(fs::exists(BadDir() / row.name));
    TJGdata g;
    EXPECT_TRUE(g.OpenTempFile(in));
    EXPECT_EQ(row.mojiCode, g.MojiCode);
    row.check(g);
    ExpectSavedFileReadsBack(in, dir.FilePath("out1.txt"), dir.FilePath("out2.txt"));
  }
}

// The writer's 15 digits round the largest double up to a text past the
// range ("1.79769313486232E308"); it must read back as the largest double,
// not as 0.
TEST(BadCorpus, LargestDoubleSurvivesTheRoundTrip) {
  const std::u16string in = (BadDir() / "number_edges.txt").u16string();
  TJGdata g;
  ASSERT_TRUE(g.OpenTempFile(in));
  ASSERT_EQ(4, g.EntCircN);
  EXPECT_EQ(1.7976931348623157e308, g.EntCirc[0].cx);
  EXPECT_EQ(-1.7976931348623157e308, g.EntCirc[0].cy);
  EXPECT_EQ(4.9e-324, g.EntCirc[1].cx);
  EXPECT_EQ(-4.9e-324, g.EntCirc[1].cy);
  EXPECT_EQ(1.7976931348623157e308, g.EntCirc[2].cx);  // the writer's text of the largest double
  EXPECT_EQ(1.7976931348623157e308, g.EntCirc[3].cx);  // past the range: saturates
  EXPECT_EQ(0.0, g.EntCirc[3].cy);                     // below it: rounds to zero
  TempDir dir;
  ExpectSavedFileReadsBack(in, dir.FilePath("out1.txt"), dir.FilePath("out2.txt"));
  TJGdata back;
  ASSERT_TRUE(back.OpenTempFile(dir.File("out1.txt")));
  ASSERT_LE(1, back.EntCircN);
  EXPECT_EQ(1.7976931348623157e308, back.EntCirc[0].cx);
}

// A text kind outside 1..10 is read as the free size in force. Written back
// as "cn73" the text would take whatever free size is in force where the
// host reads it; only the free-size form carries its own size and colour.
TEST(BadCorpus, TextKindBeyondTenKeepsItsSizeAndColour) {
  const std::u16string in = (BadDir() / "text_kind_73.txt").u16string();
  TJGdata g;
  ASSERT_TRUE(g.OpenTempFile(in));
  ASSERT_EQ(1, g.EntTextN);
  EXPECT_EQ(73, g.EntText[0].cn);
  EXPECT_EQ(5.0, g.EntText[0].mw);
  EXPECT_EQ(3, g.EntText[0].att.Col);
  TempDir dir;
  TJGdata first;
  ReadEmit(in, first);
  ASSERT_TRUE(first.SaveTempFile(dir.File("out.txt")));
  TJGdata back;
  ASSERT_TRUE(back.OpenTempFile(dir.File("out.txt")));
  ASSERT_EQ(1, back.EntTextN);
  const TJwwEntText& t = back.EntText[0];
  EXPECT_EQ(5.0, t.mw);
  EXPECT_EQ(5.0, t.mh);
  EXPECT_EQ(0.5, t.md);
  EXPECT_EQ(3, t.att.Col);
}

// Attribute bits belong to the one entity they precede. The writer issues
// them before the entity command, which drops a circle of radius 0: the bits
// then stand before the next entity, and the host gives them to that one.
TEST(BadCorpus, AttributeBitsOfADroppedEntityDoNotReachTheNext) {
  const std::u16string in = (BadDir() / "attr_bits_dropped.txt").u16string();
  TJGdata g;
  ASSERT_TRUE(g.OpenTempFile(in));
  ASSERT_EQ(1, g.EntCircN);
  EXPECT_EQ(2, g.EntCirc[0].att.Attr);
  ASSERT_EQ(1, g.EntPntN);
  EXPECT_EQ(0, g.EntPnt[0].att.Attr);
  TempDir dir;
  TJGdata first;
  ReadEmit(in, first);
  ASSERT_TRUE(first.SaveTempFile(dir.File("out.txt")));
  TJGdata back;
  ASSERT_TRUE(back.OpenTempFile(dir.File("out.txt")));
  EXPECT_EQ(0, back.EntCircN);  // dropped as degenerate, as the writer's rules say
  ASSERT_EQ(1, back.EntPntN);
  EXPECT_EQ(0, back.EntPnt[0].att.Attr);
}

// The store builders accept any layer group or layer; the reader must not
// index its tables with them afterwards, and the writer must not fault on
// them.
TEST(BadCorpus, LayerIndicesOutOfRangeFromTheStoreBuilders) {
  const int32_t values[] = {20, 16, -1, -2147483647 - 1, 2147483647};
  for (int32_t v : values) {
    SCOPED_TRACE(v);
    TJGdata g;
    g.A_LGrp(v);
    TStoreProbe::ParseLine(g, u"lgnOUT");
    TStoreProbe::ParseLine(g, u"lynOUT");
    TStoreProbe::ParseLine(g, u"ly3 9");
    g.A_Lay(v);
    TStoreProbe::ParseLine(g, u"lynOUT2");
    TStoreProbe::ParseLine(g, u"ci 0 0 5");
    g.A_LGrp(2);
    TStoreProbe::ParseLine(g, u"lynOUT3");
    TStoreProbe::ParseLine(g, u"ly4 9");
    for (const std::u16string& name : g.LGrpName) EXPECT_EQ(u"", name);
    for (const std::u16string& name : g.LayName) EXPECT_EQ(u"", name);
    // Only the last "ly" found both indices in range: group 2, layer 4.
    for (size_t i = 0; i < g.LayStat.size(); ++i) EXPECT_EQ(i == 2 * 16 + 4 ? 9 : 0, g.LayStat[i]);
    ASSERT_EQ(1, g.EntCircN);
    EXPECT_EQ(v, g.EntCirc[0].att.LGrp);
    g.S_Init();
    g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_LT(0, g.t_MemN);
  }
}

#if defined(__linux__)
// Names that are no regular file: a pipe without a writer would block a
// plain open forever, a device never ends. Neither is read.
TEST(BadCorpus, PipeAndDeviceAreNotRead) {
  TempDir dir;
  const fs::path fifo = dir.FilePath("JWC_TEMP.TXT"), dev = dir.FilePath("zero.txt");
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  fs::create_symlink("/dev/zero", dev);
  for (const fs::path& p : {fifo, dev}) {
    SCOPED_TRACE(p.string());
    TJGdata g;
    EXPECT_FALSE(g.OpenTempFile(p.u16string()));
    EXPECT_EQ(0, g.EntN);
  }
}
#endif

// ---- generated hostile patterns: loading and linear time -----------------------------

// A hostile file of about `size` units of its pattern, with what it must load
// as at any size.
struct TPattern {
  const char* name;
  size_t size;  // the size that the corpus asks for; linearity compares a quarter of it
  std::function<std::string(size_t)> make;
  std::function<void(const TJGdata&, size_t)> check;
};

std::vector<TPattern> Patterns() {
  return {
      {"line of 10^6 characters in a text", 1000000,
       [](size_t n) { return "hq\r\nch 0 0 10 0 \"" + std::string(n, 'a') + "\r\nci 0 0 5\r\n"; },
       [](const TJGdata& g, size_t n) {
         ASSERT_EQ(1, g.EntTextN);
         EXPECT_EQ(n, g.EntText[0].st.size());
         EXPECT_EQ(1, g.EntCircN);
       }},
      {"line of 10^6 characters in one field", 1000000,
       [](size_t n) { return std::string(n, 'x') + "\r\nci 0 0 5\r\n"; },
       [](const TJGdata& g, size_t) { EXPECT_EQ(1, g.EntN); }},
      {"line of 10^6 spaces and tabs", 1000000, [](size_t n) { return Repeat(" \t", n / 2) + "\r\nci 0 0 5\r\n"; },
       [](const TJGdata& g, size_t) { EXPECT_EQ(1, g.EntN); }},
      {"line of 10^6 control characters", 1000000,
       [](size_t n) { return "ci 0 0 5" + std::string(n, '\x01') + "\r\n"; },
       [](const TJGdata& g, size_t) { EXPECT_EQ(1, g.EntCircN); }},
      {"line of 5,000 numbers", 5000, [](size_t n) { return Repeat("1 ", n) + "\r\nci 0 0 5\r\n"; },
       // 400 fields: no line record, which needs exactly four.
       [](const TJGdata& g, size_t) { EXPECT_EQ(1, g.EntN); }},
      {"arc with 5,000 fields", 5000, [](size_t n) { return "ci 0 0 5 0 90 1 0" + Repeat(" 7", n) + "\r\n"; },
       [](const TJGdata& g, size_t) { EXPECT_EQ(1, g.EntArcN); }},
      {"layer-group name of 5,000 fields", 5000, [](size_t n) { return "lg3\r\nlgnN" + Repeat(" x", n) + "\r\n"; },
       // The first 400 fields: the name and 399 of the values.
       [](const TJGdata& g, size_t) {
         std::u16string expected(u"N");
         expected += Repeat16(u" x", 399);
         EXPECT_EQ(expected, g.LGrpName[3]);
       }},
      {"hrgb with 1,000 values", 1000, [](size_t n) { return "hrgb" + Repeat(" 65535", n) + "\r\n"; },
       [](const TJGdata& g, size_t) {
         EXPECT_EQ(65535, g.RGB[1]);
         EXPECT_EQ(65535, g.RGB[356]);
       }},
      {"invalid code page 932 bytes", 1000000,
       [](size_t n) { return Repeat("ch 0 0 1 0 \"" + Repeat("\x80\xA0\xFD\x81", 22) + "\r\n", n / 100); },
       [](const TJGdata& g, size_t n) { EXPECT_EQ(static_cast<int32_t>(n / 100), g.EntTextN); }},
      {"invalid UTF-8 bytes", 1000000,
       [](size_t n) {
         return kBom + Repeat("ch 0 0 1 0 \"" + Repeat("\xC0\xAF\xED\xA0\x80\xF0\x9F", 12) + "\r\n", n / 100);
       },
       [](const TJGdata& g, size_t n) {
         EXPECT_TRUE(g.MojiCode);
         EXPECT_EQ(static_cast<int32_t>(n / 100), g.EntTextN);
       }},
      {"lone surrogates in UTF-16", 1000000,
       [](size_t n) { return Utf16LeWithLoneHigh(Repeat("ch 0 0 1 0 \"" + std::string(37, '#') + "\r\n", n / 100)); },
       [](const TJGdata& g, size_t n) {
         ASSERT_EQ(static_cast<int32_t>(n / 100), g.EntTextN);
         EXPECT_EQ(std::u16string(37, u'\xD800'), g.EntText[0].st);
       }},
      {"NUL in the middle", 1000000,
       [](size_t n) { return Repeat("ci 0 0 5\r\n", n / 20) + '\0' + Repeat("ci 0 0 5\r\n", n / 20); },
       [](const TJGdata& g, size_t n) { EXPECT_EQ(static_cast<int32_t>(n / 20), g.EntCircN); }},
      {"empty lines", 1000000, [](size_t n) { return std::string(n, '\r') + "ci 0 0 5"; },
       [](const TJGdata& g, size_t) { EXPECT_EQ(1, g.EntN); }},
      {"indicated points", 1000000, [](size_t n) { return Repeat("hp7 1 2\r\n", n / 9); },
       [](const TJGdata& g, size_t n) { EXPECT_EQ(static_cast<int32_t>(n / 9), g.IPointN); }},
      {"one polyline per line", 1000000, [](size_t n) { return Repeat("pl\r\n0 0 1 1\r\n", n / 13); },
       [](const TJGdata& g, size_t n) {
         ASSERT_EQ(static_cast<int32_t>(n / 13), g.EntLineN);
         EXPECT_EQ(static_cast<int32_t>(n / 13), g.EntLine[static_cast<size_t>(g.EntLineN - 1)].CrvNo);
       }},
  };
}

double Seconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The time of the whole path on the file in memory: read, "hd", every entity,
// encode. The disk write is left out: its flush costs a fixed latency that
// has nothing to do with the input.
void WholePathInMemory(const std::u16string& file) {
  TJGdata g;
  ReadEmit(file, g);
  std::string bytes;
  g.SaveTempBytes(bytes);
}

// The best of five timings of `reps` runs each.
double Best(const std::u16string& file, int reps) {
  double best = 1e300;
  for (int trial = 0; trial < 5; ++trial) {
    best = std::min(best, Seconds([&] {
                      for (int r = 0; r < reps; ++r) WholePathInMemory(file);
                    }));
  }
  return best;
}

// The ratio of the time at 4n to the time at n, each run repeated until n
// takes long enough to measure, the best of five timings. Quadratic work
// fails every attempt; a page-fault storm or a busy neighbour rarely twice.
double GrowthRatio(const TPattern& p, size_t n, const fs::path& dir) {
  const fs::path small = dir / "small.txt", large = dir / "large.txt";
  WriteBytes(small, p.make(n));
  WriteBytes(large, p.make(4 * n));
  const double once = Seconds([&] { WholePathInMemory(small.u16string()); });
  const int reps = static_cast<int>(std::clamp(0.02 / std::max(once, 1e-6), 1.0, 65536.0));
  double ratio = 0;
  for (int attempt = 0; attempt < 4 && !(ratio > 0 && ratio < 8.0); ++attempt) {
    ratio = Best(large.u16string(), reps) / Best(small.u16string(), reps);
  }
  return ratio;
}

// Linear time without a figure for absolute speed: the same pattern at a
// quarter of its size and at its full size. Linear work gives a ratio of
// about 4, quadratic work 16; 8 separates the two with room for noise. A
// size step that leaves the caches costs a ratio near 8 once; quadratic work
// costs 16 at every step, so a ratio of 8 or more is measured again one step
// up (full size against four times it) before it counts.
TEST(BadPatterns, LoadWithoutFaultInLinearTime) {
  TempDir dir;
  for (const TPattern& p : Patterns()) {
    SCOPED_TRACE(p.name);
    const fs::path full = dir.FilePath("full.txt");
    WriteBytes(full, p.make(p.size));
    {
      TJGdata g;
      EXPECT_TRUE(g.OpenTempFile(full.u16string()));
      p.check(g, p.size);
    }
    ExpectSavedFileReadsBack(full.u16string(), dir.FilePath("out1.txt"), dir.FilePath("out2.txt"));

    const double ratio = GrowthRatio(p, p.size / 4, dir.path());
    std::cout << "[ linear   ] " << p.name << ": x4 size costs x" << ratio;
    if (ratio >= 8.0) {
      const double next = GrowthRatio(p, p.size, dir.path());
      std::cout << ", one step up x" << next;
      EXPECT_LT(next, 8.0) << "x4 size costs x" << ratio << " and, one step up, x" << next;
    }
    std::cout << "\n";
  }
}

// 200 MB of one record, generated here. TSURANE_SKIP_HUGE=1 skips it for a
// quick run; by default it runs. Each size goes the whole way to the disk
// once; at this size the flush is part of the linear cost.
TEST(BadPatterns, TwoHundredMegabytesOfOneRecord) {
  const char* skip = std::getenv("TSURANE_SKIP_HUGE");
  if (skip != nullptr && std::string(skip) == "1") GTEST_SKIP() << "TSURANE_SKIP_HUGE=1";
  const std::string record = "1000.5 2000.25 3000.125 4000.0625\r\n";
  const size_t kFull = 200u * 1000u * 1000u / record.size();
  TempDir dir;
  const fs::path in = dir.FilePath("in.txt"), out = dir.FilePath("JWC_TEMP.TXT");
  const auto wholePath = [&](size_t records) {
    WriteBytes(in, Repeat(record, records));
    return Seconds([&] {
      TJGdata g;
      ReadEmit(in.u16string(), g);
      ASSERT_EQ(static_cast<int32_t>(records), g.EntLineN);
      EXPECT_TRUE(g.SaveTempFile(out.u16string()));
    });
  };
  const double tQuarter = wholePath(kFull / 4);
  const double tFull = wholePath(kFull);
  std::cout << "[ linear   ] 200 MB: x4 size costs x" << tFull / tQuarter << "\n";
  EXPECT_LT(tFull / tQuarter, 8.0);
  std::error_code ec;
  fs::remove(in, ec);

  // The host reads every line back.
  TJGdata back;
  ASSERT_TRUE(back.OpenTempFile(out.u16string()));
  ASSERT_EQ(static_cast<int32_t>(kFull), back.EntLineN);
  const TJwwEntLine& last = back.EntLine[kFull - 1];
  EXPECT_EQ(1000.5, last.x1);
  EXPECT_EQ(4000.0625, last.y2);
  std::ifstream head(out, std::ios::binary);
  char first[4] = {};
  head.read(first, 4);
  EXPECT_EQ("hd\r\n", std::string(first, 4));
}

// ---- failing disks ----------------------------------------------------------------------

// A store with enough output to overflow a 64 KB file system.
void FillStore(TJGdata& g) {
  g.S_Init();
  g.SendMem(u"hd");
  for (int i = 0; i < 5000; ++i) g.S_Circle(i, i + 0.5, 1234.5678);
}

#if defined(__linux__)
// A file system mounted for the test, unmounted when it ends.
class TMount {
 public:
  TMount(const fs::path& at, const std::string& options) : at_(at) {
    fs::create_directory(at);
    ok_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~TMount() {
    if (ok_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool ok() const { return ok_; }
  bool ReadOnly() { return ::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

 private:
  fs::path at_;
  bool ok_ = false;
};

// chattr +i / -i: the one read-only a root process cannot write through.
bool SetImmutable(const fs::path& p, bool on) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}
#endif

const std::string kOld = "hq\r\nci 0 0 1\r\n";

#if defined(__linux__)
// SaveTempFile fails, leaves no temporary file, and then the file of that
// name is gone if it could be deleted, else holds its old bytes.
void ExpectFailedSave(const fs::path& folder, const std::string& oldAfter) {
  TJGdata g;
  FillStore(g);
  const fs::path target = folder / "JWC_TEMP.TXT";
  EXPECT_FALSE(g.SaveTempFile(target.u16string()));
  EXPECT_EQ(std::vector<std::string>{}, OtherFiles(folder, {"JWC_TEMP.TXT"}));
  if (oldAfter.empty()) {
    EXPECT_FALSE(fs::exists(target));
  } else {
    const std::string now = ReadBytes(target);
    EXPECT_TRUE(oldAfter == now) << "the target has " << now.size() << " bytes, not the old " << oldAfter.size();
  }
}

#endif

TEST(FailingDisk, MissingFolder) {
  TempDir dir;
  TJGdata g;
  FillStore(g);
  EXPECT_FALSE(g.SaveTempFile(dir.File("missing/JWC_TEMP.TXT")));
  EXPECT_EQ(std::vector<std::string>{}, OtherFiles(dir.path(), {}));
}

TEST(FailingDisk, FullFileSystem) {
#if defined(__linux__)
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a 64 KB tmpfs needs root";
  TempDir dir;
  TMount m(dir.FilePath("full"), "size=64k");
  if (!m.ok()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const fs::path folder = dir.FilePath("full");
  // The old file fits; the new one, far larger than 64 KB, cannot.
  WriteBytes(folder / "JWC_TEMP.TXT", kOld);
  ASSERT_EQ(kOld, ReadBytes(folder / "JWC_TEMP.TXT"));
  // The rule: after a failed save the file of that name is deleted.
  ExpectFailedSave(folder, "");
  // Without an old file: still nothing left.
  ExpectFailedSave(folder, "");
  // The file system works again for a save that fits.
  TJGdata g;
  g.SendMem(u"hd");
  EXPECT_TRUE(g.SaveTempFile((folder / "JWC_TEMP.TXT").u16string()));
  EXPECT_EQ("hd\r\n", ReadBytes(folder / "JWC_TEMP.TXT"));
#else
  GTEST_SKIP() << "a full file system is mounted only on Linux";
#endif
}

TEST(FailingDisk, ReadOnlyFolder) {
#if defined(__linux__)
  TempDir dir;
  const fs::path folder = dir.FilePath("ro");
  if (::geteuid() == 0) {
    // Root writes through permissions: a read-only file system instead.
    TMount m(folder, "size=1m");
    if (!m.ok()) GTEST_SKIP() << "cannot mount a tmpfs here";
    WriteBytes(folder / "JWC_TEMP.TXT", kOld);
    ASSERT_TRUE(m.ReadOnly());
    // Neither replaced nor deletable: the old file stays as it was.
    ExpectFailedSave(folder, kOld);
  } else {
    fs::create_directory(folder);
    WriteBytes(folder / "JWC_TEMP.TXT", kOld);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    ExpectFailedSave(folder, kOld);
    fs::permissions(folder, fs::perms::owner_all);
  }
#else
  GTEST_SKIP() << "a read-only folder does not stop new files on Windows";
#endif
}

TEST(FailingDisk, ReadOnlyFile) {
  TempDir dir;
  const fs::path target = dir.FilePath("JWC_TEMP.TXT");
  WriteBytes(target, kOld);
  // A file without write permission is neither replaced nor deleted, on
  // every system and whoever runs the save (a rename could replace it, and
  // root could write it, on POSIX), until the caller allows it; then it is
  // replaced and stays read-only. Nothing else is left either way.
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  for (const bool allowed : {false, true}) {
    SCOPED_TRACE(allowed ? "allowed" : "refused");
    WriteBytes(target, kOld);
    fs::permissions(target, readOnly);
    platform::SetReplaceReadOnly(allowed);
    TJGdata g;
    FillStore(g);
    EXPECT_EQ(allowed, g.SaveTempFile(target.u16string()));
    platform::SetReplaceReadOnly(false);
    EXPECT_EQ(allowed ? TJwwSaveStatus::Saved : TJwwSaveStatus::Unwritable, g.LastSave().status);
    if (!allowed) {
      EXPECT_EQ(u"the file is read-only", g.LastSave().systemMessage);
    }
    const std::string now = ReadBytes(target);
    EXPECT_EQ(allowed, now.starts_with("hd\r\n"));
    EXPECT_EQ(!allowed, now == kOld);
    EXPECT_EQ(readOnly, fs::status(target).permissions() & fs::perms::all);
    EXPECT_EQ(std::vector<std::string>{}, OtherFiles(dir.path(), {"JWC_TEMP.TXT"}));
    fs::permissions(target, fs::perms::owner_all);
  }
#if defined(__linux__)
  WriteBytes(target, kOld);
  // An immutable file can neither be replaced nor deleted.
  if (!SetImmutable(target, true)) GTEST_SKIP() << "cannot make a file immutable here (needs root and ext4)";
  ExpectFailedSave(dir.path(), kOld);
  SetImmutable(target, false);
#endif
}

#ifdef JW_HARDEN_WITH_APP
// After a failed save on OK the window stays with the reason; closing it then
// releases the store and writes the settings file. The command line reports
// the failure and leaves FILE as it was.
class FailingDiskApp : public testing::Test {
 protected:
  void SetUp() override { Application->Reset(); }
  void TearDown() override {
    Application->Reset();
    Form1 = nullptr;
  }

  // Shows the window on `in`, presses OK, and saves to `out`.
  void RunOk(const fs::path& in, const fs::path& out) {
    Application->Reset();
    Application->Initialize();
    Application->CreateForm(Form1);
    TForm1* f = Form1;
    f->Files.ExeName = dir.File("Tsurane.exe");
    f->Files.TempFileIn = in.u16string();
    f->Files.TempFileOut = out.u16string();
    headless::Post([f] {
      f->Button1->Click();
      EXPECT_FALSE(f->Closed());
      f->Close();
    });
    Application->Run();
    EXPECT_TRUE(f->TempFileRead.countsAsRead());
    EXPECT_FALSE(f->OkResult.saved);
    EXPECT_TRUE(f->Closed());
    EXPECT_EQ(nullptr, f->Job);
    EXPECT_EQ(kBom + "50\r\n50\r\n0\r\n", ReadBytes(dir.FilePath("Tsurane.dat")));
  }

  // tsurane-cli --horizontal --out out in: status 1, one line with the
  // system's reason, in unchanged.
  void RunCli(const fs::path& in, const fs::path& out, const std::string& reason) {
    std::ostringstream o, e;
    const std::string before = ReadBytes(in);
    EXPECT_EQ(1, cli::Run({u"--horizontal", u"--out", out.u16string(), in.u16string()}, o, e));
#ifdef _WIN32
    EXPECT_EQ(0u, e.str().find("tsurane-cli: " + out.string() + ": cannot be written: ")) << e.str();
    (void)reason;
#else
    EXPECT_EQ("tsurane-cli: " + out.string() + ": cannot be written: " + reason + "\n", e.str());
#endif
    EXPECT_EQ(before, ReadBytes(in));
  }

  // The input: the same many circles as FillStore.
  fs::path Input() {
    const fs::path in = dir.FilePath("in.txt");
    std::string s = "hq\r\nhp1 0 0\r\n";
    for (int i = 0; i < 5000; ++i) s += "ci " + std::to_string(i) + " 0 1234.5678\r\n";
    WriteBytes(in, s);
    return in;
  }

  TempDir dir;
};

TEST_F(FailingDiskApp, MissingFolder) {
  const fs::path in = Input();
  RunOk(in, dir.FilePath("missing/JWC_TEMP.TXT"));
  RunCli(in, dir.FilePath("missing/JWC_TEMP.TXT"), "No such file or directory");
  EXPECT_FALSE(fs::exists(dir.FilePath("missing")));
}

#if defined(__linux__)
TEST_F(FailingDiskApp, FullAndReadOnlyFileSystems) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  const fs::path in = Input();
  {
    TMount m(dir.FilePath("full"), "size=64k");
    if (!m.ok()) GTEST_SKIP() << "cannot mount a tmpfs here";
    WriteBytes(dir.FilePath("full/JWC_TEMP.TXT"), kOld);
    RunOk(in, dir.FilePath("full/JWC_TEMP.TXT"));
    EXPECT_EQ(std::vector<std::string>{}, OtherFiles(dir.FilePath("full"), {}));
    RunCli(in, dir.FilePath("full/JWC_TEMP.TXT"), "No space left on device");
    EXPECT_EQ(std::vector<std::string>{}, OtherFiles(dir.FilePath("full"), {}));
  }
  {
    TMount m(dir.FilePath("ro"), "size=1m");
    ASSERT_TRUE(m.ok());
    WriteBytes(dir.FilePath("ro/JWC_TEMP.TXT"), kOld);
    ASSERT_TRUE(m.ReadOnly());
    RunOk(in, dir.FilePath("ro/JWC_TEMP.TXT"));
    RunCli(in, dir.FilePath("ro/JWC_TEMP.TXT"), "Read-only file system");
    EXPECT_EQ(kOld, ReadBytes(dir.FilePath("ro/JWC_TEMP.TXT")));
    EXPECT_EQ(std::vector<std::string>{}, OtherFiles(dir.FilePath("ro"), {"JWC_TEMP.TXT"}));
  }
}
#endif

// tsurane-cli on targets that must not be written as asked: a link another
// user planted in a sticky world-writable folder, a link loop, a read-only
// FILE; and on a FILE of two names, which both get the answer. Each row: the
// exit status, stderr exactly, and what the files hold afterwards.
TEST(HostileTargets, CliRefusesOrWritesAsTheSystemWould) {
  const std::string input = "hq\r\nhp1 100 200\r\nch 1 2 3 0 \"abc\r\n";
  const std::string planted =
      "refusing to follow a symbolic link that another user owns in a sticky world-writable folder";
  struct TRow {
    const char* name;
    bool posixOnly;  // needs links, or a second user
    // Makes the files in dir; returns the arguments after --horizontal.
    std::function<std::vector<std::string>(const fs::path& dir)> setup;
    int status;
    std::string err;  // with DIR for the folder
    // Checks what the files hold afterwards.
    std::function<void(const fs::path& dir)> check;
  };
  auto plantAsOtherUser = [](const fs::path& target, const fs::path& link) {
    fs::create_directory(link.parent_path());
    fs::permissions(link.parent_path(), fs::perms::all | fs::perms::sticky_bit);
    const std::string cmd = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ln -s '" + target.string() +
                            "' '" + link.string() + "'";
    return std::system(cmd.c_str()) == 0;
  };
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const std::vector<TRow> rows = {
      {"--out through a link another user planted", true,
       [&](const fs::path& dir) -> std::vector<std::string> {
         WriteBytes(dir / "in.txt", input);
         WriteBytes(dir / "victim.txt", "secret");
         fs::permissions(dir / "victim.txt", fs::perms::owner_read | fs::perms::owner_write);
         if (!plantAsOtherUser(dir / "victim.txt", dir / "shared" / "out.txt")) return {};
         return {"--out=" + (dir / "shared" / "out.txt").string(), (dir / "in.txt").string()};
       },
       1, "tsurane-cli: DIR/shared/out.txt: cannot be written: " + planted + "\n",
       [&](const fs::path& dir) {
         EXPECT_EQ("secret", ReadBytes(dir / "victim.txt"));
         EXPECT_TRUE(fs::is_symlink(dir / "shared" / "out.txt"));
         EXPECT_EQ(std::vector<std::string>{}, OtherFiles(dir / "shared", {"out.txt"}));
       }},
      {"FILE a link another user planted", true,
       [&](const fs::path& dir) -> std::vector<std::string> {
         WriteBytes(dir / "in.txt", input);
         if (!plantAsOtherUser(dir / "in.txt", dir / "shared" / "in.txt")) return {};
         return {(dir / "shared" / "in.txt").string()};
       },
       1, "tsurane-cli: DIR/shared/in.txt: cannot be written: " + planted + "\n",
       [&](const fs::path& dir) {
         EXPECT_EQ(input, ReadBytes(dir / "in.txt"));
         EXPECT_EQ(std::vector<std::string>{}, OtherFiles(dir / "shared", {"in.txt"}));
       }},
      {"--out a link loop", true,
       [&](const fs::path& dir) -> std::vector<std::string> {
         WriteBytes(dir / "in.txt", input);
         fs::create_symlink("b", dir / "a");
         fs::create_symlink("a", dir / "b");
         return {"--out=" + (dir / "a").string(), (dir / "in.txt").string()};
       },
       1, "tsurane-cli: DIR/a: cannot be written: Too many levels of symbolic links\n",
       [&](const fs::path& dir) {
         EXPECT_TRUE(fs::is_symlink(dir / "a"));
         EXPECT_EQ(fs::path("b"), fs::read_symlink(dir / "a"));
       }},
      {"read-only FILE", false,
       [&](const fs::path& dir) -> std::vector<std::string> {
         WriteBytes(dir / "in.txt", input);
         fs::permissions(dir / "in.txt", readOnly);
         return {(dir / "in.txt").string()};
       },
       1, "tsurane-cli: DIR/in.txt: cannot be written: the file is read-only (--force goes ahead)\n",
       [&](const fs::path& dir) {
         EXPECT_EQ(input, ReadBytes(dir / "in.txt"));
         fs::permissions(dir / "in.txt", fs::perms::owner_all);
       }},
      {"read-only FILE, --force", false,
       [&](const fs::path& dir) -> std::vector<std::string> {
         WriteBytes(dir / "in.txt", input);
         fs::permissions(dir / "in.txt", readOnly);
         return {"--force", (dir / "in.txt").string()};
       },
       0, "",
       [&](const fs::path& dir) {
         EXPECT_TRUE(ReadBytes(dir / "in.txt").starts_with("hd\r\n"));
         EXPECT_EQ(readOnly, fs::status(dir / "in.txt").permissions() & fs::perms::all);
         fs::permissions(dir / "in.txt", fs::perms::owner_all);
       }},
      {"FILE of two names", false,
       [&](const fs::path& dir) -> std::vector<std::string> {
         WriteBytes(dir / "in.txt", input);
         fs::create_hard_link(dir / "in.txt", dir / "other.txt");
         return {(dir / "in.txt").string()};
       },
       0, "",
       [&](const fs::path& dir) {
         const std::string answer = ReadBytes(dir / "in.txt");
         EXPECT_TRUE(answer.starts_with("hd\r\n"));
         EXPECT_EQ(answer, ReadBytes(dir / "other.txt"));
         EXPECT_TRUE(fs::equivalent(dir / "in.txt", dir / "other.txt"));
       }},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
#ifdef _WIN32
    if (r.posixOnly) continue;
#else
    if (r.posixOnly && (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0)) {
      std::cout << "[ skipped  ] " << r.name << ": needs root and setpriv\n";
      continue;
    }
#endif
    TempDir dir;
    const std::vector<std::string> args = r.setup(dir.path());
    ASSERT_FALSE(args.empty()) << "could not set up";
    std::vector<std::u16string> argv = {u"--horizontal"};
    for (const std::string& a : args) argv.push_back(fs::path(a).u16string());
    std::ostringstream o, e;
    EXPECT_EQ(r.status, cli::Run(argv, o, e));
    std::string err = r.err;
    if (const size_t at = err.find("DIR"); at != std::string::npos) err.replace(at, 3, dir.path().string());
#ifdef _WIN32
    for (char& c : err) c = c == '/' ? '\\' : c;
#endif
    EXPECT_EQ(err, e.str());
    r.check(dir.path());
    EXPECT_EQ(std::vector<std::string>{},
              OtherFiles(dir.path(), {"in.txt", "other.txt", "victim.txt", "shared", "a", "b"}));
  }
}
#endif  // JW_HARDEN_WITH_APP

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
// Memory that runs out in the middle of the file: the lines before stay in
// the store, and the result says the read did not complete, so the window
// does not write them back as the whole drawing. Run in a child process
// with its address space limited.
TEST(ReadResult, MemoryRunningOutPartWayIsReported) {
  TempDir dir;
  std::string bytes = "hq\r\n";
  for (int i = 0; i < 6000; ++i) bytes += "ch 0 0 1 0 a\r\n";  // more than one piece of decoding
  bytes += "ch 0 0 1 0 " + std::string(size_t{96} << 20, 'x') + "\r\n";
  for (int i = 0; i < 500; ++i) bytes += "ch 0 0 1 0 b\r\n";
  WriteBytes(dir.FilePath("t.txt"), bytes);
  const std::u16string in = dir.File("t.txt");
  std::string().swap(bytes);
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{160} << 20);
  const pid_t child = ::fork();
  ASSERT_NE(-1, child);
  if (child == 0) {
    const rlimit rl{limit, limit};
    ::setrlimit(RLIMIT_AS, &rl);
    TJGdata g;
    const bool opened = g.OpenTempFile(in);
    const bool ok =
        !opened && g.LastRead().status == TJwwReadStatus::OutOfMemory && g.EntTextN > 0 && g.EntTextN < 6500;
    if (!ok) std::fprintf(stderr, "status %d texts %d\n", static_cast<int>(g.LastRead().status), g.EntTextN);
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
}
#endif

// ---- counts and indices from callers, at their edges ---------------------------

// Public counts set by a caller, or left by DataFree, must neither overflow
// nor send an index past what the arrays hold.
TEST(CountEdges, EmissionAndCountersStayInBounds) {
  using P = TStoreProbe;
  struct TRow {
    const char* how;
    std::function<void(TJGdata&)> act;
  };
  auto oneLine = [](TJGdata& g, int32_t crvNo) {
    g.A_Line(0, 0, 1, 1);
    g.EntLine[0].CrvNo = crvNo;
  };
  const TRow rows[] = {
      {"S_EntAllp with curve number INT32_MAX",
       [&](TJGdata& g) {
         oneLine(g, INT32_MAX);
         g.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
         EXPECT_EQ(u"lg0\nly0\nlc1\nlt1\npl\n0 0 1 1\n#\n", testutil::Joined(g));
       }},
      {"S_EntAll after DataFree",
       [&](TJGdata& g) {
         oneLine(g, 0);
         g.DataFree();
         g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
         g.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
       }},
      {"order entries naming no element",
       [&](TJGdata& g) {
         oneLine(g, 0);
         g.EntNo[0].no = 5;
         g.EntN = 3;  // beyond the entries in use, within the block
         g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
         EXPECT_EQ(u"lg0\nly0\n", testutil::Joined(g));
       }},
      {"S_PLineSet with a negative count",
       [&](TJGdata& g) {
         g.t_PLineN = -5;
         g.S_PLineSet(0, 0, 1, 1);
         EXPECT_EQ(1, g.t_PLineN);
         g.S_PLine();
         EXPECT_EQ(u"0 0 1 1\n", testutil::Joined(g));
       }},
      {"S_PLineSet with a full count",
       [&](TJGdata& g) {
         g.t_PLineN = INT32_MAX;
         g.S_PLineSet(0, 0, 1, 1);
         EXPECT_EQ(INT32_MAX, g.t_PLineN);
       }},
      {"appending with a negative count",
       [&](TJGdata& g) {
         g.EntN = -7;
         g.EntCircN = -2;
         g.A_Circle(0, 0, 1);
         EXPECT_EQ(1, g.EntN);
         EXPECT_EQ(1, g.EntCircN);
       }},
      {"appending with a full count",
       [&](TJGdata& g) {
         g.t_MemN = INT32_MAX;
         EXPECT_THROW(g.SendMem(u"x"), std::bad_alloc);
         EXPECT_EQ(INT32_MAX, g.t_MemN);
       }},
      {"more polylines and points than numbers",
       [&](TJGdata& g) {
         P::ParseLine(g, u"pl");
         P::w_CrvNo(g) = INT32_MAX;
         P::ParseLine(g, u"pl");
         P::ParseLine(g, u"0 0 1 1");
         EXPECT_EQ(INT32_MAX, g.EntLine[0].CrvNo);
         g.IPointN = INT32_MAX;
         P::ParseLine(g, u"hp1 2 3");
         EXPECT_EQ(INT32_MAX, g.IPointN);
       }},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.how);
    TJGdata g;
    g.StopEmission = {};
    r.act(g);
  }
}

}  // namespace
