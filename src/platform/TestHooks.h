// Hooks for the tests: private to the library and its tests, never installed.
#pragma once

#include <functional>

namespace platform {

// Tests inject the Escape key's state here (EscapeKeyDown), on every system;
// an empty function restores the real one. Thread-safe.
void SetEscapeKeyProbe(std::function<bool()> probe);

// The steps of the in-place write of a file of several names (see
// ReplaceWithFile): everything after the first bytes written (old first
// bytes kept), that cut to length and on disk, then the first bytes on disk.
enum class TInPlaceStep { kBodyWritten, kBodyOnDisk, kCommitted };
// Called after each step on the saving thread (the crash tests end the
// process there); an empty function: none. Not for use during a save.
void SetInPlaceStepProbe(std::function<void(TInPlaceStep)> probe);

}  // namespace platform
