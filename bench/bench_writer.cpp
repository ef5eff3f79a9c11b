// Writing an exchange file back: the tool's whole path (read, S_Init, the
// alignment, "hd", S_EntAll, SaveTempFile) on the generator's 10^6-entity files, against the
// least work any implementation must do, measured in the same run on the same
// files: cut the text into lines and fields, parse every number with
// std::from_chars, format it back with std::to_chars, encode and write.
// Then S_EntAllp on a store of 10^5 polylines, and for scale the rescanning
// form of its second pass on smaller stores.
//
// Counters: bytes_per_second of the input file, ns_per_ent and
// peak_heap_per_ent (the heap's high-water mark during one run, per entity).
#define JW_GEN_BIG_NO_MAIN
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench_path.h"
#include "gen_big.cpp"     // the reader's generator, so that both measure the same files
#include "heap_counter.h"  // gLive, gPeak
#include "tests/probe.h"   // the rescanning form below calls the private re-emitter
#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/text/TextFile.h"

namespace {

namespace fs = std::filesystem;

struct TFile {
  int64_t entities;
  bool utf8;
  std::string path;
  int64_t bytes = 0;
};

TFile gFiles[] = {{1000000, false, {}}, {1000000, true, {}}};

const TFile& File(int64_t index) {
  TFile& f = gFiles[index];
  if (f.path.empty()) {
    f.path = (fs::temp_directory_path() /
              ("tsurane-bench-writer-" + std::to_string(f.entities) + (f.utf8 ? "-utf8" : "") + ".txt"))
                 .string();
    if (!genbig::WriteExchangeFile(f.entities, f.path, f.utf8)) {
      std::cerr << "cannot write " << f.path << "\n";
      std::exit(1);
    }
    f.bytes = static_cast<int64_t>(fs::file_size(f.path));
  }
  return f;
}

std::u16string OutPath(const char* name) { return (fs::temp_directory_path() / name).u16string(); }

void SetCounters(benchmark::State& state, int64_t bytes, int64_t entities, size_t peakBytes) {
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["ns_per_ent"] = benchmark::Counter(static_cast<double>(state.iterations() * entities) * 1e-9,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["peak_heap_per_ent"] = static_cast<double>(peakBytes) / static_cast<double>(entities);
}

// ---- the baseline and the tool's path (bench_path.h) ------------------------------

void BM_Baseline(benchmark::State& state) {
  const TFile& f = File(state.range(0));
  const std::u16string in = fs::path(f.path).u16string();
  const std::u16string out = OutPath("tsurane-bench-writer-baseline.txt");
  size_t peak = 0;
  for (auto _ : state) {
    const size_t base = gLive;
    gPeak = gLive;
    if (!benchpath::Baseline(in, out)) state.SkipWithError("baseline failed");
    peak = gPeak - base;
  }
  SetCounters(state, f.bytes, f.entities, peak);
}

// ---- the tool's path ---------------------------------------------------------------

void BM_WholePath(benchmark::State& state) {
  const TFile& f = File(state.range(0));
  const std::u16string in = fs::path(f.path).u16string();
  const std::u16string out = OutPath("tsurane-bench-writer-out.txt");
  size_t peak = 0;
  for (auto _ : state) {
    const size_t base = gLive;
    gPeak = gLive;
    if (!benchpath::WholePath(in, out)) state.SkipWithError("save failed");
    peak = gPeak - base;  // releasing the store is part of the run, as in the tool
  }
  SetCounters(state, f.bytes, f.entities, peak);
}

// The three steps apart, on one store read beforehand.
void BM_EmitOnly(benchmark::State& state) {
  const TFile& f = File(state.range(0));
  TJGdata g;
  g.OpenTempFile(fs::path(f.path).u16string());
  size_t peak = 0;
  for (auto _ : state) {
    g.StopJwwGaibu();
    const size_t base = gLive;
    gPeak = gLive;
    g.S_Init();
    g.SendMem(u"hd");
    g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    peak = gPeak - base;
  }
  state.counters["lines_per_ent"] = static_cast<double>(g.t_MemN) / static_cast<double>(f.entities);
  SetCounters(state, f.bytes, f.entities, peak);
}

void BM_SaveOnly(benchmark::State& state) {
  const TFile& f = File(state.range(0));
  TJGdata g;
  g.OpenTempFile(fs::path(f.path).u16string());
  g.S_Init();
  g.SendMem(u"hd");
  g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  const std::u16string out = OutPath("tsurane-bench-writer-out.txt");
  size_t peak = 0;
  for (auto _ : state) {
    const size_t base = gLive;
    gPeak = gLive;
    if (!g.SaveTempFile(out)) state.SkipWithError("save failed");
    peak = gPeak - base;
  }
  SetCounters(state, f.bytes, f.entities, peak);
}

// ---- polylines ------------------------------------------------------------------------

// n polylines of three members each, every member followed by a circle, so
// that both passes and the look-ahead across other entities are exercised.
void FillPolylines(TJGdata& g, int32_t n) {
  for (int32_t c = 1; c <= n; ++c) {
    for (int k = 0; k < 3; ++k) {
      TJwwEntLine& e = GrowByBlock(g.EntLine, g.EntLineN);
      e = TJwwEntLine{TJwwEntAttr{0, c % 16, k, 1 + c % 9, 1, 0, 0}, c, 1.0 * c, 0.5 * k, 1.0 * c + 1, 0.5 * k + 2};
      TJwwEntCircle& ci = GrowByBlock(g.EntCirc, g.EntCircN);
      ci = TJwwEntCircle{TJwwEntAttr{0, c % 16, k, 2, 1, 0, 0}, 1.0 * c, 1.0 * k, 1.5};
    }
  }
  // The order list: line, circle, line, circle, ...
  int32_t n1 = 0, n2 = 0;
  for (int32_t i = 0; i < g.EntLineN + g.EntCircN; ++i) {
    GrowByBlock(g.EntNo, g.EntN) = i % 2 == 0 ? TJwwEntNo{kKindLine, n1++} : TJwwEntNo{kKindCircle, n2++};
  }
}

void BM_EntAllp(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  TJGdata g;
  FillPolylines(g, n);
  for (auto _ : state) {
    g.StopJwwGaibu();
    g.S_Init();
    g.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  }
  state.counters["polylines"] = n;
  state.counters["ns_per_ent"] = benchmark::Counter(static_cast<double>(state.iterations() * g.EntN) * 1e-9,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// S_EntAll on the same store: the grouping's own cost is the difference.
void BM_EntAllSameStore(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  TJGdata g;
  FillPolylines(g, n);
  for (auto _ : state) {
    g.StopJwwGaibu();
    g.S_Init();
    g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  }
  state.counters["ns_per_ent"] = benchmark::Counter(static_cast<double>(state.iterations() * g.EntN) * 1e-9,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The second pass in its first-stated form, for scale: every curve number
// rescans the whole order list, and every member scans forward for the next.
void EntAllpRescan(TJGdata& g) {
  int32_t highest = 0;
  int32_t crv = 0;
  for (int32_t i = 0; i < g.EntN; ++i) {
    const TJwwEntNo& en = g.EntNo[static_cast<size_t>(i)];
    if (en.yn == kKindCircle) TStoreProbe::PutCircle(g, en.no, -1, -1, -1, -1, -1);
    if (en.yn == kKindLine) highest = std::max(highest, g.EntLine[static_cast<size_t>(en.no)].CrvNo);
  }
  auto isMember = [&g](int32_t i, int32_t c) {
    const TJwwEntNo& en = g.EntNo[static_cast<size_t>(i)];
    return en.yn == kKindLine && g.EntLine[static_cast<size_t>(en.no)].CrvNo == c;
  };
  for (int32_t c = 1; c <= highest; ++c) {
    crv = 0;
    for (int32_t i = 0; i < g.EntN; ++i) {
      if (!isMember(i, c)) continue;
      int32_t p = g.EntN + 1;
      for (int32_t j = i + 1; j < g.EntN; ++j) {
        if (isMember(j, c)) {
          p = j - 1;
          break;
        }
      }
      TStoreProbe::PutLineP(g, g.EntNo[static_cast<size_t>(i)].no, p, crv, -1, -1, -1, -1, -1);
    }
  }
}

void BM_EntAllpRescan(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  TJGdata g;
  FillPolylines(g, n);
  for (auto _ : state) {
    g.StopJwwGaibu();
    g.S_Init();
    EntAllpRescan(g);
  }
  state.counters["polylines"] = n;
  state.counters["ns_per_ent"] = benchmark::Counter(static_cast<double>(state.iterations() * g.EntN) * 1e-9,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Baseline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholePath)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EmitOnly)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveOnly)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EntAllp)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EntAllSameStore)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EntAllpRescan)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
