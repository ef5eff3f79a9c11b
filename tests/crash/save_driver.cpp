// The tool's OK path on one exchange file, for the crash test: read, "hd",
// every entity, save over the same file. Writes "saving" to stdout just
// before the save, so the test can aim its kills at the save itself. With a
// second argument (body-written, body-on-disk, committed) it kills itself
// with SIGKILL right after that step of an in-place write.
#include <signal.h>

#include <cstdio>
#include <string>

#include "src/platform/TestHooks.h"
#include "tsurane/exchange/JwwGaibu.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return 2;
  const std::string path = argv[1];
  const std::u16string fn(path.begin(), path.end());  // the test passes ASCII paths
  if (argc == 3) {
    const std::string at = argv[2];
    platform::TInPlaceStep stop{};
    if (at == "body-written") {
      stop = platform::TInPlaceStep::kBodyWritten;
    } else if (at == "body-on-disk") {
      stop = platform::TInPlaceStep::kBodyOnDisk;
    } else if (at == "committed") {
      stop = platform::TInPlaceStep::kCommitted;
    } else {
      return 2;
    }
    platform::SetInPlaceStepProbe([stop](platform::TInPlaceStep step) {
      if (step == stop) ::raise(SIGKILL);
    });
  }
  TJGdata g;
  if (!g.OpenTempFile(fn)) return 1;
  g.S_Init();
  g.SendMem(u"hd");
  g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  std::fputs("saving\n", stdout);
  std::fflush(stdout);
  return g.SaveTempFile(fn) ? 0 : 1;
}
