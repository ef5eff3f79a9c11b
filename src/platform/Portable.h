// What the two platform files share, written once; private to the library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/TestHooks.h"

namespace platform::portable {

// The Escape probe's answer when one is set (SetEscapeKeyProbe), else none:
// the platform then asks its own keyboard, or says no.
std::optional<bool> AskEscapeProbe();

// What SetReplaceReadOnly allowed last.
bool ReplaceReadOnlyAllowed();

// Tells the probe of SetInPlaceStepProbe, if any, that step is done.
void TellInPlaceStep(TInPlaceStep step);

// A temporary file's name: "~tsr", 6 hex digits of bits, the 2 hex digits
// that check them, ".tmp". The check makes a name of the pattern that some
// other program chose unlikely (1 in 256) to count as one of ours.
std::u16string TemporaryName(uint64_t bits);
// The name has the pattern of TemporaryName and its check digits.
bool IsTemporaryName(std::u16string_view name);

}  // namespace platform::portable
