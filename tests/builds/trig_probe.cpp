// trig_probe: the library's sine and cosine over a fixed set of arguments
// (trig_args.h), one line per range with a hash of every result's bits, then
// a few single values. Every build must print the same bytes: the expected
// text is trig_probe.expected, whose arguments the native check against an
// exact reference (trig_test) covers one by one.
//
//   trig_probe                  prints the lines
//   trig_probe --expect FILE    exit status 0 when they are FILE's bytes
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "src/common/Trig.h"
#include "tests/builds/trig_args.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// FNV-1a over the bits of the results, in order.
struct THash {
  uint64_t h = 0xcbf29ce484222325ull;
  void Add(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    for (int i = 0; i < 8; ++i) {
      h ^= (u >> (8 * i)) & 0xff;
      h *= 0x100000001b3ull;
    }
  }
};

uint64_t Bits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

std::string Hex(uint64_t u) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(u));
  return buf;
}

std::string Line(const char* name, long count, const THash& s, const THash& c) {
  return std::string(name) + " " + std::to_string(count) + " sin " + Hex(s.h) + " cos " + Hex(c.h) + "\n";
}

std::string Lines() {
  std::string out;
  for (const trigargs::TRange& range : trigargs::kRanges) {
    uint64_t state = trigargs::kProbeSeed;
    THash s, c;
    for (long i = 0; i < trigargs::kProbeCount; ++i) {
      const double x = trigargs::Argument(state, range.limit);
      s.Add(trig::Sin(x));
      c.Add(trig::Cos(x));
    }
    out += Line(range.name, trigargs::kProbeCount, s, c);
  }
  THash s, c;
  for (int i = 0; i < trigargs::kDegreeSteps; ++i) {
    double sn, cs;
    trig::SinCos(trigargs::DegreeArgument(i), sn, cs);
    s.Add(sn);
    c.Add(cs);
  }
  out += Line("degrees", trigargs::kDegreeSteps, s, c);
  for (const double x : trigargs::kProbeValues) {
    out += Hex(Bits(x)) + " sin " + Hex(Bits(trig::Sin(x))) + " cos " + Hex(Bits(trig::Cos(x))) + "\n";
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string lines = Lines();
  if (argc == 3 && std::string(argv[1]) == "--expect") {
    std::ifstream in(argv[2], std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (lines == expected) return 0;
    std::fprintf(stderr, "trig_probe: differs from %s:\n%s", argv[2], lines.c_str());
    return 1;
  }
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // the same line ends as elsewhere
#endif
  std::fputs(lines.c_str(), stdout);
  return 0;
}
