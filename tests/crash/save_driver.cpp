// The tool's OK path on one exchange file, for the crash test: read, "hd",
// every entity, save over the same file. Writes "saving" to stdout just
// before the save, so the test can aim its kills at the save itself.
#include <cstdio>
#include <string>

#include "tsurane/exchange/JwwGaibu.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string path = argv[1];
  const std::u16string fn(path.begin(), path.end());  // the test passes ASCII paths
  TJGdata g;
  if (!g.OpenTempFile(fn)) return 1;
  g.S_Init();
  g.SendMem(u"hd");
  g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  std::fputs("saving\n", stdout);
  std::fflush(stdout);
  return g.SaveTempFile(fn) ? 0 : 1;
}
