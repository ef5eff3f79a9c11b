// The window's OK path as a process of its own: the tool's job as the
// window runs it (Prepare IN with the chosen move; Commit after a complete
// read: the plan applied, the answer, the host's save) on OUT. In the host's use OUT is IN; here it is kept
// apart so that the input survives for the next run. The window's close
// handler runs the same job; only the form around it is missing here.
//
//   window_ok (--horizontal | --vertical) IN OUT
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "app/Job.h"

int main(int argc, char** argv) {
  if (argc != 4 || (std::string_view(argv[1]) != "--horizontal" && std::string_view(argv[1]) != "--vertical")) {
    std::fprintf(stderr, "usage: window_ok (--horizontal | --vertical) IN OUT\n");
    return 2;
  }
  const int choice = std::string_view(argv[1]) == "--horizontal" ? 0 : 1;
  TPrepared p = Prepare(TJobSource{std::filesystem::path(argv[2]).u16string()}, TJobRequest{choice, {}, {}, true});
  if (!p.read.complete()) return 1;
  const TJobResult r = Commit(p, TJobTarget{TJobTarget::TKind::kHostFile, std::filesystem::path(argv[3]).u16string()});
  return r.saved ? 0 : 1;
}
