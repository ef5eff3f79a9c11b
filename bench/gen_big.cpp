// Writes a large, realistic exchange file for the reader's benchmark.
//
//   gen_big N OUTPUT [--utf8]
//
// N entities of every kind, in the host's layout: the header, then each
// entity after the attribute records that changed (often), polylines,
// dimensions, indicated points, Japanese and ASCII texts, numbers with 0 to 4
// decimals and some with 15 to 17 significant digits. Code page 932 without
// a signature (through the platform's ANSI conversion), or UTF-8 with its
// signature. The same N always gives the same file.
//
// bench_reader includes this file for GenerateExchangeText with
// JW_GEN_BIG_NO_MAIN defined, so both always agree on what "N entities" is.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "tsurane/common/MyFunc.h"
#include "tsurane/platform/Platform.h"
#include "tsurane/text/TextFile.h"

namespace genbig {

// A small deterministic generator (xorshift64*), the same on every platform.
class TRandom {
 public:
  explicit TRandom(uint64_t seed) : s_(seed) {}
  uint64_t Next() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return s_ * 2685821657736338717ULL;
  }
  int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint64_t>(n)); }
  bool Chance(int32_t percent) { return Below(100) < percent; }

 private:
  uint64_t s_;
};

class TWriter {
 public:
  TWriter(std::u16string& out, TRandom& rnd) : out_(out), rnd_(rnd) {}

  TWriter& Add(std::u16string_view s) {
    out_ += s;
    return *this;
  }
  TWriter& Sp() {
    out_ += u' ';
    return *this;
  }
  void End() { out_ += u"\r\n"; }
  TWriter& Int(int32_t v) {
    out_ += IToStr(v);
    return *this;
  }
  // A coordinate as the host writes it: mostly 0 to 4 decimals, some with
  // the 15 significant digits of a computed value, a few with 16 or 17.
  TWriter& Num() {
    const int32_t kind = rnd_.Below(100);
    if (kind < 85) {
      static const double kScale[] = {1, 10, 100, 1000, 10000};
      const double v = static_cast<double>(rnd_.Below(2000000) - 1000000) / kScale[rnd_.Below(5)];
      return Fmt(v);
    }
    const double v = (static_cast<double>(rnd_.Next() >> 11) / 9007199254740992.0 - 0.5) * 2000.0;
    if (kind < 95) return Fmt(v);  // 15 significant digits
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);  // shortest round trip: 16-17 digits
    for (const char* p = buf; p < res.ptr; ++p) out_ += static_cast<char16_t>(*p);
    return *this;
  }
  TWriter& Fmt(double v) {
    char16_t buf[kFToStrMax];
    out_.append(buf, static_cast<size_t>(FToStrBuf(v, buf)));
    return *this;
  }

 private:
  std::u16string& out_;
  TRandom& rnd_;
};

// Texts the host's users write; every one fits code page 932.
constexpr std::u16string_view kTexts[] = {
    u"寸法線",     u"平面図　Ａ－１", u"東京都千代田区", u"ﾃｽﾄ ﾓｼﾞ",  u"Room 101", u"W=1800 H=2100",
    u"GL+500",     u"設計：山田太郎", u"階段 UP",        u"３０００", u"φ100",     u"Note: check on site",
    u"㈱図面工房", u"台所",           u"浴室・洗面所",
};
constexpr std::u16string_view kFonts[] = {u"ＭＳ ゴシック", u"ＭＳ 明朝", u"Arial", u"ＭＳ Ｐゴシック"};
constexpr std::u16string_view kTextKeys[] = {u"ch", u"cv", u"cs", u"cr", u"co", u"cp", u"ct", u"ck", u"cz", u"c2"};

