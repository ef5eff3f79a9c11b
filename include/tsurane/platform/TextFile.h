/// @file
/// @brief The text codec's former place: the header is tsurane/text/TextFile.h now.
///
/// Kept so that code including <tsurane/platform/TextFile.h> goes on building
/// unchanged; the namespace is textfile as before.
#pragma once

#include "tsurane/text/TextFile.h"
