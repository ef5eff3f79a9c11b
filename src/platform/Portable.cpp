// The parts of the platform layer that are the same on every system: the
// one-piece atomic write over the piecewise one, the Escape probe and the
// read-only policy.
#include "platform/Portable.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

#include "tsurane/platform/Platform.h"

namespace platform {
namespace {

std::mutex gProbeMutex;
std::function<bool()> gProbe;
std::atomic<bool> gProbeSet{false};
std::atomic<bool> gReplaceReadOnly{false};

}  // namespace

bool WriteFileAtomic(const std::u16string& path, std::string_view bytes) {
  bool given = false;
  return WriteFileAtomicPieces(path, [&](std::string_view& piece, bool&) {
    if (given) return false;
    piece = bytes;
    given = true;
    return true;
  });
}

void SetEscapeKeyProbe(std::function<bool()> probe) {
  std::lock_guard<std::mutex> lock(gProbeMutex);
  gProbe = std::move(probe);
  gProbeSet.store(static_cast<bool>(gProbe), std::memory_order_release);
}

void SetReplaceReadOnly(bool allowed) { gReplaceReadOnly.store(allowed); }

namespace portable {

bool ReplaceReadOnlyAllowed() { return gReplaceReadOnly.load(); }

std::optional<bool> AskEscapeProbe() {
  // Without a probe no lock is taken: the emission asks every 100 entities.
  if (!gProbeSet.load(std::memory_order_acquire)) return std::nullopt;
  std::lock_guard<std::mutex> lock(gProbeMutex);
  if (!gProbe) return std::nullopt;
  return gProbe();
}

}  // namespace portable
}  // namespace platform
