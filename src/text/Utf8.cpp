// The UTF-8 codec of text files and POSIX paths (Utf8.h).
#include "text/Utf8.h"

#include <cstdint>

#include "text/AsciiRuns.h"

namespace utf8 {

bool Decode(std::string_view s, std::u16string& out, TInvalid invalid) {
  out.clear();
  out.resize(s.size());  // never more units than bytes
  char16_t* dst = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const unsigned char* const end = p + s.size();
  bool any = false;
  // The ill-formed part [p, p + n): one U+FFFD, or each byte carried.
  const auto illFormed = [&](size_t n) {
    any = true;
    if (invalid == TInvalid::kReplace) {
      *dst++ = u'\uFFFD';
    } else {
      for (size_t k = 0; k < n; ++k) *dst++ = static_cast<char16_t>(0xDC00 + p[k]);
    }
    p += n;
  };
  while (p < end) {
    const size_t ascii = asciiruns::WidenAscii(p, static_cast<size_t>(end - p), dst);
    p += ascii;
    dst += ascii;
    if (p == end) break;
    const unsigned char b0 = *p;
    if (b0 < 0x80) {
      *dst++ = b0;
      ++p;
      continue;
    }
    // Valid range of the second byte for each lead byte; the rest are 80-BF.
    unsigned char lo = 0x80, hi = 0xBF;
    int len;
    uint32_t c;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2, c = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3, c = b0 & 0x0Fu;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4, c = b0 & 0x07u;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    } else {
      illFormed(1);
      continue;
    }
    int k = 1;
    for (; k < len; ++k) {
      if (p + k >= end) break;
      const unsigned char b = p[k];
      if (k == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) break;
      c = (c << 6) | (b & 0x3Fu);
    }
    if (k < len) {
      illFormed(static_cast<size_t>(k));
      continue;
    }
    if (c >= 0x10000) {
      *dst++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      *dst++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      *dst++ = static_cast<char16_t>(c);
    }
    p += len;
  }
  out.resize(static_cast<size_t>(dst - out.data()));
  return any;
}

// Writes through a pointer into room made up front: at most three bytes per
// unit, trimmed afterwards. The string's capacity grows geometrically, so the
// resize costs nothing but the text itself.
size_t Append(std::u16string_view text, std::string& out, TInvalid invalid) {
  const size_t base = out.size();
  const size_t n = text.size();
  out.resize(base + 3 * n);
  auto* dst = reinterpret_cast<unsigned char*>(out.data() + base);
  size_t replaced = 0;
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = text[i];
    if (c < 0x80) {
      *dst++ = static_cast<unsigned char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
        ++i;  // two units, four bytes: within the room of six
      } else if (invalid == TInvalid::kCarryBytes && c >= 0xDC80 && c <= 0xDCFF) {
        *dst++ = static_cast<unsigned char>(c - 0xDC00);
        continue;
      } else {
        c = 0xFFFD;  // a lone surrogate has no UTF-8 form
        ++replaced;
      }
    }
    if (c < 0x800) {
      *dst++ = static_cast<unsigned char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      *dst++ = static_cast<unsigned char>(0xE0 | (c >> 12));
      *dst++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    } else {
      *dst++ = static_cast<unsigned char>(0xF0 | (c >> 18));
      *dst++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
      *dst++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    }
    *dst++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  }
  out.resize(static_cast<size_t>(reinterpret_cast<char*>(dst) - out.data()));
  return replaced;
}

}  // namespace utf8
