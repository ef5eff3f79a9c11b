// POSIX only: runs a step while the process may write no file beyond a few
// bytes (RLIMIT_FSIZE, with SIGXFSZ ignored), so that a save fails with
// EFBIG ("File too large") at its first write.
#pragma once

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>

namespace testutil {

// Calls step() under the limit and restores the limit and the signal's
// handler afterwards; false (step not called) if the limit cannot be set.
template <class F>
bool WithSmallFiles(F&& step) {
  rlimit before{};
  if (::getrlimit(RLIMIT_FSIZE, &before) != 0) return false;
  rlimit small = before;
  small.rlim_cur = 4;
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  if (::setrlimit(RLIMIT_FSIZE, &small) != 0) {
    ::signal(SIGXFSZ, oldHandler);
    return false;
  }
  step();
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::signal(SIGXFSZ, oldHandler);
  return true;
}

}  // namespace testutil
#endif
