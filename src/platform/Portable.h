// What the two platform files share, written once; private to the library.
#pragma once

#include <optional>

namespace platform::portable {

// The Escape probe's answer when one is set (SetEscapeKeyProbe), else none:
// the platform then asks its own keyboard, or says no.
std::optional<bool> AskEscapeProbe();

// What SetReplaceReadOnly allowed last.
bool ReplaceReadOnlyAllowed();

}  // namespace platform::portable
