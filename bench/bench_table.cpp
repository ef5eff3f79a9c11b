// The table's planning beside the engine's on the same texts: a grid of
// four columns (a label, an integer, a ragged number, a label) and n / 4 rows.
#include <benchmark/benchmark.h>

#include <string>

#include "app/Align.h"
#include "app/Table.h"

namespace {

TJGdata Grid(int64_t n) {
  TJGdata g;
  const char16_t* cells[] = {u"片開き戸", u"12", u"1,234.75", u"備考"};
  for (int64_t i = 0; i < n; ++i) {
    TJwwEntText& t = GrowByBlock(g.EntText, g.EntTextN);
    const int64_t row = i / 4, column = i % 4;
    t.x1 = 30.0 * static_cast<double>(column) + 0.25 * static_cast<double>(row % 3);
    t.y1 = -6.0 * static_cast<double>(row) + 0.25 * static_cast<double>(row % 2);
    t.st = cells[column];
    t.mw = 3;
    t.mh = 3;
    t.md = 0.5;
  }
  return g;
}

void BM_PlanAlignmentDecimal(benchmark::State& state) {
  const TJGdata g = Grid(state.range(0));
  TAlignMode mode;
  mode.anchor = TAlignAnchor::Decimal;
  for (auto _ : state) benchmark::DoNotOptimize(PlanAlignment(g, 0, mode));
}
BENCHMARK(BM_PlanAlignmentDecimal)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PlanTable(benchmark::State& state) {
  const TJGdata g = Grid(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(PlanTable(g, {}));
}
BENCHMARK(BM_PlanTable)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
