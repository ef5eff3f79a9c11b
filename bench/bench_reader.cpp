// Reading an exchange file: OpenTempFile against the cost no reader can
// avoid, measured in the same run on the same files: loading the file
// (bytes and decoding) and cutting it into lines. The files come from the
// generator of gen_big: 10^5 and 10^6 entities, code page 932, and UTF-8
// with signature at 10^6.
//
// Counters: bytes_per_second of the file, time_per_ent and
// peak_heap_per_ent (the heap's high-water mark during one read, per entity).
//
// For a process-level figure under /usr/bin/time -v:
//   bench_reader --read FILE    reads FILE once with OpenTempFile
//   bench_reader --lines FILE   loads FILE and cuts it into lines only
#define JW_GEN_BIG_NO_MAIN
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <memory>
#include <new>

#include "gen_big.cpp"     // the generator itself, so that both agree on the files
#include "heap_counter.h"  // gLive, gPeak
#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/platform/Platform.h"
#include "tsurane/text/TextFile.h"

namespace {

struct TFile {
  int64_t entities;
  bool utf8;
  std::string path;
  int64_t bytes = 0;
};

TFile gFiles[] = {{100000, false, {}}, {1000000, false, {}}, {1000000, true, {}}};

// Generates the files once, in the temporary folder.
const TFile& File(int64_t index) {
  TFile& f = gFiles[index];
  if (f.path.empty()) {
    f.path = (std::filesystem::temp_directory_path() /
              ("tsurane-bench-reader-" + std::to_string(f.entities) + (f.utf8 ? "-utf8" : "") + ".txt"))
                 .string();
    if (!genbig::WriteExchangeFile(f.entities, f.path, f.utf8)) {
      std::cerr << "cannot write " << f.path << "\n";
      std::exit(1);
    }
    f.bytes = static_cast<int64_t>(std::filesystem::file_size(f.path));
  }
  return f;
}

std::u16string Path16(const std::string& p) { return std::filesystem::path(p).u16string(); }

size_t CutLines(const std::u16string& path) {
  std::string bytes;
  if (!platform::ReadFileBytes(path, bytes)) return 0;
  textfile::TLoadedText t;
  textfile::Decode(bytes, t);
  size_t lines = 0;
  textfile::ForEachLine(t.text, [&lines](std::u16string_view line) {
    benchmark::DoNotOptimize(line.data());
    ++lines;
  });
  return lines;
}

void SetCounters(benchmark::State& state, const TFile& f, size_t peakBytes) {
  state.SetBytesProcessed(state.iterations() * f.bytes);
  // Entities per second, inverted: the time per entity, shown in seconds with an SI prefix.
  state.counters["time_per_ent"] = benchmark::Counter(
      static_cast<double>(f.entities), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["peak_heap_per_ent"] = static_cast<double>(peakBytes) / static_cast<double>(f.entities);
  state.counters["MB"] = static_cast<double>(f.bytes) / 1e6;
}

void BM_CutLines(benchmark::State& state) {
  const TFile& f = File(state.range(0));
  const std::u16string path = Path16(f.path);
  size_t peak = 0;
  for (auto _ : state) {
    const size_t base = gLive;
    gPeak = gLive;
    benchmark::DoNotOptimize(CutLines(path));
    peak = gPeak - base;
  }
  SetCounters(state, f, peak);
}

void BM_OpenTempFile(benchmark::State& state) {
  const TFile& f = File(state.range(0));
  const std::u16string path = Path16(f.path);
  size_t peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto g = std::make_unique<TJGdata>();
    const size_t base = gLive;
    gPeak = gLive;
    state.ResumeTiming();
    const bool ok = g->OpenTempFile(path);
    state.PauseTiming();
    peak = gPeak - base;
    if (!ok || g->EntN != f.entities) state.SkipWithError("the file was not read whole");
    g.reset();  // releasing the store is not part of reading it
    state.ResumeTiming();
  }
  SetCounters(state, f, peak);
}

// Arguments: index into gFiles.
BENCHMARK(BM_CutLines)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_OpenTempFile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
  // The tool reads one file in a fresh process, into memory it has never
  // touched. A fixed mmap threshold keeps glibc from raising it after the
  // first frees, so every iteration gets fresh pages for its large buffers,
  // at 10^5 entities as at 10^6, instead of warm ones from the run before.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  if (argc == 3 && (std::string_view(argv[1]) == "--read" || std::string_view(argv[1]) == "--lines")) {
    const std::u16string path = Path16(argv[2]);
    if (std::string_view(argv[1]) == "--lines") {
      std::cout << CutLines(path) << " lines\n";
      return 0;
    }
    TJGdata g;
    if (!g.OpenTempFile(path)) return 1;
    std::cout << g.EntN << " entities\n";
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const TFile& f : gFiles) {
    if (!f.path.empty()) std::filesystem::remove(f.path);
  }
  return 0;
}
