// Words: what the tool tells its users, the window in Japanese and the
// command line in English.
#pragma once

#include <string>
#include <string_view>

#include "app/Align.h"

// The mode in a few words for the window's title ("中心・等間隔"); empty for
// the default mode.
std::u16string AlignModeName(const TAlignMode& mode);

// What OK will do, in one short line for the window's status line; when the
// mode is refused on the store, why, and that OK does nothing.
std::u16string AlignModeStatus(const TAlignMode& mode, TAlignRefusal refusal);

// Why a mode is refused, in one English line for the command line.
std::string AlignRefusalText(TAlignRefusal refusal);

// The window's title with the mode: title, then the mode's name in square
// brackets; title alone for the default mode.
std::u16string TitleWithMode(std::u16string_view title, const TAlignMode& mode);

// ---- The file and the save --------------------------------------------------------

enum class TFileRefusal;
struct TJobResult;

// Why the command line refuses a file, in one English line ("has no
// indicated point 1").
std::string FileRefusalText(TFileRefusal refusal);

// Why the window refuses a file, in Japanese for its status line.
std::u16string FileRefusalWords(TFileRefusal refusal);

// What keeps OK from doing its job after this read, for the status line;
// empty when the read was complete.
std::u16string ReadProblemWords(const TJwwReadResult& read);

// A reason for a failed save in Japanese: the platform layer's own reasons
// and the system's reasons it passes on where they are English (POSIX's
// strerror), each in Japanese; any other text as the system gave it (on
// Windows the system's words are in the user's language already).
std::u16string SaveReasonWords(std::u16string_view reason);

// Why OK wrote nothing, for the status line ("保存失敗：...").
std::u16string OkFailureWords(const TJobResult& job);

// Why line mode ignores the choice, for the status line.
std::u16string ChoiceIgnoredWords();
