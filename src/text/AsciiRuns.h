// Runs of ASCII, a vector register at a time: most of an exchange file is
// keywords and numbers, so decoding and line cutting spend their time here.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace asciiruns {

// Widens the ASCII bytes at the start of p[0..n) to dst, in blocks of 16;
// returns how many it widened (a multiple of 16, or n). The caller decodes
// from there on byte by byte.
inline size_t WidenAscii(const unsigned char* p, size_t n, char16_t* dst) noexcept {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (_mm_movemask_epi8(v) != 0) return i;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), _mm_unpackhi_epi8(v, zero));
  }
#endif
  (void)p, (void)dst;
  return i;
}

// The first CR, LF or NUL in [p, end), or end.
inline const char16_t* FindBreakOrNul(const char16_t* p, const char16_t* end) noexcept {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi16(u'\r'), lf = _mm_set1_epi16(u'\n'), nul = _mm_setzero_si128();
  for (; end - p >= 8; p += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf)), _mm_cmpeq_epi16(v, nul));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
  }
#endif
  for (; p < end; ++p) {
    if (*p == u'\r' || *p == u'\n' || *p == u'\0') return p;
  }
  return end;
}

}  // namespace asciiruns
