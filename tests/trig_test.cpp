// The library's sine and cosine against MPFR's correctly rounded ones: every
// result must be the same double. MPFR is used here only, never by the library.
//
// TrigHeavy (label heavy) checks 10^8 arguments and every 0.001 degree from
// -720 to 720, on all cores, and prints how often the C library's own sin and
// cos differ from the correctly rounded value on the same arguments.
#include "src/common/Trig.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/builds/trig_args.h"
#include "tsurane/common/MyFunc.h"

namespace {

// MPFR variables for one thread.
class TExact {
 public:
  TExact() {
    mpfr_inits2(53, x_, s_, c_, static_cast<mpfr_ptr>(nullptr));
    mpfr_inits2(400, wide_, wideS_, wideC_, diff_, static_cast<mpfr_ptr>(nullptr));
  }
  ~TExact() { mpfr_clears(x_, s_, c_, wide_, wideS_, wideC_, diff_, static_cast<mpfr_ptr>(nullptr)); }
  TExact(const TExact&) = delete;
  TExact& operator=(const TExact&) = delete;

  // The correctly rounded sin x and cos x.
  void SinCos(double x, double& s, double& c) {
    mpfr_set_d(x_, x, MPFR_RNDN);
    mpfr_sin_cos(s_, c_, x_, MPFR_RNDN);
    s = mpfr_get_d(s_, MPFR_RNDN);
    c = mpfr_get_d(c_, MPFR_RNDN);
  }
  // log2 of the relative errors of hi + lo as sin x and cos x.
  void Log2Errors(double x, double sinHi, double sinLo, double cosHi, double cosLo, double& sinErr, double& cosErr) {
    mpfr_set_d(wide_, x, MPFR_RNDN);
    mpfr_sin_cos(wideS_, wideC_, wide_, MPFR_RNDN);
    sinErr = Log2Error(sinHi, sinLo, wideS_);
    cosErr = Log2Error(cosHi, cosLo, wideC_);
  }

 private:
  double Log2Error(double hi, double lo, mpfr_t exact) {
    mpfr_set_d(diff_, hi, MPFR_RNDN);
    mpfr_add_d(diff_, diff_, lo, MPFR_RNDN);
    mpfr_sub(diff_, diff_, exact, MPFR_RNDN);
    mpfr_div(diff_, diff_, exact, MPFR_RNDN);
    if (mpfr_zero_p(diff_)) return -1000;
    mpfr_abs(diff_, diff_, MPFR_RNDN);
    mpfr_log2(diff_, diff_, MPFR_RNDN);
    return mpfr_get_d(diff_, MPFR_RNDN);
  }
  mpfr_t x_, s_, c_, wide_, wideS_, wideC_, diff_;
};

bool Same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

std::string Hex(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", d);
  return buf;
}

// What one set of arguments showed.
struct TTally {
  uint64_t checked = 0;
  uint64_t ours = 0;                // our Sin, Cos or SinCos differs from MPFR
  uint64_t libSin = 0, libCos = 0;  // the C library's differ
  std::vector<std::string> firstFaults;

  void Add(const TTally& o) {
    checked += o.checked;
    ours += o.ours;
    libSin += o.libSin;
    libCos += o.libCos;
    for (const std::string& f : o.firstFaults) {
      if (firstFaults.size() < 10) firstFaults.push_back(f);
    }
  }
};

void Check(double x, TExact& exact, TTally& t) {
  double es, ec;
  exact.SinCos(x, es, ec);
  double s, c;
  trig::SinCos(x, s, c);
  const double s1 = trig::Sin(x);
  const double c1 = trig::Cos(x);
  ++t.checked;
  if (!Same(s, es) || !Same(c, ec) || !Same(s1, es) || !Same(c1, ec)) {
    ++t.ours;
    if (t.firstFaults.size() < 10) {
      t.firstFaults.push_back("x=" + Hex(x) + " sin " + Hex(s) + " exact " + Hex(es) + ", cos " + Hex(c) + " exact " +
                              Hex(ec));
    }
  }
  if (!Same(std::sin(x), es)) ++t.libSin;
  if (!Same(std::cos(x), ec)) ++t.libCos;
}

// count arguments of a range from seed, split over threads (each its own seed).
TTally CheckRange(double limit, uint64_t count, uint64_t seed, unsigned threads) {
  std::vector<TTally> parts(threads);
  std::vector<std::thread> pool;
  for (unsigned k = 0; k < threads; ++k) {
    pool.emplace_back([&, k] {
      TExact exact;
      uint64_t state = seed * 1000003 + k;
      const uint64_t n = count / threads + (k < count % threads ? 1 : 0);
      for (uint64_t i = 0; i < n; ++i) Check(trigargs::Argument(state, limit), exact, parts[k]);
      mpfr_free_cache();
    });
  }
  for (std::thread& th : pool) th.join();
  TTally all;
  for (const TTally& p : parts) all.Add(p);
  return all;
}

// Every step-th angle of the degree grid.
TTally CheckDegrees(int step, unsigned threads) {
  std::vector<TTally> parts(threads);
  std::vector<std::thread> pool;
  for (unsigned k = 0; k < threads; ++k) {
    pool.emplace_back([&, k] {
      TExact exact;
      for (int i = static_cast<int>(k) * step; i < trigargs::kDegreeSteps; i += step * static_cast<int>(threads)) {
        Check(trigargs::DegreeArgument(i), exact, parts[k]);
      }
      mpfr_free_cache();
    });
  }
  for (std::thread& th : pool) th.join();
  TTally all;
  for (const TTally& p : parts) all.Add(p);
  return all;
}

unsigned Threads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : (n > 4 ? 4 : n);
}

