// The arguments the sine and cosine are checked on: the same sequence in every
// build (SplitMix64 and IEEE arithmetic only), so that the native check
// against an exact reference carries over to the Windows builds by equality.
#pragma once

#include <bit>
#include <cstdint>

namespace trigargs {

struct TRange {
  const char* name;
  double limit;  // arguments have |x| < limit
};
inline constexpr TRange kRanges[] = {
    {"|x|<1e-8", 1e-8},   {"|x|<pi/4", 0x1.921fb54442d18p-1}, {"|x|<2pi", 0x1.921fb54442d18p+2}, {"|x|<1e6", 1e6},
    {"|x|<1e300", 1e300},
};
// The host's degree factor, as RotPoint uses it.
inline constexpr double kDegree = 3.14159265358979 / 180;
// Angles in degrees from -720 to 720 in steps of 0.001: 1440001 of them.
inline constexpr int kDegreeSteps = 1440001;
inline double DegreeArgument(int i) { return static_cast<double>(i - 720000) / 1000.0 * kDegree; }

// The probe's sample: so many arguments of each range from this seed.
inline constexpr uint64_t kProbeSeed = 17;
inline constexpr long kProbeCount = 200000;
// Single values worth seeing: the ends of the reductions, the closest doubles
// to multiples of pi/2 (180 and 90 degrees among them), the extremes.
inline constexpr double kProbeValues[] = {
    0x1p-1074,
    0x1p-27,
    0x1.921fb54442d18p-1,
    0x1.921fb54442d19p-1,
    0x1.921fb54442d18p+0,
    0x1.921fb54442d18p+1,
    3.14159265358979,
    3.14159265358979 / 2,
    0x1.fffffffffffffp+19,
    0x1p20,
    0x1.6ac5b262ca1ffp+849,  // 6381956970095103 * 2^797: the double closest to a multiple of pi/2
    1e22,
    1e300,
    0x1.fffffffffffffp+1023,
};

inline uint64_t Next(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// One argument with |x| < limit: every other one uniform in (-limit, limit),
// the others with a uniformly drawn binary exponent (down to the subnormals),
// so that small magnitudes are as well represented as large ones.
inline double Argument(uint64_t& state, double limit) {
  const uint64_t r = Next(state);
  if ((r & 1) == 0) {
    const double u = static_cast<double>(static_cast<int64_t>(r >> 11)) * 0x1p-53;  // [0, 1)
    return (2 * u - 1) * limit;
  }
  const uint64_t top = std::bit_cast<uint64_t>(limit) >> 52;
  for (;;) {
    const uint64_t s = Next(state);
    const uint64_t exponent = (s >> 12) % (top + 1);
    const double x = std::bit_cast<double>((exponent << 52) | (Next(state) & ((uint64_t{1} << 52) - 1)));
    if (x < limit) return (s & 1) != 0 ? -x : x;
  }
}

}  // namespace trigargs
