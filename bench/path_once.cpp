// The read alone (what the window does before it appears) and the whole
// path, once each on FILE, timed in this process; builds for Windows too,
// to be run under Wine:
//
//   path_once FILE [OUT]
//
// Cross-build by hand against the win64 library (the benchmarks are native
// only in CMake):
//   x86_64-w64-mingw32-g++-posix -O2 -std=c++20 -I. bench/path_once.cpp
//     build/win64/app/libtsurane_window.a build/win64/app/libtsurane_core.a build/win64/ui/libtsurane_ui_headless.a
//     build/win64/libjwexchange.a -static -o build/win64/path_once.exe
// (one command line), then: wine build/win64/path_once.exe Z:/tmp/FILE
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "bench_path.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: path_once FILE [OUT]\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const std::u16string in = fs::path(argv[1]).u16string();
  const std::u16string out =
      argc >= 3 ? fs::path(argv[2]).u16string() : (fs::temp_directory_path() / "tsurane-path-out.txt").u16string();
  using TClock = std::chrono::steady_clock;
  const auto t0 = TClock::now();
  auto g = std::make_unique<TJGdata>();
  if (!g->OpenTempFile(in)) return 1;
  const auto t1 = TClock::now();
  const int32_t entities = g->EntN;
  g.reset();
  const auto t2 = TClock::now();
  if (!benchpath::WholePath(in, out)) return 1;
  const auto t3 = TClock::now();
  auto ms = [](auto d) { return std::chrono::duration<double>(d).count() * 1e3; };
  std::printf("%d entities: read %.1f ms, whole path %.1f ms\n", entities, ms(t1 - t0), ms(t3 - t2));
  return 0;
}
