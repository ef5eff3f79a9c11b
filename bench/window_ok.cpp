// The window's OK path as a process of its own: the tool's job with the
// window's steps (read IN, the window's policy, the chosen move, the answer,
// the host's save) on OUT. In the host's use OUT is IN; here it is kept
// apart so that the input survives for the next run. The window's close
// handler runs the same job; only the form around it is missing here.
//
//   window_ok (--horizontal | --vertical) IN OUT
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "app/Job.h"
#include "app/MoveTexts.h"

int main(int argc, char** argv) {
  if (argc != 4 || (std::string_view(argv[1]) != "--horizontal" && std::string_view(argv[1]) != "--vertical")) {
    std::fprintf(stderr, "usage: window_ok (--horizontal | --vertical) IN OUT\n");
    return 2;
  }
  const int choice = std::string_view(argv[1]) == "--horizontal" ? 0 : 1;
  TJGdata g;
  TJobSteps steps;
  steps.move = [choice](TJGdata& s) { return MoveTexts(s, choice); };
  const TJobResult r = RunJob(g, TJobSource{std::filesystem::path(argv[2]).u16string()}, steps,
                              TJobTarget{TJobTarget::TKind::kHostFile, std::filesystem::path(argv[3]).u16string()});
  return r.saved ? 0 : 1;
}
