// The parts of the platform layer that are the same on every system: the
// one-piece atomic write over the piecewise one, the save options' default,
// the temporary files' names and the test hooks.
#include "platform/Portable.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

#include "tsurane/platform/Platform.h"

namespace platform {
namespace {

// Guards gProbe, and is held while the probe runs, so a probe must not call SetEscapeKeyProbe
// itself.
std::mutex gProbeMutex;
std::function<bool()> gProbe;
// Mirrors whether gProbe holds a function, so that AskEscapeProbe can return without the mutex.
std::atomic<bool> gProbeSet{false};
std::atomic<bool> gReplaceReadOnly{false};
// No lock or atomic covers this one, hence the rule that it is set only between saves.
std::function<void(TInPlaceStep)> gInPlaceStepProbe;

constexpr std::u16string_view kTempPrefix = u"~tsr", kTempSuffix = u".tmp";
// TemporaryName's 24-bit mask and the 8-bit split in IsTemporaryName rely on these counts; change
// them together.
constexpr size_t kTempRandomDigits = 6, kTempCheckDigits = 2;
constexpr char16_t kHex[] = u"0123456789abcdef";

// The check digits of the random part r (24 bits): a fixed mix of its bits.
uint32_t CheckOf(uint32_t r) { return ((r ^ 0x747372u) * 0x9E3779B1u) >> 24; }

// Takes lower case only, as kHex writes it: a name with "A" to "F" is not ours.
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

TSaveOptions DefaultSaveOptions() { return TSaveOptions{gReplaceReadOnly.load()}; }

bool WriteFileAtomic(const std::u16string& path, std::string_view bytes, const TSaveOptions& options) {
  bool given = false;
  return WriteFileAtomicPieces(
      path,
      [&](std::string_view& piece, bool&) {
        // The second call ends the sequence. Empty bytes still go out as one empty piece, which
        // leaves an empty file.
        if (given) return false;
        piece = bytes;
        given = true;
        return true;
      },
      options);
}

bool WriteFileAtomic(const std::u16string& path, std::string_view bytes) {
  return WriteFileAtomic(path, bytes, DefaultSaveOptions());
}

bool WriteFileAtomicPieces(const std::u16string& path, const TBytePieces& next) {
  return WriteFileAtomicPieces(path, next, DefaultSaveOptions());
}

bool ReplaceWithFile(const std::u16string& staged, const std::u16string& target) {
  return ReplaceWithFile(staged, target, DefaultSaveOptions());
}

bool TFileLock::Lock(const std::u16string& path, const std::function<void()>& onLongWait) {
  return Take(path, true, onLongWait) == TTry::kHeld;
}

// The empty notice is never called, since without waiting a held lock returns at once.
TFileLock::TTry TFileLock::TryLock(const std::u16string& path) { return Take(path, false, {}); }

void SetEscapeKeyProbe(std::function<bool()> probe) {
  std::lock_guard<std::mutex> lock(gProbeMutex);
  gProbe = std::move(probe);
  gProbeSet.store(static_cast<bool>(gProbe), std::memory_order_release);
}

void SetInPlaceStepProbe(std::function<void(TInPlaceStep)> probe) { gInPlaceStepProbe = std::move(probe); }

void SetReplaceReadOnly(bool allowed) { gReplaceReadOnly.store(allowed); }

namespace portable {

bool ReplaceReadOnlyAllowed() { return gReplaceReadOnly.load(); }

std::optional<bool> AskEscapeProbe() {
  // Without a probe no lock is taken: the emission asks every 100 entities.
  if (!gProbeSet.load(std::memory_order_acquire)) return std::nullopt;
  std::lock_guard<std::mutex> lock(gProbeMutex);
  // Asked again under the lock: the probe may have been removed since the flag was read, and
  // calling an empty std::function throws.
  if (!gProbe) return std::nullopt;
  return gProbe();
}

void TellInPlaceStep(TInPlaceStep step) {
  if (gInPlaceStepProbe) gInPlaceStepProbe(step);
}

std::u16string TemporaryName(uint64_t bits) {
  const uint32_t random = static_cast<uint32_t>(bits & 0xFFFFFF);
  const uint32_t check = CheckOf(random);
  std::u16string name(kTempPrefix);
  // Highest digit first, leading zeros kept, so each name has 16 characters. With random 0x747373
  // the mix gives check 0x9E, and the name is "~tsr7473739e.tmp".
  for (size_t i = kTempRandomDigits; i-- > 0;) name.push_back(kHex[(random >> (4 * i)) & 15]);
  for (size_t i = kTempCheckDigits; i-- > 0;) name.push_back(kHex[(check >> (4 * i)) & 15]);
  name.append(kTempSuffix);
  return name;
}

bool IsTemporaryName(std::u16string_view name) {
  const size_t digits = kTempRandomDigits + kTempCheckDigits;
  // The exact length keeps prefix and suffix from overlapping and the digit index below in range.
  if (name.size() != kTempPrefix.size() + digits + kTempSuffix.size()) return false;
  if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return false;
  uint32_t value = 0;
  for (size_t i = 0; i < digits; ++i) {
    const int v = HexValue(name[kTempPrefix.size() + i]);
    if (v < 0) return false;
    value = value << 4 | static_cast<uint32_t>(v);
  }
  // Eight digits fill the 32 bits exactly: 0x7473739E splits into random part 0x747373 and check
  // 0x9E.
  return CheckOf(value >> 8) == (value & 0xFF);
}

}  // namespace portable
}  // namespace platform
