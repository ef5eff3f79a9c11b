// The output buffer's lines (TJwwMemLines, Containers.h): how they are held,
// read back and compared. Encoding them for a file is the save's (writer.cpp).
#include "tsurane/exchange/Containers.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "exchange/Rules.h"
#include "platform/LargePages.h"

void TJwwMemLines::clear() noexcept {
  spans_.clear();
  ascii_.clear();
  wide_.clear();
}

// Counts come on top of what is already held. The advice follows the reserves because a reserve
// can move the storage, and it covers just the unused tail. wide_ gets no room here.
void TJwwMemLines::ReserveFor(size_t lines, size_t units) {
  spans_.reserve(spans_.size() + lines);
  ascii_.reserve(ascii_.size() + units);
  platform::AdviseLargePages(spans_.data() + spans_.size(), lines * sizeof(TSpan));
  platform::AdviseLargePages(ascii_.data() + ascii_.size(), units);
}

// Spans hold offsets, not pointers, so they stay valid only if both text buffers change hands with
// them.
void TJwwMemLines::swap(TJwwMemLines& o) noexcept {
  spans_.swap(o.spans_);
  ascii_.swap(o.ascii_);
  wide_.swap(o.wide_);
}

// An empty view can mean an empty line, a wide line or an index past the end.
std::string_view TJwwMemLines::AsciiAt(size_t i) const noexcept {
  if (i >= spans_.size() || spans_[i].wide) return {};
  return std::string_view(ascii_.data() + spans_[i].pos, spans_[i].len);
}

std::u16string_view TJwwMemLines::WideAt(size_t i) const noexcept {
  if (i >= spans_.size() || !spans_[i].wide) return {};
  return std::u16string_view(wide_.data() + spans_[i].pos, spans_[i].len);
}

std::u16string TJwwMemLines::Text(size_t i) const {
  if (i >= spans_.size()) return {};
  if (spans_[i].wide) return std::u16string(WideAt(i));
  const std::string_view a = AsciiAt(i);
  return std::u16string(a.begin(), a.end());
}

bool TJwwMemLines::Equals(size_t i, std::u16string_view s) const noexcept {
  if (Length(i) != s.size()) return false;
  if (spans_[i].wide) return WideAt(i) == s;
  const std::string_view a = AsciiAt(i);
  for (size_t k = 0; k < s.size(); ++k) {
    // The cast keeps a byte above 0x7F from comparing as a negative number where char is signed.
    if (s[k] != static_cast<unsigned char>(a[k])) return false;
  }
  return true;
}

bool TJwwMemLines::SetWithoutBreaks(size_t i, std::u16string_view s, size_t base) {
  if (std::none_of(s.begin(), s.end(), IsRecordBreak)) return false;
  // Cuts off what was appended to ascii_ from base on, then stores the line again from a cleaned
  // copy: "A", CR, LF, "B" becomes "AB".
  ascii_.resize(base);
  Set(i, Without(s, IsRecordBreak));
  return true;
}