void Report(const char* name, const TTally& t) {
  std::printf("%-12s %11" PRIu64 " arguments: %" PRIu64 " differ; C library: sin %" PRIu64 " (1 in %.0f), cos %" PRIu64
              " (1 in %.0f)\n",
              name, t.checked, t.ours, t.libSin, t.libSin ? double(t.checked) / double(t.libSin) : 0.0, t.libCos,
              t.libCos ? double(t.checked) / double(t.libCos) : 0.0);
  for (const std::string& f : t.firstFaults) ADD_FAILURE() << name << ": " << f;
  EXPECT_EQ(0u, t.ours) << name;
}

// ---- The quick set ----------------------------------------------------------------

TEST(Trig, SampleOfEveryRangeAndOfTheDegreeGrid) {
  uint64_t seed = 1;
  for (const trigargs::TRange& range : trigargs::kRanges)
    Report(range.name, CheckRange(range.limit, 40000, seed++, Threads()));
  Report("degrees", CheckDegrees(37, Threads()));
}

TEST(Trig, ProbeArgumentsOfEveryBuild) {
  // Every build's trig_probe must print trig_probe.expected (its own test);
  // these are its arguments.
  TExact exact;
  for (const trigargs::TRange& range : trigargs::kRanges) {
    TTally t;
    uint64_t state = trigargs::kProbeSeed;
    for (long i = 0; i < trigargs::kProbeCount; ++i) Check(trigargs::Argument(state, range.limit), exact, t);
    Report(range.name, t);
  }
  TTally t;
  for (const double x : trigargs::kProbeValues) {
    Check(x, exact, t);
    Check(-x, exact, t);
  }
  Report("values", t);
}

TEST(Trig, HardArguments) {
  // Zeros, the smallest and largest doubles, and the doubles around each
  // boundary of the reductions and around multiples of pi/2.
  std::vector<double> xs = {0.0,
                            -0.0,
                            0x1p-1074,
                            0x1p-1022,
                            0x1p-27,
                            0x1.fffffffffffffp-28,
                            0x1p-26,
                            0x1p20,
                            0x1.fffffffffffffp1023,
                            0x1.6ac5b262ca1ffp+849,
                            0x1.921fb54442d18p-1};
  for (int k = 1; k <= 4000; ++k) {
    const double near = k * 0x1.921fb54442d18p+0;
    xs.push_back(near);
    xs.push_back(std::nextafter(near, 0.0));
    xs.push_back(std::nextafter(near, 1e300));
  }
  for (int e = 20; e <= 1023; ++e) {
    xs.push_back(std::ldexp(1.0, e));
    xs.push_back(std::ldexp(0x1.921fb54442d18p+0, e));
  }
  TExact exact;
  TTally t;
  for (const double x : xs) {
    Check(x, exact, t);
    Check(-x, exact, t);
  }
  Report("hard", t);
  EXPECT_TRUE(std::isnan(trig::Sin(INFINITY)));
  EXPECT_TRUE(std::isnan(trig::Cos(-INFINITY)));
  EXPECT_TRUE(std::isnan(trig::Sin(NAN)));
  EXPECT_TRUE(Same(-0.0, trig::Sin(-0.0)));
}

