// The decimal-point anchor and number recognition.
#include "app/Decimal.h"

namespace {

bool IsSeparator(char16_t c) { return c == u'.' || c == u'\uFF0E'; }
bool IsGroupMark(char16_t c) { return c == u',' || c == u'\uFF0C'; }
bool IsSign(char16_t c) { return c == u'+' || c == u'-' || c == u'\uFF0B' || c == u'\uFF0D'; }
bool IsSpace(char16_t c) { return c == u' ' || c == u'\u3000'; }

// The digits of s from i on; i moves past them.
size_t DigitsAt(std::u16string_view s, size_t& i) {
  const size_t from = i;
  while (i < s.size() && IsDecimalDigit(s[i])) ++i;
  return i - from;
}

// An integer part at i: plain digits, or a first group of one to three
// digits followed by groups of exactly three, each after a group mark.
bool IntegerPartAt(std::u16string_view s, size_t& i) {
  const size_t first = DigitsAt(s, i);
  if (first == 0) return false;
  if (i >= s.size() || !IsGroupMark(s[i])) return true;
  if (first > 3) return false;
  while (i < s.size() && IsGroupMark(s[i])) {
    ++i;
    if (DigitsAt(s, i) != 3) return false;
  }
  return true;
}

}  // namespace

bool IsDecimalDigit(char16_t c) noexcept { return (c >= u'0' && c <= u'9') || (c >= u'\uFF10' && c <= u'\uFF19'); }

size_t DecimalSeparatorAt(std::u16string_view s) noexcept {
  for (size_t i = 1; i < s.size(); ++i) {
    if (IsSeparator(s[i]) && IsDecimalDigit(s[i - 1])) return i;
  }
  return std::u16string_view::npos;
}

TTextPoint DecimalAnchor(const TJwwEntText& t) noexcept {
  const std::u16string_view s = t.st;
  const double along = DrawnTextLength(s.substr(0, DecimalSeparatorAt(s)), t.mw, t.md);
  const TTextDirection d = TextDirection(t);
  return {t.x1 + along * d.ux, t.y1 + along * d.uy};
}

bool IsNumberText(std::u16string_view s) noexcept {
  size_t i = 0, end = s.size();
  while (i < end && IsSpace(s[i])) ++i;
  while (end > i && IsSpace(s[end - 1])) --end;
  s = s.substr(0, end);
  if (i < s.size() && IsSign(s[i])) ++i;
  if (!IntegerPartAt(s, i)) return false;
  if (i < s.size() && IsSeparator(s[i])) {
    ++i;
    if (DigitsAt(s, i) == 0) return false;
  }
  return i == s.size();
}
