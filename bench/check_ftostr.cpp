// One-off check, not part of CI: FToStrBuf takes the shortest round-trip
// digits when they have at most 15 digits, instead of the full two stages
// (18 correctly rounded digits, then 15 by the 16th). This compares the two
// on random doubles of mixed kinds and reports every difference.
//
//   check_ftostr [COUNT] [THREADS]    default 10^8 values on 4 threads
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "tsurane/common/MyFunc.h"

namespace {

// The two stages alone, then the same layout as FToStrBuf.
int Reference(double x, char16_t* out) {
  int pos = 0;
  auto put = [&](char c) { out[pos++] = static_cast<char16_t>(c); };
  if (std::isnan(x) || std::isinf(x) || x == 0) return FToStrBuf(x, out);
  const bool negative = std::signbit(x);
  char sci[40];
  const auto r = std::to_chars(sci, sci + sizeof sci, std::fabs(x), std::chars_format::scientific, 17);
  char digits[20];
  int nDigits = 0;
  const char* p = sci;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits[nDigits++] = *p;
  }
  ++p;
  const bool expNegative = *p++ == '-';
  int e10 = 0;
  for (; p < r.ptr; ++p) e10 = e10 * 10 + (*p - '0');
  if (expNegative) e10 = -e10;
  if (digits[15] >= '5') {
    int k = 14;
    while (k >= 0 && digits[k] == '9') digits[k--] = '0';
    if (k >= 0) {
      ++digits[k];
    } else {
      digits[0] = '1';
      ++e10;
    }
  }
  const int n = e10 + 1;
  int count = 15;
  while (count > 1 && digits[count - 1] == '0') --count;
  if (negative) put('-');
  if (n >= -3 && n <= 15) {
    if (n >= 1) {
      for (int k = 0; k < n; ++k) put(k < count ? digits[k] : '0');
      if (count > n) {
        put('.');
        for (int k = n; k < count; ++k) put(digits[k]);
      }
    } else {
      put('0');
      put('.');
      for (int k = 0; k < -n; ++k) put('0');
      for (int k = 0; k < count; ++k) put(digits[k]);
    }
  } else {
    put(digits[0]);
    if (count > 1) {
      put('.');
      for (int k = 1; k < count; ++k) put(digits[k]);
    }
    put('E');
    int e = n - 1;
    if (e < 0) {
      put('-');
      e = -e;
    }
    char eb[8];
    const auto er = std::to_chars(eb, eb + sizeof eb, e);
    for (const char* q = eb; q < er.ptr; ++q) put(*q);
  }
  return pos;
}

uint64_t Mix(uint64_t& s) {
  s += 0x9E3779B97F4A7C15u;
  uint64_t z = s;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// Kinds: any bit pattern; short decimals as drawings hold them; decimals of
// 14 to 17 digits (where the shortcut and the rounding part ways if they
// ever do); neighbours of those; integers; tiny and huge magnitudes.
double Sample(uint64_t& s) {
  const uint64_t r = Mix(s);
  constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double sign = (r & 1) ? -1.0 : 1.0;
  switch ((r >> 1) % 6) {
    case 0: {  // any finite bit pattern
      uint64_t bits = Mix(s);
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return std::isfinite(d) ? d : 1.5;
    }
    case 1: {  // up to 8 digits, 0 to 6 decimals
      const double m = static_cast<double>(Mix(s) % 100000000u);
      return sign * m / kPow10[Mix(s) % 7];
    }
    case 2: {  // 14 to 17 significant digits, the point anywhere
      const int digits = 14 + static_cast<int>(Mix(s) % 4);
      const uint64_t lo = static_cast<uint64_t>(kPow10[digits - 1]);
      const double m = static_cast<double>(lo + Mix(s) % (9 * lo));
      const int e = static_cast<int>(Mix(s) % 23);
      return sign * m / kPow10[e];
    }
    case 3: {  // a few units in the last place beside a short decimal
      const double m = static_cast<double>(Mix(s) % 1000000u) / kPow10[Mix(s) % 7];
      double d = m;
      const int steps = static_cast<int>(Mix(s) % 9) - 4;
      for (int k = 0; k < std::abs(steps); ++k) d = std::nextafter(d, steps > 0 ? 1e300 : -1e300);
      return sign * d;
    }
    case 4:  // integers of any size up to 2^63
      return sign * static_cast<double>(Mix(s) >> (Mix(s) % 64));
    default: {  // a decimal scaled far out
      const double m = static_cast<double>(Mix(s) % 1000000000000000u) + 1;
      return sign * m * std::pow(10.0, static_cast<double>(static_cast<int>(Mix(s) % 600) - 300));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t count = argc >= 2 ? std::strtoull(argv[1], nullptr, 10) : 100000000u;
  const unsigned threads = argc >= 3 ? static_cast<unsigned>(std::atoi(argv[2])) : 4u;
  std::atomic<uint64_t> checked{0}, differ{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      uint64_t s = 0x1234567u + t * 0x100000001u;
      const uint64_t mine = count / threads + (t < count % threads ? 1 : 0);
      char16_t a[kFToStrMax], b[kFToStrMax];
      for (uint64_t i = 0; i < mine; ++i) {
        const double x = Sample(s);
        const int na = FToStrBuf(x, a);
        const int nb = Reference(x, b);
        if (na != nb || std::memcmp(a, b, sizeof(char16_t) * static_cast<size_t>(na)) != 0) {
          if (differ.fetch_add(1) < 20) {
            std::string sa(a, a + na), sb(b, b + nb);
            std::printf("differ: %.17g shortcut %s two stages %s\n", x, sa.c_str(), sb.c_str());
          }
        }
      }
      checked.fetch_add(mine);
    });
  }
  for (auto& th : pool) th.join();
  std::printf("checked %llu doubles, %llu differ\n", static_cast<unsigned long long>(checked.load()),
              static_cast<unsigned long long>(differ.load()));
  return differ.load() == 0 ? 0 : 1;
}
