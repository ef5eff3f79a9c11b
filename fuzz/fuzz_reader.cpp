// Arbitrary bytes as an exchange file, through the real file path the tool
// takes: read, S_Init, "hd", whole-store emission, save, and the saved file
// read again. Whatever the bytes, nothing may crash or touch memory outside
// a table; every store must stay consistent (every order entry names an
// existing entity, the counts add up); and the saved file, read back, holds
// no entity that was not written (the writer only ever drops).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/probe.h"
#include "tsurane/exchange/JwwGaibu.h"

namespace {

// In memory where the system has a RAM file system: the save syncs its file.
std::string TempFolder() { return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp"; }

const std::string& TempPath() {
  static const std::string path = [] {
    std::string p = TempFolder() + "/tsurane-fuzz-reader-" + std::to_string(getpid()) + ".txt";
    std::atexit([] { std::remove(TempPath().c_str()); });
    return p;
  }();
  return path;
}

const std::string& SavedPath() {
  static const std::string path = [] {
    std::string p = TempFolder() + "/tsurane-fuzz-saved-" + std::to_string(getpid()) + ".txt";
    std::atexit([] { std::remove(SavedPath().c_str()); });
    return p;
  }();
  return path;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

template <class T>
void CheckKind(const std::vector<T>& a, int32_t count) {
  Check(count >= 0 && static_cast<size_t>(count) <= a.size());
}

void CheckStore(const TJGdata& g) {
  const int32_t counts[16] = {0,          g.EntLineN, g.EntCircN, g.EntArcN,  g.EntTextN, g.EntPntN,
                              g.EntMarkN, g.EntDimN,  g.EntBlkN,  g.EntSld2N, g.EntSld3N, g.EntSld4N,
                              g.EntSldCN, g.EntSldEN, g.EntSldON, g.EntSldGN};
  CheckKind(g.EntLine, g.EntLineN);
  CheckKind(g.EntCirc, g.EntCircN);
  CheckKind(g.EntArc, g.EntArcN);
  CheckKind(g.EntText, g.EntTextN);
  CheckKind(g.EntPnt, g.EntPntN);
  CheckKind(g.EntMark, g.EntMarkN);
  CheckKind(g.EntDim, g.EntDimN);
  CheckKind(g.EntBlk, g.EntBlkN);
  CheckKind(g.EntSld2, g.EntSld2N);
  CheckKind(g.EntSld3, g.EntSld3N);
  CheckKind(g.EntSld4, g.EntSld4N);
  CheckKind(g.EntSldC, g.EntSldCN);
  CheckKind(g.EntSldE, g.EntSldEN);
  CheckKind(g.EntSldO, g.EntSldON);
  CheckKind(g.EntSldG, g.EntSldGN);
  CheckKind(g.EntNo, g.EntN);
  int32_t next[16] = {};
  int32_t sum = 0;
  for (int32_t k = 1; k < 16; ++k) sum += counts[k];
  Check(sum == g.EntN);
  for (int32_t i = 0; i < g.EntN; ++i) {
    const TJwwEntNo& e = g.EntNo[static_cast<size_t>(i)];
    Check(e.yn >= 1 && e.yn <= 15);
    Check(e.no == next[e.yn]++);  // file order within a kind is the array order
  }
  for (int32_t k = 1; k < 16; ++k) Check(next[k] == counts[k]);
  Check(g.IPoints.size() == 100 && !g.IPoints[0].flg);
  Check(g.LGrpName.size() == 16 && g.LayName.size() == 256 && g.LGrpStat.size() == 16 && g.LayStat.size() == 256);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = TempPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  const bool written = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) return 0;
  const std::u16string path16(path.begin(), path.end());

  TJGdata fresh;
  Check(fresh.OpenTempFile(path16));
  CheckStore(fresh);

  // The store builders may leave the layer group and layer outside 0..15;
  // the names and states of the file must still stay inside their tables.
  TJGdata built;
  TStoreProbe::w_LGrp(built) = 20;
  TStoreProbe::w_Lay(built) = -7;
  Check(built.OpenTempFile(path16));
  CheckStore(built);

  // The tool's OK path, then the host's view of the result.
  fresh.S_Init();
  fresh.SendMem(u"hd");
  fresh.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  const std::string& saved = SavedPath();
  const std::u16string saved16(saved.begin(), saved.end());
  Check(fresh.SaveTempFile(saved16));
  TJGdata back;
  Check(back.OpenTempFile(saved16));
  CheckStore(back);
  Check(back.MojiCode == fresh.MojiCode);
  Check(back.EntBlkN == 0 && back.EntN <= fresh.EntN - fresh.EntBlkN);
  return 0;
}
