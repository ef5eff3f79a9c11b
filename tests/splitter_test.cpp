// The reader's two field splitters against each other: the zero-copy split,
// whose fields are pieces of the line, and the copying split it falls back
// to must cut every line into the same fields. Random lines with a fixed
// seed, plus the lines at the edges of the rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "src/exchange/Fields.h"
#include "tests/testutil.h"
#include "tsurane/exchange/JwwGaibu.h"

namespace {

// ---- the splitters of the reader's field table (a private header) ----------------

struct TSplit {
  std::vector<std::u16string> fields;
  bool pieces = false;  // the fields point into the line: the zero-copy split kept them
};

TSplit FieldsOf(const TJwwFields& t, std::u16string_view line) {
  TSplit s;
  const int32_t n = t.n;
  for (int32_t i = 0; i < n; ++i) s.fields.emplace_back(t.Fld(i));
  const char16_t* first = t.Fld(0).data();
  const std::less_equal<const char16_t*> le;  // pointers into different objects are compared
  s.pieces = n > 0 && le(line.data(), first) && le(first, line.data() + line.size());
  return s;
}

TSplit SplitZeroCopy(TJwwFields& t, std::u16string_view line) {
  t.Split(line);
  return FieldsOf(t, line);
}

TSplit SplitCopying(TJwwFields& t, std::u16string_view line) {
  t.SplitCopy(line);
  return FieldsOf(t, line);
}

// ---- lines ------------------------------------------------------------------------

// Small unsigned numbers from the generator, the same on every platform
// (the standard distributions are not).
class TDice {
 public:
  explicit TDice(uint32_t seed) : rng_(seed) {}
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
  bool OneIn(uint32_t n) { return Below(n) == 0; }

 private:
  std::mt19937 rng_;
};

// One code unit or pair of a field: mostly what texts hold, now and then
// what the rules treat apart.
std::u16string RandomCharacter(TDice& d) {
  switch (d.Below(16)) {
    case 0:
      return std::u16string(1, u"日本語"[d.Below(3)]);
    case 1:
      return std::u16string(1, u"ｱｶﾞ"[d.Below(3)]);  // half-width katakana
    case 2:
      return u"\U0001F600";  // a surrogate pair
    case 3:
      return std::u16string(1, static_cast<char16_t>(0xD800 + d.Below(0x800)));  // a lone surrogate
    case 4:
      return u"\u3000";  // the full-width space is no separator
    case 5:
      return u"\x7F";
    default: {
      // Printable ASCII, but for the quote and the equals sign, which RandomLine places itself.
      char16_t c = u'"';
      while (c == u'"' || c == u'=') c = static_cast<char16_t>(u'!' + d.Below(94));
      return std::u16string(1, c);
    }
  }
}

std::u16string Separators(TDice& d) {
  std::u16string s;
  for (uint32_t k = 1 + d.Below(3); k > 0; --k) s += d.OneIn(3) ? u'\t' : u' ';
  return s;
}

char16_t ControlCharacter(TDice& d) { return static_cast<char16_t>(d.Below(0x20)); }

// A line of fields; about one in twelve has 390 to 449 of them. A third get
// control characters, which the zero-copy split hands to the copying one,
// and a third quotes and equals signs, which end the splitting (a quote
// inside a field also hands the line over); some end in separators.
std::u16string RandomLine(TDice& d) {
  const uint32_t fields = d.OneIn(12) ? 390 + d.Below(60) : d.Below(12);
  const bool controls = d.OneIn(3);
  const bool quotes = d.OneIn(3);
  std::u16string line = d.OneIn(4) ? Separators(d) : u"";
  for (uint32_t f = 0; f < fields; ++f) {
    if (f > 0) line += Separators(d);
    if (quotes && d.OneIn(8)) line += d.OneIn(2) ? u'"' : u'=';  // the rest of the line is this field
    for (uint32_t k = 1 + d.Below(6); k > 0; --k) {
      line += RandomCharacter(d);
      if (controls && d.OneIn(30)) line += ControlCharacter(d);
      if (quotes && d.OneIn(30)) line += d.OneIn(2) ? u'"' : u'=';
    }
  }
  if (d.OneIn(4)) line += Separators(d);
  if (controls && d.OneIn(4)) line += ControlCharacter(d);
  return line;
}

// before, n fields "f0" to "f{n-1}" one space apart, and after.
std::u16string NumberedFields(std::u16string_view before, int n, std::u16string_view after = u"") {
  std::u16string s(before);
  for (int i = 0; i < n; ++i) {
    if (i > 0) s += u' ';
    s += u'f';
    for (const char c : std::to_string(i)) s += static_cast<char16_t>(c);
  }
  s += after;
  return s;
}

// The rules' edges: empty lines, quotes and equals signs at the start, inside
// and at the end of a field, control characters before and after them, and
// the 400-field limit with what follows it.
std::vector<std::u16string> EdgeLines() {
  using namespace std::string_literals;
  return {
      u"",
      u"   \t ",
      u"ci 0 0 5",
      u"ci 0 0 5 \t ",
      u"\tch 1 2 3 0 \"text with  spaces  ",
      u"ch 1 2 3 0 \"",
      u"\"",
      u"=",
      u"cn\"$ＭＳ ゴシック",
      u"ab\"cd ef",
      u"ab=cd \"ef",
      u"a=b\x01 c",
      u"a\x01"
      u"b c",
      u"\x01 a b",
      u"a b \x1F",
      u"a\rb\nc"s,
      u"a\0b c"s,
      u"ch 0 0 1 0 \"\x01text",
      u"lone \xD800 \xDC00 pair \U0001F600 \xDBFF\xDFFF",
      NumberedFields(u"", 399),
      NumberedFields(u"", 400),
      NumberedFields(u"", 400, u" "),
      NumberedFields(u"", 401),
      NumberedFields(u"", 401, u" \x01"),
      NumberedFields(u"", 400, u" \"quoted rest"),
      NumberedFields(u"", 399, u" \"quoted rest"),
      NumberedFields(u"", 399, u" x\"y"),
      NumberedFields(u"", 450, u"\x01"),
      NumberedFields(u"\x01", 450),
  };
}

TEST(FieldSplitters, ZeroCopyAndCopyingSplitsCutEveryLineAlike) {
  std::vector<std::u16string> lines = EdgeLines();
  TDice d(20261230);
  for (int k = 0; k < 20000; ++k) lines.push_back(RandomLine(d));

  int pieces = 0, copied = 0, atLimit = 0, failures = 0;
  TJwwFields g;  // one table for every line, as a read keeps it
  for (const std::u16string& line : lines) {
    const TSplit zeroCopy = SplitZeroCopy(g, line);
    const TSplit copying = SplitCopying(g, line);
    ++(zeroCopy.pieces ? pieces : copied);
    if (copying.fields.size() == 400) ++atLimit;
    if (zeroCopy.fields == copying.fields) continue;
    ADD_FAILURE() << "line [" << testutil::Show(line) << "]: " << zeroCopy.fields.size() << " fields, copied "
                  << copying.fields.size();
    if (++failures == 5) break;
  }
  // Both ways through the zero-copy split, and the 400-field limit, are met often.
  EXPECT_GT(pieces, 5000);
  EXPECT_GT(copied, 5000);
  EXPECT_GT(atLimit, 500);
}

}  // namespace