// Appends the text of an exchange file with n entities.
inline void GenerateExchangeText(int64_t n, std::u16string& out) {
  TRandom rnd(0x5453'5552'414E'45ULL);
  TWriter w(out, rnd);
  w.Add(u"hq").End();
  w.Add(u"file=C:\\JWW\\図面 サンプル\\plan-01.jww").End();
  w.Add(u"hk 0").End();
  w.Add(u"hs");
  for (int i = 0; i < 16; ++i) w.Sp().Int(i % 3 == 0 ? 100 : 50);
  w.End();
  w.Add(u"hzs 420 297").End();
  w.Add(u"hcw                      2 2.5 3 3.5 4 5 6 7 8 10").End();
  w.Add(u"hch                      2 2.5 3 3.5 4 5 6 7 8 10").End();
  w.Add(u"hcd                      0 0 0 0 0.5 0.5 1 1 1 1").End();
  w.Add(u"hcc                      1 1 2 2 3 3 4 5 6 7").End();
  w.Add(u"hn 0 0 420 297").End();
  w.Add(u"lg0").End();
  w.Add(u"ly0").End();
  w.Add(u"lc1").End();
  w.Add(u"lt1").End();
  w.Add(u"lw0").End();
  w.Add(u"cn\"$ＭＳ ゴシック").End();
  w.Add(u"cn3").End();
  w.Add(u"#").End();
  for (int i = 1; i <= 3; ++i) w.Add(u"hp").Int(i).Sp().Num().Sp().Num().End();

  int64_t made = 0;
  while (made < n) {
    // Attribute records that changed since the last entity.
    if (rnd.Chance(15)) w.Add(u"lg").Add(std::u16string(1, u"0123456789ABCDEF"[rnd.Below(16)])).End();
    if (rnd.Chance(20)) w.Add(u"ly").Add(std::u16string(1, u"0123456789ABCDEF"[rnd.Below(16)])).End();
    if (rnd.Chance(30)) w.Add(u"lc").Int(1 + rnd.Below(9)).End();
    if (rnd.Chance(15)) w.Add(u"lt").Int(1 + rnd.Below(9)).End();
    if (rnd.Chance(5)) w.Add(u"lw").Int(rnd.Below(5)).End();
    if (rnd.Chance(3)) w.Add(u"z").Int(1 + rnd.Below(5)).End();
    if (rnd.Chance(2)) w.Add(u"hhp").Int(1 + rnd.Below(3)).End();

    const int32_t kind = rnd.Below(100);
    if (kind < 30) {  // line
      w.Num().Sp().Num().Sp().Num().Sp().Num().End();
      ++made;
    } else if (kind < 40) {  // polyline of 2 to 8 segments
      w.Add(u"pl").End();
      const int32_t segs = 2 + rnd.Below(7);
      for (int32_t i = 0; i < segs && made < n; ++i, ++made) w.Num().Sp().Num().Sp().Num().Sp().Num().End();
      w.Add(u"#").End();
    } else if (kind < 48) {  // circle
      w.Add(u"ci ").Num().Sp().Num().Sp().Num().End();
      ++made;
    } else if (kind < 55) {  // arc
      w.Add(u"ci ").Num().Sp().Num().Sp().Num().Sp().Num().Sp().Num().Sp().Add(rnd.Chance(80) ? u"1" : u"0.5");
      w.Sp().Num().End();
      ++made;
    } else if (kind < 73) {  // text, with its text kind, "cc" code and font changing now and then
      if (rnd.Chance(25)) {
        if (rnd.Chance(30)) {
          w.Add(u"cn0 ").Num().Sp().Num().Sp().Add(u"0.5 ").Int(1 + rnd.Below(9)).End();
        } else {
          w.Add(u"cn").Int(1 + rnd.Below(10)).End();
        }
      }
      if (rnd.Chance(5)) w.Add(u"cc").Int(rnd.Below(9)).End();
      if (rnd.Chance(5)) w.Add(u"cn\"$").Add(kFonts[rnd.Below(4)]).End();
      w.Add(kTextKeys[rnd.Below(10)]).Sp().Num().Sp().Num().Sp().Num().Sp().Add(u"0 \"");
      w.Add(kTexts[rnd.Below(sizeof kTexts / sizeof kTexts[0])]).End();
      ++made;
    } else if (kind < 79) {  // dimension: its line, then its text
      w.Add(u"msg").End();
      w.Num().Sp().Num().Sp().Num().Sp().Num().End();
      w.Add(u"cs ").Num().Sp().Num().Sp().Num().Sp().Add(u"0 \"").Num().End();
      ++made;
    } else if (kind < 83) {  // point
      w.Add(u"pt ").Num().Sp().Num().End();
      ++made;
    } else if (kind < 85) {  // mark
      if (rnd.Chance(30)) w.Add(u"pn").Int(1 + rnd.Below(9)).End();
      w.Add(u"pt ").Num().Sp().Num().Sp().Add(u"1 0 ").Int(1 + rnd.Below(20)).End();
      ++made;
    } else if (kind < 87) {  // block insertion
      w.Add(u"BL ").Num().Sp().Num().Sp().Add(rnd.Chance(50) ? u"ドア" : u"WINDOW-1").End();
      ++made;
    } else if (kind < 95) {  // solids of two to four points, in a solid colour
      if (rnd.Chance(40)) w.Add(u"lc10 ").Int(rnd.Below(0x1000000)).End();
      w.Add(u"sl");
      const int32_t pts = 2 + rnd.Below(3);
      for (int32_t i = 0; i < pts; ++i) w.Sp().Num().Sp().Num();
      w.End();
      ++made;
    } else {  // circular solids
      static constexpr std::u16string_view kKeys[] = {u"sc", u"se", u"so", u"sg"};
      const int32_t k = rnd.Below(4);
      w.Add(kKeys[k]).Sp().Num().Sp().Num().Sp().Num().Add(u" 1 0 0 360 ");
      if (k < 2) {
        w.Int(rnd.Below(3)).End();
      } else {
        w.Num().End();
      }
      ++made;
    }
  }
}

// The file's bytes: UTF-8 with its signature, or the ANSI code page.
inline bool Encode(const std::u16string& text, bool utf8, std::string& out) {
  if (!utf8) return platform::Utf16ToAnsi(text, out);
  out += textfile::kUtf8Signature;
  textfile::AppendUtf8(text, out);
  return true;
}

// Generates and writes the file; false when it cannot be written.
inline bool WriteExchangeFile(int64_t n, const std::string& path, bool utf8) {
  std::u16string text;
  GenerateExchangeText(n, text);
  std::string bytes;
  if (!Encode(text, utf8, bytes)) return false;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  f.close();
  return static_cast<bool>(f);
}

}  // namespace genbig

#ifndef JW_GEN_BIG_NO_MAIN
int main(int argc, char** argv) {
  int64_t n = -1;
  std::string path;
  bool utf8 = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--utf8") {
      utf8 = true;
    } else if (n < 0) {
      const auto res = std::from_chars(a.data(), a.data() + a.size(), n);
      if (res.ec != std::errc() || res.ptr != a.data() + a.size() || n < 0) n = -2;
    } else if (path.empty()) {
      path = a;
    } else {
      n = -2;
    }
  }
  if (n < 0 || path.empty()) {
    std::cerr << "usage: gen_big N OUTPUT [--utf8]\n"
                 "  writes an exchange file of N entities: code page 932, or UTF-8 with signature\n";
    return 2;
  }
  if (!genbig::WriteExchangeFile(n, path, utf8)) {
    std::cerr << "gen_big: cannot write " << path << "\n";
    return 1;
  }
  return 0;
}
#endif
