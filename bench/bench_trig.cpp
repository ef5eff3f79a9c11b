// The library's correctly rounded sine and cosine beside the C library's on
// the same arguments in the same run, and the alignment's rotations (each
// point turned by -angle and back, as AlignTexts does) with each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "src/common/Trig.h"
#include "tests/builds/trig_args.h"
#include "tsurane/common/MyFunc.h"

namespace {

// Argument sets: 0 angles of the degree grid, 1 |x| < 2 pi, 2 |x| < 1e6, 3 |x| < 1e300.
const std::vector<double>& Arguments(int64_t set) {
  static const std::vector<std::vector<double>> sets = [] {
    std::vector<std::vector<double>> s(4);
    for (int i = 0; i < 4096; ++i) s[0].push_back(trigargs::DegreeArgument(i * 351));
    const double limits[] = {0x1.921fb54442d18p+2, 1e6, 1e300};
    for (int k = 0; k < 3; ++k) {
      uint64_t state = 5;
      for (int i = 0; i < 4096; ++i) s[k + 1].push_back(trigargs::Argument(state, limits[k]));
    }
    return s;
  }();
  return sets[static_cast<size_t>(set)];
}

void Ours(benchmark::State& state) {
  const std::vector<double>& xs = Arguments(state.range(0));
  for (auto _ : state) {
    for (const double x : xs) {
      double s, c;
      trig::SinCos(x, s, c);
      benchmark::DoNotOptimize(s);
      benchmark::DoNotOptimize(c);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(xs.size()));
}

void CLibrary(benchmark::State& state) {
  const std::vector<double>& xs = Arguments(state.range(0));
  for (auto _ : state) {
    for (const double x : xs) {
      benchmark::DoNotOptimize(std::sin(x));
      benchmark::DoNotOptimize(std::cos(x));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(xs.size()));
}

// RotPoint's arithmetic with the C library's sine and cosine, computed per call.
void RotPointCLibrary(double px, double py, double ang, double& rx, double& ry) {
  if (ang == 0) {
    rx = px, ry = py;
    return;
  }
  const double t = ang * trigargs::kDegree;
  const double c = std::cos(t);
  const double sn = std::sin(t);
  rx = c * px - sn * py;
  ry = sn * px + c * py;
}

std::vector<double> Points() {
  std::vector<double> p;
  uint64_t state = 11;
  for (int i = 0; i < 2 * 1000000; ++i) p.push_back(trigargs::Argument(state, 1e4));
  return p;
}

// 10^6 points each turned by -30.5 degrees and back; the angle is read at run
// time, as from a file.
template <bool kOurs>
void Align(benchmark::State& state) {
  static const std::vector<double> p = Points();
  double angle = 30.5;
  benchmark::DoNotOptimize(angle);
  for (auto _ : state) {
    for (size_t i = 0; i < p.size(); i += 2) {
      double tx, ty, nx, ny;
      if (kOurs) {
        RotPoint(p[i], p[i + 1], 0, 0, -angle, tx, ty);
        RotPoint(tx, 0, 0, 0, angle, nx, ny);
      } else {
        RotPointCLibrary(p[i], p[i + 1], -angle, tx, ty);
        RotPointCLibrary(tx, 0, angle, nx, ny);
      }
      benchmark::DoNotOptimize(nx);
      benchmark::DoNotOptimize(ny);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(p.size() / 2));
}

BENCHMARK(Ours)->DenseRange(0, 3);
BENCHMARK(CLibrary)->DenseRange(0, 3);
BENCHMARK(Align<true>)->Name("AlignOurs")->Unit(benchmark::kMillisecond);
BENCHMARK(Align<false>)->Name("AlignCLibrary")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
