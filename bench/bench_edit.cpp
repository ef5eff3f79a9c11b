// Erasing: half of a store's entities (every other one, so that every kind
// and the whole order list are touched) erased in one pass, on stores of
// 10^5 and 10^6 entities of mixed kinds. A linear erase takes the same time
// per entity at both sizes (counter ns_per_ent). Each round erases from a
// fresh copy of the store; the copy is not timed. The floor is the visit
// with the same predicate, erasing nothing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "tsurane/exchange/Edit.h"
#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/exchange/Select.h"

namespace {

// Lines, texts, circles and points in turn, as a drawing holds them.
TJGdata MixedStore(int64_t entities) {
  TJGdata jg;
  jg.StopEmission = nullptr;
  for (int64_t i = 0; i < entities; ++i) {
    const double x = static_cast<double>(i);
    switch (i % 4) {
      case 0:
        jg.A_Line(x, 0, x, 1);
        break;
      case 1:
        jg.A_Text(0, x, 0, 1, 0, u"文字 " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
        break;
      case 2:
        jg.A_Circle(x, 0, 1);
        break;
      default:
        jg.A_Ten(x, 0);
        break;
    }
  }
  return jg;
}

void BM_EraseHalf(benchmark::State& state) {
  const int64_t n = state.range(0);
  const TJGdata original = MixedStore(n);
  for (auto _ : state) {
    state.PauseTiming();
    TJGdata jg = original;
    state.ResumeTiming();
    int32_t count = 0;
    const int32_t erased = EraseEntitiesIf(jg, [&count](const TJwwEntNo&, const auto&) { return (count++ & 1) != 0; });
    benchmark::DoNotOptimize(erased);
    state.PauseTiming();
    { TJGdata gone = std::move(jg); }  // the release is not the erase's
    state.ResumeTiming();
  }
  state.counters["ns_per_ent"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EraseHalf)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The floor: the visit alone, with the same predicate and nothing erased.
void BM_VisitOnly(benchmark::State& state) {
  const int64_t n = state.range(0);
  const TJGdata jg = MixedStore(n);
  for (auto _ : state) {
    int32_t count = 0;
    int32_t picked = 0;
    jg.VisitEntities([&](const TJwwEntNo&, const auto&) { picked += (count++ & 1) != 0; });
    benchmark::DoNotOptimize(picked);
  }
  state.counters["ns_per_ent"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VisitOnly)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The filter as the predicate: every text on layer 0 of group 0.
void BM_EraseByFilter(benchmark::State& state) {
  const int64_t n = state.range(0);
  const TJGdata original = MixedStore(n);
  TJwwFilter filter;
  filter.Kinds({kKindText}).Layer(0, 0);
  for (auto _ : state) {
    state.PauseTiming();
    TJGdata jg = original;
    state.ResumeTiming();
    benchmark::DoNotOptimize(EraseEntitiesIf(jg, filter));
    state.PauseTiming();
    { TJGdata gone = std::move(jg); }
    state.ResumeTiming();
  }
  state.counters["ns_per_ent"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EraseByFilter)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
