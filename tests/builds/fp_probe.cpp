// fp_probe: prints the library's number texts and its extended-precision
// geometry rules for a fixed table and a fixed random sample, one result per
// line. The native, 64-bit Windows and 32-bit Windows builds must print the
// same bytes (scripts/compare-builds.sh): that shows that doubles round the
// same in every build, and that long double keeps its 64-bit significand
// (x87 precision control at its full width) where the store relies on it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "src/exchange/Rules.h"  // the library's own tolerance rules, as the writer uses them
#include "tsurane/common/MyFunc.h"
#include "tsurane/exchange/JwwGaibu.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

std::string Ascii(const std::u16string& s) { return std::string(s.begin(), s.end()); }

uint64_t Bits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

double FromBits(uint64_t u) {
  double d;
  std::memcpy(&d, &u, sizeof d);
  return d;
}

// A fixed pseudo-random sequence (SplitMix64): the same in every build.
uint64_t Next(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void Number(double d) {
  const std::string text = Ascii(FToStr(d));
  const double back = StrToF(std::u16string(text.begin(), text.end()));
  std::printf("%016llx %s %016llx %016llx %d\n", static_cast<unsigned long long>(Bits(d)), text.c_str(),
              static_cast<unsigned long long>(Bits(back)), static_cast<unsigned long long>(Bits(RoundDimLength(d))),
              (IsZeroValue(d) ? 1 : 0) + (IsZeroRadius(d) ? 2 : 0) + (PointsCoincide(d, 0.0, 1e-10, 0.0) ? 4 : 0));
}

}  // namespace

int main() {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // the same line ends as elsewhere
#endif
  // Extended precision itself: with a 53-bit x87 precision the sum rounds to 1.
  volatile long double one = 1.0L;
  volatile long double tiny = 0x1p-60L;
  std::printf("long double: %d significand bits, 1 + 2^-60 %s 1\n", std::numeric_limits<long double>::digits,
              one + tiny != one ? "!=" : "==");

  const double table[] = {0.0,
                          -0.0,
                          1e-10,
                          -1e-10,
                          9.99999999999999e-11,
                          1.00000000000001e-10,
                          0.1,
                          0.3,
                          1.0 / 3,
                          2.0 / 3,
                          1e15,
                          123456789012345.6,
                          1e16,
                          5e-324,
                          1e308,
                          0.5,
                          1.5,
                          2.5,
                          0.05,
                          0.15,
                          0.25,
                          1234.5,
                          -1234.5,
                          1e-5,
                          0.0001234,
                          3.14159265358979,
                          2.718281828459045,
                          100.0,
                          99.99999999999999,
                          12345.678901234567,
                          0.000000001234567890123};
  for (double d : table) Number(d);

  // Texts as the host writes them, parsed and written again.
  const char* texts[] = {"0",
                         "-0",
                         "1e-10",
                         "0.1",
                         "123.456",
                         "1.0000000000000002",
                         "1e308",
                         "4.9e-324",
                         "2.5e-7",
                         "-987654.321",
                         "0.30000000000000004",
                         "17976931348623157e292",
                         "1.5",
                         "  42.5 ",
                         "12,5",
                         "abc",
                         "1e400",
                         "-1e-400"};
  for (const char* t : texts) {
    const std::string s(t);
    const double d = StrToF(std::u16string(s.begin(), s.end()));
    std::printf("[%s] %016llx %s\n", t, static_cast<unsigned long long>(Bits(d)), Ascii(FToStr(d)).c_str());
  }

  uint64_t state = 20261230;
  for (int i = 0; i < 200000; ++i) {
    const uint64_t r = Next(state);
    switch (i % 4) {
      case 0: {  // any finite double
        const double d = FromBits(r);
        if (d == d && d - d == 0.0) Number(d);
        break;
      }
      case 1:  // drawing coordinates: millimetres with a few decimals
        Number(static_cast<double>(static_cast<int64_t>(r % 2000000001) - 1000000000) / 1000.0);
        break;
      case 2:  // results of arithmetic on them, as the alignment computes
        Number(static_cast<double>(r % 100000) / 7.0 * 0.1 + static_cast<double>(r >> 40) / 3.0);
        break;
      default:  // lengths near the tolerance
        Number(static_cast<double>(r % 4000) * 1e-13 + static_cast<double>((r >> 20) % 3) * 1e-10);
        break;
    }
  }
  // Short texts with an exponent just past 10^22, beyond StrToF's own exact
  // multiplication: read through std::from_chars.
  for (int i = 0; i < 20000; ++i) {
    const uint64_t r = Next(state);
    char text[40];
    std::snprintf(text, sizeof text, "%lluE%d", static_cast<unsigned long long>(r % 1000000000000000ull),
                  static_cast<int>(23 + (r >> 50) % 15));
    const std::string s(text);
    const double d = StrToF(std::u16string(s.begin(), s.end()));
    std::printf("[%s] %016llx\n", text, static_cast<unsigned long long>(Bits(d)));
  }
  return 0;
}
