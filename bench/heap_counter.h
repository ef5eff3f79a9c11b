// Heap accounting for the benchmarks: live bytes and their high-water mark,
// through replacements of the global operator new and delete. Include it in
// one source file per program.
#pragma once

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {
size_t gLive = 0;
size_t gPeak = 0;
}  // namespace

// The replacements below pair malloc with free themselves; the compiler only
// sees a delete that frees.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  gLive += malloc_usable_size(p);
  if (gLive > gPeak) gPeak = gLive;
  return p;
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
  if (!p) return;
  gLive -= malloc_usable_size(p);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
