// Process start-up tuning of the C heap.
#include "tsurane/platform/Tuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void TuneProcessStart() {
#if defined(__GLIBC__)
  // Blocks up to 32 MiB (the library's limit) come from the heap, and freed
  // ones stay there for the next growth instead of going back to the system.
  constexpr int kMiB = 1 << 20;
  mallopt(M_MMAP_THRESHOLD, 32 * kMiB);
  mallopt(M_TRIM_THRESHOLD, 256 * kMiB);
  mallopt(M_TOP_PAD, 16 * kMiB);
#endif
}

}  // namespace platform
