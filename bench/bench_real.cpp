// The real path from outside: tsurane-cli and the window's OK path (window_ok)
// as fresh processes, alternating with the floor program in the same run, on
// files made by gen_big. Each run is measured by wait4: wall, user and system
// time, minor page faults and peak resident size of the child.
//
//   bench_real --limit LIMIT --cli CLI --window WINDOW_OK --gen GEN_BIG
//              [--dir DIR] [--sizes 10000,100000,1000000] [--rounds 5]
//              [--linear] [--keep] [--also NAME=CLI]...
//
// The table gives the median of the rounds and each figure's ratio to the
// floor's in the same run. --linear runs the command line alone at 10^5,
// 10^6 and 10^7 entities (code page 932) and prints the time per entity
// against 10^6. --also adds another build of tsurane-cli (an earlier one,
// say) as a row of its own; its output must equal the command line's. The generated files live in DIR (default
// /tmp/tsurane-bench) and are removed at the end unless --keep.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TRun {
  double wall = 0, user = 0, sys = 0;  // seconds
  double cpu = 0;                      // user + system: the wall time without waiting (for the disk, say)
  double minflt = 0;
  double rssKiB = 0;
};

struct TProgram {
  std::string name;
  std::vector<std::string> argv;  // IN and OUT stand for the files
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// Runs argv as a child and measures it; exits on a failed run, since a
// figure of a failed run means nothing.
TRun RunOnce(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    std::exit(1);
  }
  if (pid == 0) {
    execv(args[0], args.data());
    std::perror(args[0]);
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  if (wait4(pid, &status, 0, &ru) != pid) {
    std::perror("wait4");
    std::exit(1);
  }
  const auto t1 = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_real: failed:");
    for (const std::string& a : argv) std::fprintf(stderr, " %s", a.c_str());
    std::fprintf(stderr, "\n");
    std::exit(1);
  }
  TRun r;
  r.wall = std::chrono::duration<double>(t1 - t0).count();
  r.user = Seconds(ru.ru_utime);
  r.sys = Seconds(ru.ru_stime);
  r.cpu = r.user + r.sys;
  r.minflt = static_cast<double>(ru.ru_minflt);
  r.rssKiB = static_cast<double>(ru.ru_maxrss);
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

TRun MedianOf(const std::vector<TRun>& runs) {
  auto pick = [&](double TRun::*m) {
    std::vector<double> v;
    for (const TRun& r : runs) v.push_back(r.*m);
    return Median(v);
  };
  TRun m;
  m.wall = pick(&TRun::wall), m.user = pick(&TRun::user), m.sys = pick(&TRun::sys), m.cpu = pick(&TRun::cpu);
  m.minflt = pick(&TRun::minflt), m.rssKiB = pick(&TRun::rssKiB);
  return m;
}

std::vector<std::string> Bind(const TProgram& p, const std::string& in, const std::string& out) {
  std::vector<std::string> a = p.argv;
  for (std::string& s : a) {
    if (s == "IN") s = in;
    if (s == "OUT") s = out;
  }
  return a;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

bool SameBytes(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

std::string MakeInput(const std::string& gen, const std::string& dir, long n, bool utf8,
                      std::vector<std::string>& made) {
  const std::string path = dir + "/big-" + std::to_string(n) + (utf8 ? "-utf8" : "-cp932") + ".txt";
  if (!Exists(path)) {
    std::vector<std::string> argv = {gen, std::to_string(n), path};
    if (utf8) argv.push_back("--utf8");
    RunOnce(argv);
    made.push_back(path);
  }
  return path;
}

void PrintHeader() {
  std::printf("%-9s %-5s %-7s %9s %6s %8s %6s %8s %6s %8s %6s %9s %6s %8s %6s %7s\n", "entities", "enc", "program",
              "wall ms", "x", "cpu ms", "x", "user ms", "x", "sys ms", "x", "minflt", "x", "RSS MiB", "x", "B/ent");
}

void PrintRow(long n, const char* enc, const std::string& name, const TRun& r, const TRun& base) {
  auto x = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  std::printf("%-9ld %-5s %-7s %9.1f %6.2f %8.1f %6.2f %8.1f %6.2f %8.1f %6.2f %9.0f %6.2f %8.1f %6.2f %7.0f\n", n, enc,
              name.c_str(), r.wall * 1e3, x(r.wall, base.wall), r.cpu * 1e3, x(r.cpu, base.cpu), r.user * 1e3,
              x(r.user, base.user), r.sys * 1e3, x(r.sys, base.sys), r.minflt, x(r.minflt, base.minflt),
              r.rssKiB / 1024, x(r.rssKiB, base.rssKiB), r.rssKiB * 1024 / static_cast<double>(n));
}

int Usage() {
  std::fprintf(stderr,
               "usage: bench_real --limit LIMIT --cli CLI --window WINDOW_OK --gen GEN_BIG\n"
               "                  [--dir DIR] [--sizes N,N,...] [--rounds R] [--linear] [--keep]\n"
               "                  [--also NAME=CLI]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string limit, cli, window, gen, dir = "/tmp/tsurane-bench";
  std::vector<long> sizes = {10000, 100000, 1000000};
  int rounds = 5;
  bool linear = false, keep = false;
  std::vector<std::pair<std::string, std::string>> also;  // name, path of another tsurane-cli
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--limit" && hasValue) {
      limit = argv[++i];
    } else if (a == "--cli" && hasValue) {
      cli = argv[++i];
    } else if (a == "--window" && hasValue) {
      window = argv[++i];
    } else if (a == "--gen" && hasValue) {
      gen = argv[++i];
    } else if (a == "--dir" && hasValue) {
      dir = argv[++i];
    } else if (a == "--rounds" && hasValue) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--sizes" && hasValue) {
      sizes.clear();
      for (const char* p = argv[++i]; *p;) {
        char* end = nullptr;
        sizes.push_back(std::strtol(p, &end, 10));
        p = *end == ',' ? end + 1 : end;
      }
    } else if (a == "--linear") {
      linear = true;
    } else if (a == "--also" && hasValue && std::string(argv[i + 1]).find('=') != std::string::npos) {
      const std::string v = argv[++i];
      also.emplace_back(v.substr(0, v.find('=')), v.substr(v.find('=') + 1));
    } else if (a == "--keep") {
      keep = true;
    } else {
      return Usage();
    }
  }
  if (limit.empty() || cli.empty() || gen.empty() || (!linear && window.empty())) return Usage();
  mkdir(dir.c_str(), 0777);
  std::vector<std::string> made;
  const std::string out = dir + "/out.txt";
  const TProgram kLimit{"limit", {limit, "IN", "OUT", "--fast"}};
  const TProgram kCli{"cli", {cli, "--horizontal", "IN", "--out", "OUT"}};
  const TProgram kWindow{"window", {window, "--horizontal", "IN", "OUT"}};

  if (linear) {
    if (rounds == 5) rounds = 3;
    std::printf("per-entity time of the command line (code page 932), median of %d, against 10^6\n", rounds);
    std::printf("%-9s %9s %8s %8s %9s %8s\n", "entities", "wall ms", "ns/ent", "x 10^6", "limit ms", "x limit");
    double perEntity6 = 0;
    for (long n : {100000L, 1000000L, 10000000L}) {
      const std::string in = MakeInput(gen, dir, n, false, made);
      std::vector<TRun> c, l;
      for (int r = 0; r < rounds; ++r) {
        l.push_back(RunOnce(Bind(kLimit, in, out)));
        c.push_back(RunOnce(Bind(kCli, in, out)));
      }
      const TRun mc = MedianOf(c), ml = MedianOf(l);
      const double perEntity = mc.wall / static_cast<double>(n) * 1e9;
      if (n == 1000000L) perEntity6 = perEntity;
      std::printf("%-9ld %9.1f %8.1f %8s %9.1f %8.2f\n", n, mc.wall * 1e3, perEntity,
                  perEntity6 > 0 ? std::to_string(perEntity / perEntity6).substr(0, 4).c_str() : "-", ml.wall * 1e3,
                  mc.wall / ml.wall);
      if (n == 10000000L && !keep) {
        unlink(in.c_str());
        made.erase(std::remove(made.begin(), made.end(), in), made.end());
      }
    }
  } else {
    std::printf("median of %d rounds; x = ratio to limit --fast in the same run\n", rounds);
    PrintHeader();
    for (long n : sizes) {
      for (bool utf8 : {false, true}) {
        const std::string in = MakeInput(gen, dir, n, utf8, made);
        std::vector<TProgram> programs = {kLimit, kCli, kWindow};
        for (const auto& [name, path] : also) programs.push_back({name, {path, "--horizontal", "IN", "--out", "OUT"}});
        std::vector<std::vector<TRun>> runs(programs.size());
        for (int r = 0; r < rounds; ++r) {
          for (size_t p = 0; p < programs.size(); ++p) {
            const std::string o = out + "." + programs[p].name;
            runs[p].push_back(RunOnce(Bind(programs[p], in, o)));
          }
        }
        // The window and the command line must write the same bytes.
        if (!SameBytes(out + ".cli", out + ".window")) {
          std::fprintf(stderr, "bench_real: cli and window outputs differ for %s\n", in.c_str());
          return 1;
        }
        for (const auto& a : also) {
          if (!SameBytes(out + ".cli", out + "." + a.first)) {
            std::fprintf(stderr, "bench_real: cli and %s outputs differ for %s\n", a.first.c_str(), in.c_str());
            return 1;
          }
        }
        const TRun base = MedianOf(runs[0]);
        for (size_t p = 0; p < programs.size(); ++p) {
          PrintRow(n, utf8 ? "utf8" : "cp932", programs[p].name, MedianOf(runs[p]), base);
        }
      }
    }
    for (const char* p : {".limit", ".cli", ".window"}) unlink((out + p).c_str());
    for (const auto& a : also) unlink((out + "." + a.first).c_str());
  }
  unlink(out.c_str());
  if (!keep) {
    for (const std::string& f : made) unlink(f.c_str());
  }
  return 0;
}
