// The whole path against the baseline, as processes and as timings.
//
//   bench_path --path FILE [OUT]      the tool's whole path once on FILE
//   bench_path --baseline FILE [OUT]  the baseline loop once on FILE
//   bench_path --phases FILE          the path once, with the time of each step
//   bench_path --procs [ROUNDS]       the same timings, each run a fresh process
//                                     (as the tool runs), with its max RSS
//   bench_path [ROUNDS]               timings on generated files of 10^5 and
//                                     10^6 entities, code page 932 and UTF-8
//
// The first two are for /usr/bin/time -v (max RSS of a fresh process). The
// timing mode runs baseline and path alternately, ROUNDS times each (default
// 5), and reports the best of each: on a shared machine the minimum is the
// figure least disturbed by other work. Ratios are path / baseline of the
// same file in the same run.
#define JW_GEN_BIG_NO_MAIN
#include "bench_path.h"

#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "gen_big.cpp"

namespace {

namespace fs = std::filesystem;

std::u16string Path16(const std::string& s) { return fs::path(s).u16string(); }

double Seconds(bool (*run)(const std::u16string&, const std::u16string&), const std::u16string& in,
               const std::u16string& out) {
  const auto t0 = std::chrono::steady_clock::now();
  if (!run(in, out)) {
    std::cerr << "run failed\n";
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// User and system time of the process so far.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The resident set now and at its highest, from /proc.
std::string Rss() {
  std::ifstream f("/proc/self/status");
  std::string line, out;
  while (std::getline(f, line)) {
    if (line.starts_with("VmRSS") || line.starts_with("VmHWM")) out += line.substr(0, 5) + line.substr(6) + " ";
  }
  return out;
}

// Runs this program with mode and file in a fresh process; its wall time
// in seconds and its max RSS in bytes.
bool RunChild(const char* mode, const std::string& file, double& seconds, double& rssBytes) {
  const std::string out = (fs::temp_directory_path() / "tsurane-path-out.txt").string();
  char self[] = "/proc/self/exe";
  std::string m = mode, f = file, o = out;
  char* args[] = {self, m.data(), f.data(), o.data(), nullptr};
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, self, nullptr, nullptr, args, environ) != 0) return false;
  int status = 0;
  rusage use{};
  if (wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  rssBytes = static_cast<double>(use.ru_maxrss) * 1024.0;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && (std::string_view(argv[1]) == "--path" || std::string_view(argv[1]) == "--baseline")) {
    const std::u16string in = Path16(argv[2]);
    const std::u16string out =
        Path16(argc >= 4 ? argv[3] : (fs::temp_directory_path() / "tsurane-path-out.txt").string());
    const bool path = std::string_view(argv[1]) == "--path";
    const bool ok = path ? benchpath::WholePath(in, out) : benchpath::Baseline(in, out);
    return ok ? 0 : 1;
  }
  if (argc >= 3 && std::string_view(argv[1]) == "--phases") {
    using TClock = std::chrono::steady_clock;
    const std::u16string out = (fs::temp_directory_path() / "tsurane-path-out.txt").u16string();
    auto t = TClock::now();
    double cpu = CpuSeconds() * 1e3;
    auto lap = [&t, &cpu](const char* what) {
      const auto now = TClock::now();
      const struct mallinfo2 mi = mallinfo2();
      std::printf("%-8s %8.2f ms wall %8.2f ms cpu  heap in use %6.1f MB  %s\n", what,
                  std::chrono::duration<double>(now - t).count() * 1e3, CpuSeconds() * 1e3 - cpu,
                  static_cast<double>(mi.uordblks + mi.hblkhd) / 1e6, Rss().c_str());
      cpu = CpuSeconds() * 1e3;
      t = now;
    };
    auto g = std::make_unique<TJGdata>();
    lap("create");
    g->OpenTempFile(Path16(argv[2]));
    lap("read");
    g->S_Init();
    ApplyAlignment(*g, PlanAlignment(*g, 0, TAlignMode{}));
    EmitAnswer(*g);
    lap("align and emit");
    g->SaveTempFile(out);
    lap("save");
    g.reset();
    lap("release");
    return 0;
  }
  // The tool reads one file in a fresh process, into memory it has never
  // touched. A fixed mmap threshold keeps glibc from raising it after the
  // first frees, so every round gets fresh pages for its large buffers, at
  // 10^5 entities as at 10^6, instead of warm ones from the round before.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  const bool procs = argc >= 2 && std::string_view(argv[1]) == "--procs";
  if (procs) {
    --argc;
    ++argv;
  }
  const int rounds = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 5;
  struct TCase {
    int64_t n;
    bool utf8;
    double base, path;
    int64_t bytes;
  };
  TCase cases[] = {{100000, false, 1e9, 1e9, 0},
                   {1000000, false, 1e9, 1e9, 0},
                   {100000, true, 1e9, 1e9, 0},
                   {1000000, true, 1e9, 1e9, 0}};
  const std::u16string out = (fs::temp_directory_path() / "tsurane-path-out.txt").u16string();
  for (TCase& c : cases) {
    const std::string file =
        (fs::temp_directory_path() / ("tsurane-path-" + std::to_string(c.n) + (c.utf8 ? "-utf8" : "") + ".txt"))
            .string();
    if (!fs::exists(file) && !genbig::WriteExchangeFile(c.n, file, c.utf8)) return 1;
    c.bytes = static_cast<int64_t>(fs::file_size(file));
    const std::u16string in = Path16(file);
    // At 10^5 a round is short: repeat it ten times more.
    const int r = c.n < 1000000 ? rounds * 10 : rounds;
    double baseRss = 0, pathRss = 0;
    for (int k = 0; k < r; ++k) {
      if (procs) {
        double t = 0, rss = 0;
        if (!RunChild("--baseline", file, t, rss)) return 1;
        c.base = std::min(c.base, t);
        baseRss = std::max(baseRss, rss);
        if (!RunChild("--path", file, t, rss)) return 1;
        c.path = std::min(c.path, t);
        pathRss = std::max(pathRss, rss);
      } else {
        c.base = std::min(c.base, Seconds(benchpath::Baseline, in, out));
        c.path = std::min(c.path, Seconds(benchpath::WholePath, in, out));
      }
    }
    if (procs) {
      std::printf("%s %8lld ents  max RSS per entity: baseline %.0f B, path %.0f B\n", c.utf8 ? "utf8 " : "cp932",
                  static_cast<long long>(c.n), baseRss / static_cast<double>(c.n), pathRss / static_cast<double>(c.n));
    }
    std::printf("%s %8lld ents %6.1f MB  baseline %8.2f ms  path %8.2f ms  ratio %.3f  path %6.1f MB/s %6.1f ns/ent\n",
                c.utf8 ? "utf8 " : "cp932", static_cast<long long>(c.n), static_cast<double>(c.bytes) / 1e6,
                c.base * 1e3, c.path * 1e3, c.path / c.base, static_cast<double>(c.bytes) / c.path / 1e6,
                c.path / static_cast<double>(c.n) * 1e9);
    std::fflush(stdout);
  }
  std::printf("linearity 10^6 / 10^5: cp932 path %.2f (baseline %.2f), utf8 path %.2f (baseline %.2f)\n",
              cases[1].path / cases[0].path, cases[1].base / cases[0].base, cases[3].path / cases[2].path,
              cases[3].base / cases[2].base);
  return 0;
}
