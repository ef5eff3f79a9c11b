// Platform: the only layer that talks to the operating system.
//
// Paths are UTF-16. Nothing here throws. The win32/ sources implement it with
// the Windows API, the posix/ sources with POSIX and iconv; CMake picks one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// A regular file (not a folder) of that name exists, following links.
bool FileExists(const std::u16string& path);

// Deletes the file; true on success.
bool RemoveFile(const std::u16string& path);

// Reads the whole file into bytes; false if it cannot be opened or read.
bool ReadFileBytes(const std::u16string& path, std::string& bytes);

// Replaces the file at path with bytes, atomically: the bytes go to a
// temporary file in the same folder (a unique name beside the target), which
// is flushed to disk and then renamed over the target; a reader sees the old
// file or the new one, never a part. On any failure the temporary file is
// removed, the target is left as it was, and the result is false. On POSIX a
// replaced file keeps its permissions and a new one gets 0666 less the umask.
bool WriteFileAtomic(const std::u16string& path, std::string_view bytes);

// As WriteFileAtomic, with the bytes made while they are written, so that
// they are never all held at once. next(piece, failed) is called until it
// returns false: each time it points piece at its next bytes (valid until
// the following call); setting failed abandons the save, which then ends as
// on a write failure. An exception from next is caught and ends it so too.
using TBytePieces = std::function<bool(std::string_view& piece, bool& failed)>;
bool WriteFileAtomicPieces(const std::u16string& path, const TBytePieces& next);

// Full path of the running executable.
std::u16string ExecutablePath();

// The Escape key is held down at this moment (GetAsyncKeyState on Windows).
// POSIX has no keyboard state of its own: there the key is never down unless
// a probe says otherwise.
bool EscapeKeyDown();

// Tests inject the key state here, on every system; an empty function
// restores the real one. Thread-safe.
void SetEscapeKeyProbe(std::function<bool()> probe);

// The ANSI code page: CP_ACP on Windows, code page 932 (iconv's "CP932") on
// POSIX. ASCII is the same in both.
//
// Decoding replaces out and never fails: a byte that starts no valid
// character becomes one U+FFFD and decoding resumes at the next byte. The
// five single bytes that Windows maps and iconv's table lacks (80 to U+0080;
// A0, FD, FE, FF to U+F8F0-U+F8F3) are mapped as on Windows, both ways.
void AnsiToUtf16(std::string_view bytes, std::u16string& out);
// Encoding appends to out. A character the code page cannot hold becomes one
// "?" (a surrogate pair is one character, a lone surrogate one too); no
// look-alike is substituted. False only if no converter is available, and
// then out is as it was.
bool Utf16ToAnsi(std::u16string_view text, std::string& out);

}  // namespace platform
