// The one UTF-8 codec (src/text/Utf8.h) under both of its policies: text
// files replace what is ill-formed, POSIX paths carry it as bytes.
#include "src/text/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using utf8::TInvalid;

struct TDecodeRow {
  std::u16string replaced;  // under kReplace
  std::u16string carried;   // under kCarryBytes
  std::string bytes;
  bool illFormed;
};

TEST(Utf8Codec, DecodesEachIllFormedPartByItsPolicy) {
  const std::vector<TDecodeRow> rows = {
      {u"abc", u"abc", "abc", false},
      {u"\u00E9\u3042", u"\u00E9\u3042", "\xC3\xA9\xE3\x81\x82", false},
      {u"\U0001F600", u"\U0001F600", "\xF0\x9F\x98\x80", false},
      {u"\uFFFD", u"\xDC80", "\x80", true},
      {u"\uFFFD", u"\xDCFF", "\xFF", true},
      {u"\uFFFD\uFFFD\uFFFD", u"\xDCE0\xDC80\xDC80", "\xE0\x80\x80", true},                  // overlong
      {u"\uFFFD\uFFFD\uFFFD", u"\xDCED\xDCA0\xDC80", "\xED\xA0\x80", true},                  // an encoded surrogate
      {u"\uFFFD\uFFFD\uFFFD\uFFFD", u"\xDCF4\xDC90\xDC80\xDC80", "\xF4\x90\x80\x80", true},  // past U+10FFFF
      {u"\uFFFD", u"\xDCE3\xDC81", "\xE3\x81", true},                                        // cut off at the end
      {u"\uFFFDA",
       u"\xDCE3\xDC81"
       u"A",
       "\xE3\x81"
       "A",
       true},  // cut off by ASCII
  };
  for (const TDecodeRow& row : rows) {
    SCOPED_TRACE(row.bytes);
    std::u16string text = u"left over";
    EXPECT_EQ(row.illFormed, utf8::Decode(row.bytes, text, TInvalid::kReplace));
    EXPECT_EQ(row.replaced, text);
    EXPECT_EQ(row.illFormed, utf8::Decode(row.bytes, text, TInvalid::kCarryBytes));
    EXPECT_EQ(row.carried, text);
    // What is carried goes back as the bytes it came from.
    std::string back = "kept:";
    EXPECT_EQ(0u, utf8::Append(text, back, TInvalid::kCarryBytes));
    EXPECT_EQ("kept:" + row.bytes, back);
  }
}

TEST(Utf8Codec, EncodesLoneSurrogatesByItsPolicyAndCountsTheReplaced) {
  struct TRow {
    std::string replaced;  // under kReplace
    size_t replacedCount;
    std::string carried;  // under kCarryBytes
    size_t carriedCount;
    std::u16string text;
  };
  const std::vector<TRow> rows = {
      {"a\xF0\x9F\x98\x80", 0, "a\xF0\x9F\x98\x80", 0, u"a\U0001F600"},
      {"\xEF\xBF\xBD", 1, "\x80", 0, u"\xDC80"},
      {"\xEF\xBF\xBDx\xEF\xBF\xBD", 2, "\xEF\xBF\xBDx\xEF\xBF\xBD", 2, u"\xD800x\xDC7F"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.replaced);
    std::string out;
    EXPECT_EQ(row.replacedCount, utf8::Append(row.text, out, TInvalid::kReplace));
    EXPECT_EQ(row.replaced, out);
    out.clear();
    EXPECT_EQ(row.carriedCount, utf8::Append(row.text, out, TInvalid::kCarryBytes));
    EXPECT_EQ(row.carried, out);
  }
}

}  // namespace
