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
// temporary file in the same folder, which is flushed to disk and then
// renamed over the target. On any failure the temporary file is removed,
// the target is left as it was, and the result is false.
bool WriteFileAtomic(const std::u16string& path, std::string_view bytes);

// Full path of the running executable.
std::u16string ExecutablePath();

// The Escape key is held down at this moment. POSIX has no keyboard state of
// its own: there the key is never down unless a test says otherwise.
bool EscapeKeyDown();

// Tests inject the key state here; an empty function restores the real one.
void SetEscapeKeyProbe(std::function<bool()> probe);

// The ANSI code page: CP_ACP on Windows, code page 932 on POSIX.
// Decoding never fails: bytes that are invalid become U+FFFD.
void AnsiToUtf16(std::string_view bytes, std::u16string& out);
// Encoding appends to out; a character the code page cannot hold becomes the
// code page's default character ("?"). False only if conversion is impossible.
bool Utf16ToAnsi(std::u16string_view text, std::string& out);

}  // namespace platform
