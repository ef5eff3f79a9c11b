// The field table of one exchange-file line: the reader keeps one on the
// stack of each read and reuses it from line to line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// As a rule a field is a piece of the line itself, field i at
// [beg[i], end[i]) from base, so splitting copies nothing. A line whose
// fields are not pieces of it (a dropped control character, a quote inside a
// field) is split into buf instead, reused from line to line so that it costs
// no allocation once the buffer has grown to the longest such line. The
// fields stay valid while the line does.
struct TJwwFields {
  static constexpr int32_t kMaxFields = 400;  // a line keeps its first 400 fields

  std::u16string buf;
  const char16_t* base = nullptr;
  std::array<size_t, kMaxFields + 1> beg{};
  std::array<size_t, kMaxFields + 1> end{};
  int32_t n = 0;  // field count of the current line

  // Field i of the current line; empty at or beyond n.
  std::u16string_view Fld(int32_t i) const noexcept {
    return i < n ? std::u16string_view(base + beg[static_cast<size_t>(i)],
                                       end[static_cast<size_t>(i)] - beg[static_cast<size_t>(i)])
                 : std::u16string_view();
  }
  // Cuts the line into the table (reader.cpp).
  void Split(std::u16string_view line);
  // The copying split: what Split falls back to.
  void SplitCopy(std::u16string_view line);
};
