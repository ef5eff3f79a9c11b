// Number texts and store growth, each beside the standard library doing the
// nearest job on the same inputs in the same run.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tsurane/common/MyFunc.h"
#include "tsurane/exchange/JwwGaibu.h"

namespace {

// Input sets: 0 drawing coordinates with three decimals, as the writer mostly
// formats them; 1 full-precision results of geometry.
std::vector<double> MakeValues(int64_t set) {
  std::mt19937_64 rng(42);
  std::uniform_int_distribution<int64_t> milli(-100000000, 100000000);
  std::uniform_real_distribution<double> real(-10000, 10000);
  std::vector<double> v;
  for (int i = 0; i < 4096; ++i) v.push_back(set == 0 ? static_cast<double>(milli(rng)) / 1000 : real(rng));
  return v;
}

const std::vector<double>& Values(int64_t set) {
  static const std::vector<double> values[2] = {MakeValues(0), MakeValues(1)};
  return values[set];
}

// The same values as field texts, as the reader meets them, in UTF-16 and
// in 8 bits.
std::vector<std::u16string> MakeTexts16(int64_t set) {
  std::vector<std::u16string> t;
  for (const double x : Values(set)) t.push_back(FToStr(x));
  return t;
}

const std::vector<std::u16string>& Texts16(int64_t set) {
  static const std::vector<std::u16string> texts[2] = {MakeTexts16(0), MakeTexts16(1)};
  return texts[set];
}

std::vector<std::string> MakeTexts8(int64_t set) {
  std::vector<std::string> t;
  for (const std::u16string& s : Texts16(set)) t.emplace_back(s.begin(), s.end());
  return t;
}

const std::vector<std::string>& Texts8(int64_t set) {
  static const std::vector<std::string> texts[2] = {MakeTexts8(0), MakeTexts8(1)};
  return texts[set];
}

void BM_FToStrBuf(benchmark::State& state) {
  const auto& v = Values(state.range(0));
  char16_t buf[kFToStrMax];
  for (auto _ : state) {
    for (const double x : v) {
      benchmark::DoNotOptimize(FToStrBuf(x, buf));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}
BENCHMARK(BM_FToStrBuf)->Arg(0)->Arg(1);

void BM_FToStr(benchmark::State& state) {
  const auto& v = Values(state.range(0));
  for (auto _ : state) {
    for (const double x : v) benchmark::DoNotOptimize(FToStr(x));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}
BENCHMARK(BM_FToStr)->Arg(0)->Arg(1);

// Baseline: the shortest round-trip text, the cheapest standard formatting.
void BM_ToCharsShortest(benchmark::State& state) {
  const auto& v = Values(state.range(0));
  char buf[32];
  for (auto _ : state) {
    for (const double x : v) {
      benchmark::DoNotOptimize(std::to_chars(buf, buf + sizeof buf, x).ptr);
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}
BENCHMARK(BM_ToCharsShortest)->Arg(0)->Arg(1);

void BM_StrToF(benchmark::State& state) {
  const auto& t = Texts16(state.range(0));
  for (auto _ : state) {
    for (const std::u16string& s : t) benchmark::DoNotOptimize(StrToF(s));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(t.size()));
}
BENCHMARK(BM_StrToF)->Arg(0)->Arg(1);

// Baseline: from_chars on the same texts already in 8-bit form.
void BM_FromChars(benchmark::State& state) {
  const auto& t = Texts8(state.range(0));
  for (auto _ : state) {
    for (const std::string& s : t) {
      double x = 0;
      std::from_chars(s.data(), s.data() + s.size(), x);
      benchmark::DoNotOptimize(x);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(t.size()));
}
BENCHMARK(BM_FromChars)->Arg(0)->Arg(1);

void BM_StrToI(benchmark::State& state) {
  std::vector<std::u16string> t;
  for (int i = 0; i < 4096; ++i) t.push_back(IToStr(i * 7919 - 10000000));
  for (auto _ : state) {
    for (const std::u16string& s : t) benchmark::DoNotOptimize(StrToI(s));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(t.size()));
}
BENCHMARK(BM_StrToI);

TJwwEntLine MakeLine(int32_t i) {
  TJwwEntLine l{};
  l.att.Col = 1;
  l.x1 = i;
  l.y1 = -i;
  l.x2 = i + 1;
  l.y2 = 0.5;
  return l;
}

// Appending n lines to a fresh store, with its block-of-1000 visible length.
// Creating and destroying the containers is left out of both figures.
void BM_StoreGrowByBlock(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto g = std::make_unique<TJGdata>();
    state.ResumeTiming();
    for (int32_t i = 0; i < n; ++i) GrowByBlock(g->EntLine, g->EntLineN) = MakeLine(i);
    benchmark::DoNotOptimize(g->EntLine.data());
    state.PauseTiming();
    g.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StoreGrowByBlock)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Baseline: push_back into a plain vector.
void BM_VectorPushBack(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto v = std::make_unique<std::vector<TJwwEntLine>>();
    state.ResumeTiming();
    for (int32_t i = 0; i < n; ++i) v->push_back(MakeLine(i));
    benchmark::DoNotOptimize(v->data());
    state.PauseTiming();
    v.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_VectorPushBack)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