// The largest relative error of the fast stage over count arguments of each
// range (and the degree grid when count is large), on all cores.
void CheckFastStageBound(int count, uint64_t seed) {
  // The rounding test trusts kFastRelError; the largest error seen must stay
  // far below it.
  struct TWorst {
    double log2 = -1000, x = 0;
  };
  const unsigned threads = Threads();
  std::vector<TWorst> worst(threads);
  std::vector<std::thread> pool;
  for (unsigned k = 0; k < threads; ++k) {
    pool.emplace_back([&, k] {
      TExact exact;
      const auto one = [&](double x) {
        if (std::fabs(x) < 0x1p-27) return;  // returned directly
        double sh, sl, ch, cl, es, ec;
        trig::FastSinCosParts(x, sh, sl, ch, cl);
        exact.Log2Errors(x, sh, sl, ch, cl, es, ec);
        const double e = std::max(es, ec);
        if (e > worst[k].log2) worst[k] = {e, x};
      };
      for (const trigargs::TRange& range : trigargs::kRanges) {
        uint64_t state = seed++ * 1000003 + k;
        for (int i = static_cast<int>(k); i < count; i += static_cast<int>(threads))
          one(trigargs::Argument(state, range.limit));
      }
      if (count >= trigargs::kDegreeSteps) {
        for (int i = static_cast<int>(k); i < trigargs::kDegreeSteps; i += static_cast<int>(threads))
          one(trigargs::DegreeArgument(i));
      }
      mpfr_free_cache();
    });
  }
  for (std::thread& th : pool) th.join();
  TWorst all;
  for (const TWorst& w : worst) {
    if (w.log2 > all.log2) all = w;
  }
  std::printf("fast stage: largest relative error 2^%.2f (x = %a), bound 2^%.0f\n", all.log2, all.x,
              std::log2(trig::kFastRelError));
  EXPECT_LT(all.log2, std::log2(trig::kFastRelError) - 3);
}

TEST(Trig, FastStageStaysWellWithinItsBound) { CheckFastStageBound(20000, 99); }

TEST(Trig, SlowStageAloneIsCorrectlyRounded) {
  // The slow stage decides only the rare cases close to a rounding boundary:
  // checked here on its own.
  TExact exact;
  TTally t;
  uint64_t seed = 7;
  for (const trigargs::TRange& range : trigargs::kRanges) {
    uint64_t state = seed++;
    for (int i = 0; i < 4000; ++i) {
      const double x = trigargs::Argument(state, range.limit);
      if (std::fabs(x) < 0x1p-27) continue;
      double s, c, es, ec;
      trig::SlowSinCos(x, s, c);
      exact.SinCos(x, es, ec);
      ++t.checked;
      if (!Same(s, es) || !Same(c, ec)) {
        ++t.ours;
        if (t.firstFaults.size() < 10) t.firstFaults.push_back("x=" + Hex(x) + " sin " + Hex(s) + " cos " + Hex(c));
      }
    }
  }
  Report("slow stage", t);
}

TEST(Trig, RotPointTurnsByTheCorrectlyRoundedSineAndCosine) {
  // RotPoint keeps the last angle's values: a change of angle, its negative
  // and a NaN between must not leave a stale one behind.
  TExact exact;
  const double px = 123456789012345678.0, py = -3.75e15, cx = 7e7, cy = 406.6818742976998;
  for (const double ang : {180.0, -180.0, 90.0, 30.5, -30.5, 30.5, std::nan(""), 12.5, 1e300, -1e300, 359.999}) {
    SCOPED_TRACE(ang);
    double s, c;
    exact.SinCos(ang * trigargs::kDegree, s, c);
    double rx, ry;
    RotPoint(px, py, cx, cy, ang, rx, ry);
    const double dx = px - cx, dy = py - cy;
    const double ex = cx + c * dx - s * dy, ey = cy + s * dx + c * dy;
    EXPECT_TRUE(Same(ex, rx) || (std::isnan(ex) && std::isnan(rx))) << Hex(ex) << " " << Hex(rx);
    EXPECT_TRUE(Same(ey, ry) || (std::isnan(ey) && std::isnan(ry))) << Hex(ey) << " " << Hex(ry);
  }
}

// ---- The full run (label heavy) -------------------------------------------------------

TEST(TrigHeavy, HundredMillionArgumentsAndTheWholeDegreeGrid) {
  uint64_t seed = 1000;
  TTally all;
  for (const trigargs::TRange& range : trigargs::kRanges) {
    const TTally t = CheckRange(range.limit, 20000000, seed++, Threads());
    Report(range.name, t);
    all.Add(t);
  }
  const TTally d = CheckDegrees(1, Threads());
  Report("degrees", d);
  all.Add(d);
  all.firstFaults.clear();
  Report("all", all);
}

TEST(TrigHeavy, FastStageBoundOnTwoMillionArgumentsPerRangeAndTheDegreeGrid) { CheckFastStageBound(2000000, 5000); }

}  // namespace
