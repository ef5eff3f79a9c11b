/// @file
/// @brief Platform: the only layer that talks to the operating system.
///
/// Paths are UTF-16. Nothing here throws. The win32/ sources implement it with
/// the Windows API, the posix/ sources with POSIX and iconv; CMake picks one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

/// @brief The operating system: files, atomic replace, the ANSI code page, the Escape key.
namespace platform {

/// @brief A regular file (not a folder) of that name exists, following links.
bool FileExists(const std::u16string& path);

/// @brief Deletes the file; true on success. A read-only file (see
/// SetReplaceReadOnly) is not deleted, on every system as on Windows, unless
/// it is a temporary file of CreateTemporaryFile.
bool RemoveFile(const std::u16string& path);

/// @brief Reads the whole file into bytes, at most the size it had when it was
/// opened; false if it cannot be opened or read.
bool ReadFileBytes(const std::u16string& path, std::string& bytes);

/// @brief Replaces the file at path with bytes, atomically: the bytes go to a
/// temporary file in the same folder (see CreateTemporaryFile), which is
/// flushed to disk and then put in place by ReplaceWithFile; a reader sees the
/// old file or the new one, never a part. On any failure the temporary file is
/// removed, the target is left as it was, and the result is false. A path that
/// is a symbolic link is written through: the link stays, the file it leads to
/// is replaced. Links are followed as the system follows them: a loop, or more
/// than 40 links, fails ("too many levels of symbolic links"), and on POSIX a
/// link in a sticky world-writable folder is followed only when it belongs to
/// this user or to the folder's owner. A target that exists and is no regular
/// file (a folder, a device, a FIFO) is refused, never replaced; so is a
/// read-only one unless SetReplaceReadOnly allows it. A file with more than
/// one name (hard links) is written in place, see ReplaceWithFile.
bool WriteFileAtomic(const std::u16string& path, std::string_view bytes);

/// @brief The piece maker of WriteFileAtomicPieces.
///
/// next(piece, failed) is called until it returns false: each time it points
/// piece at its next bytes (valid until the following call); setting failed
/// abandons the save, which then ends as on a write failure. An exception
/// from next is caught and ends it so too.
using TBytePieces = std::function<bool(std::string_view& piece, bool& failed)>;
/// @brief As WriteFileAtomic, with the bytes made while they are written (see TBytePieces), so that
/// they are never all held at once.
bool WriteFileAtomicPieces(const std::u16string& path, const TBytePieces& next);

/// @brief Creates a new empty file with a short name of its own ("~tsr", 8 random hex
/// digits, ".tmp") in the folder of beside, or in the system's temporary
/// folder when beside is empty; name receives its path. The name is taken by
/// exclusive creation, so no other process or thread gets it. Until it is
/// removed (RemoveFile) or put in place (ReplaceWithFile), an interrupt after
/// RemoveTemporaryFilesOnInterrupt deletes it. Nothing else ever deletes a
/// file of that pattern: one that a killed process (SIGKILL, a crash, power
/// loss) leaves behind stays until someone deletes it.
bool CreateTemporaryFile(const std::u16string& beside, std::u16string& name);

/// @brief Puts the file staged (in the same folder) in place of target in one rename,
/// made durable: target keeps what it was, its permission bits (never
/// set-user-ID or set-group-ID) and, for root, its owner on POSIX; its hidden
/// and system attributes and its security on Windows (through ReplaceFileW,
/// falling back to a plain rename where that is not supported). Links are
/// followed as WriteFileAtomic says. A read-only target is not replaced (as
/// Windows itself refuses to) unless SetReplaceReadOnly allows it; then it
/// stays read-only. A target with more than one name (hard links) is not
/// renamed over, which would part its names: staged is written over it in
/// place and then removed, so that every name sees the new bytes and the file
/// keeps all it has; a crash during that write can leave it part new. Sharing,
/// lock and access errors (another program holding the file for a moment)
/// are retried for about kReplaceRetryMilliseconds, waiting longer each time.
/// On failure staged is still there under its name and the target as it was.
bool ReplaceWithFile(const std::u16string& staged, const std::u16string& target);
/// @brief How long ReplaceWithFile retries sharing, lock and access errors.
inline constexpr int kReplaceRetryMilliseconds = 2000;

/// @brief Whether WriteFileAtomic and ReplaceWithFile may replace a read-only
/// file: one with the read-only attribute on Windows; on POSIX one whose
/// permissions grant no write to anyone, or none to this user. Off (refused,
/// with the reason "the file is read-only") until allowed; for the whole
/// process, thread-safe.
void SetReplaceReadOnly(bool allowed);
/// @brief An advisory lock on a file for one read-modify-write (read it, then
/// save over it): while one process holds it, another's Lock on the same file
/// waits. It guards against other holders only; nothing else is kept from the
/// file. Released by Unlock or the destructor, and by the system when the
/// process ends however it ends. POSIX only (flock): on Windows Lock holds
/// nothing and says so, since an open handle on a file keeps Windows from
/// renaming another file over it.
class TFileLock {
 public:
  TFileLock() = default;
  ~TFileLock() { Unlock(); }
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  /// @brief Waits until no other lock holds the regular file at path, then
  /// holds it. When the holder before has put a new file in place under that
  /// name, the new file is what is locked. False, holding nothing, when path
  /// names no regular file that can be opened for reading, or on Windows.
  bool Lock(const std::u16string& path);
  /// @brief Releases the lock, if one is held.
  void Unlock();

 private:
  int fd_ = -1;
};

/// @brief What a path names, symbolic links followed.
enum class TPathKind {
  kMissing,  ///< nothing (or a link that leads nowhere)
  kFile,     ///< a regular file
  kFolder,   ///< a folder
  kDevice,   ///< a character device or a FIFO (NUL, CON, COM1 on Windows): written into, not replaced
  kOther,    ///< a block device, a socket: neither read nor written
};
/// @brief What path names, symbolic links followed.
TPathKind PathKind(const std::u16string& path);

/// @brief The file that a save to path replaces: where the symbolic links path
/// consists of lead (a link leading nowhere gives the name it leads to), else
/// path itself, also when the links are not followed (see WriteFileAtomic;
/// a save to path then fails with the reason).
std::u16string LinkTarget(const std::u16string& path);

/// @brief Copies a whole file into an existing device or FIFO without replacing it
/// (refused if it is no device by the time it is opened). False on any read or
/// write failure.
bool CopyFileIntoDevice(const std::u16string& from, const std::u16string& device);

/// @brief Deletes the temporary files of CreateTemporaryFile that are still there
/// when the process is interrupted (SIGINT, SIGTERM, SIGHUP; Ctrl+C, Ctrl+Break
/// and closing the console on Windows), which then ends as it would have, by
/// that signal. Further interrupts wait until the files are gone. On POSIX it
/// also makes a file-size limit (SIGXFSZ, ulimit -f) a write failure ("File
/// too large") rather than the end of the process, unless the process has a
/// SIGXFSZ handler of its own.
void RemoveTemporaryFilesOnInterrupt();

/// @brief The system's reason for the last failure of a call of this layer on this
/// thread (strerror or FormatMessageW text, UTF-8, no final period); empty
/// when ClearLastError came after it.
std::string LastErrorText();
/// @brief Forgets the last failure of this thread: LastErrorText() is then empty.
void ClearLastError();

/// @brief File names as the system spells them. On POSIX they are bytes, UTF-8 by
/// convention: a byte that is not part of UTF-8 is carried as a lone
/// surrogate U+DC80-U+DCFF, so that every name round-trips. On Windows these
/// are plain UTF-8 conversions.
std::u16string PathFromBytes(std::string_view name);
/// @brief The system's spelling of a file name: the reverse of PathFromBytes.
std::string PathToBytes(const std::u16string& path);

/// @brief Full path of the running executable.
std::u16string ExecutablePath();

/// @brief The Escape key is held down at this moment (GetAsyncKeyState on Windows).
/// POSIX has no keyboard state of its own: there the key is never down unless
/// a probe says otherwise.
bool EscapeKeyDown();

/// @brief Tests inject the key state here, on every system; an empty function
/// restores the real one. Thread-safe.
void SetEscapeKeyProbe(std::function<bool()> probe);

/// @brief Decodes bytes in the ANSI code page into out.
///
/// The ANSI code page: CP_ACP on Windows, code page 932 (iconv's "CP932") on
/// POSIX. ASCII is the same in both. Decoding replaces out and never fails: a byte that starts no valid
/// character becomes one U+FFFD and decoding resumes at the next byte. The
/// five single bytes that Windows maps and iconv's table lacks (80 to U+0080;
/// A0, FD, FE, FF to U+F8F0-U+F8F3) are mapped as on Windows, both ways.
void AnsiToUtf16(std::string_view bytes, std::u16string& out);
/// @brief Encodes text in the ANSI code page, appending to out.
///
/// A character the code page cannot hold becomes one
/// "?" (a surrogate pair is one character, a lone surrogate one too); no
/// look-alike is substituted. False only if no converter is available, and
/// then out is as it was.
bool Utf16ToAnsi(std::u16string_view text, std::string& out);

}  // namespace platform
