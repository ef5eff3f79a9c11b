/// @file
/// @brief Platform: the only layer that talks to the operating system.
///
/// Paths are UTF-16. Nothing here throws. The win32/ sources implement it with
/// the Windows API, the posix/ sources with POSIX and iconv; CMake picks one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// @brief The operating system: files, atomic replace, the ANSI code page, the Escape key.
namespace platform {

/// @brief A regular file (not a folder) of that name exists, following links.
bool FileExists(const std::u16string& path);

/// @brief Deletes the file; true on success. A read-only file (see
/// TSaveOptions) is not deleted, on every system as on Windows, unless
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
/// read-only one unless the options allow it (TSaveOptions). A file with more than
/// one name (hard links) is written in place, see ReplaceWithFile.
bool WriteFileAtomic(const std::u16string& path, std::string_view bytes);

/// @brief What one save may do beyond the usual (WriteFileAtomic, WriteFileAtomicPieces,
/// ReplaceWithFile).
struct TSaveOptions {
  /// Replace a read-only file (one with the read-only attribute on Windows;
  /// on POSIX one whose permissions grant no write to anyone, or none to
  /// this user); it stays read-only. Otherwise refused with the reason "the
  /// file is read-only".
  bool replaceReadOnly = false;
};
/// @brief The options of the calls that take none: what SetReplaceReadOnly allowed last.
TSaveOptions DefaultSaveOptions();
/// @brief WriteFileAtomic with options of its own instead of DefaultSaveOptions().
bool WriteFileAtomic(const std::u16string& path, std::string_view bytes, const TSaveOptions& options);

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
/// @brief WriteFileAtomicPieces with options of its own instead of DefaultSaveOptions().
bool WriteFileAtomicPieces(const std::u16string& path, const TBytePieces& next, const TSaveOptions& options);

/// @brief Creates a new empty file with a short name of its own ("~tsr", 8 hex
/// digits, ".tmp": 6 random, then 2 that check them, see StagingLeftovers) in
/// the folder of beside, or in the system's temporary folder when beside is
/// empty; name receives its path. The name is taken by exclusive creation, so
/// no other process or thread gets it. Until it is removed (RemoveFile) or
/// put in place (ReplaceWithFile), an interrupt after
/// RemoveTemporaryFilesOnInterrupt deletes it. Nothing else ever deletes a
/// file of that pattern: one that a killed process (SIGKILL, a crash, power
/// loss) leaves behind stays until someone deletes it (StagingLeftovers names
/// them).
bool CreateTemporaryFile(const std::u16string& beside, std::u16string& name);

/// @brief The names (not paths) of the files in folder that killed runs of this
/// layer left behind, sorted: temporary files of CreateTemporaryFile and of
/// the saves, as far as they can be proved to be such. A name counts only
/// when it has the pattern and its check digits, when it is a regular file
/// (no link, no folder), on POSIX belongs to this user, and when no live
/// process is writing it now (a save's file is held while it is written:
/// locked on POSIX, opened without sharing on Windows). Nothing is deleted;
/// a folder that cannot be listed has none.
std::vector<std::u16string> StagingLeftovers(const std::u16string& folder);

/// @brief Puts the file staged (in the same folder) in place of target in one rename,
/// made durable: target keeps what it was, its permission bits (never
/// set-user-ID or set-group-ID) and, for root, its owner on POSIX; its hidden
/// and system attributes and its security on Windows (through ReplaceFileW,
/// falling back to a plain rename where that is not supported). Links are
/// followed as WriteFileAtomic says. A read-only target is not replaced (as
/// Windows itself refuses to) unless the options allow it; then it
/// stays read-only. A target with more than one name (hard links) is not
/// renamed over, which would part its names: staged is written over it in
/// place and then removed, so that every name sees the new bytes and the file
/// keeps all it has. No write order makes that atomic; its first
/// kInPlaceCommitBytes bytes are the commit point: the rest is written first
/// with the old first bytes kept, cut to its new length and flushed to disk,
/// and only then the new first bytes, flushed in their turn. An exchange file
/// of the host begins "hq" (after its byte-order mark, if any), which the host
/// takes as "not executed": a crash during the write leaves the host either
/// that or the whole new answer. Any other file can be left with its old
/// first bytes before new ones, of the new length; the complete new content
/// then stays beside it in staged (a "~tsr????????.tmp" file, see
/// StagingLeftovers). Sharing, lock and access errors (another program
/// holding the file for a moment) are retried for about
/// kReplaceRetryMilliseconds, waiting longer each time. On failure staged is
/// still there under its name and the target as it was.
bool ReplaceWithFile(const std::u16string& staged, const std::u16string& target);
/// @brief ReplaceWithFile with options of its own instead of DefaultSaveOptions().
bool ReplaceWithFile(const std::u16string& staged, const std::u16string& target, const TSaveOptions& options);
/// @brief How long ReplaceWithFile retries sharing, lock and access errors.
inline constexpr int kReplaceRetryMilliseconds = 2000;
/// @brief The first bytes of a file of several names that are written last
/// (see ReplaceWithFile): the byte-order mark and the first record's two
/// letters in every encoding the host writes (at most 2 + 2 * 2 bytes), in
/// one write that stays within one disk sector.
inline constexpr std::size_t kInPlaceCommitBytes = 8;

/// @brief The default of the save calls that take no options: whether they
/// may replace a read-only file (see TSaveOptions). Off until allowed; for the
/// whole process, thread-safe.
void SetReplaceReadOnly(bool allowed);

/// @brief How long TFileLock::Lock waits before it tells its caller that the
/// wait lasts.
inline constexpr int kLockWaitNoticeMilliseconds = 1000;

/// @brief An advisory lock on a file for one read-modify-write (read it, then
/// save over it): while one process holds it, another's Lock on the same file
/// waits. It guards against other holders only; nothing else is kept from the
/// file, and nothing keeps a save from replacing it. Released by Unlock or the
/// destructor, and by the system when the process ends however it ends.
///
/// On Linux it is a write lock of the open file (F_OFD_SETLKW), which needs
/// the file open for writing: a reader's flock, which anyone who may read the
/// file can take, no longer holds it up. No advisory lock is out of a
/// reader's reach, though: a read lock of fcntl on the file still makes it
/// wait (onLongWait is how a caller tells its user). A file this user cannot
/// open for writing (a read-only one that a save may replace), or a system
/// without such locks, is locked with flock on a handle opened for reading,
/// as are two runs on it. On
/// Windows it is a named mutex of this session keyed by the file's identity
/// (volume and file index), taken after the file is opened: no handle on the
/// file is held, which would keep a save from renaming the new file over it.
/// It belongs to the thread that took it, which must also release it (and a
/// second Lock of that thread on the same file does not wait for the first).
class TFileLock {
 public:
  TFileLock() = default;
  ~TFileLock() { Unlock(); }
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  /// @brief Waits until no other lock holds the regular file at path, then
  /// holds it. When the holder before has put a new file in place under that
  /// name, the new file is what is locked. When the wait lasts
  /// kLockWaitNoticeMilliseconds, onLongWait (if given) is called once, on
  /// this thread, and the wait goes on. False, holding nothing, when path
  /// names no regular file that can be opened for reading.
  bool Lock(const std::u16string& path, const std::function<void()>& onLongWait = {});

  /// @brief What TryLock found.
  enum class TTry {
    kHeld,    ///< the lock is this one's now
    kBusy,    ///< another holds it; nothing is held
    kFailed,  ///< as a false from Lock (LastErrorText says why); nothing is held
  };
  /// @brief Lock without waiting.
  TTry TryLock(const std::u16string& path);

  /// @brief Releases the lock, if one is held.
  void Unlock();

 private:
  TTry Take(const std::u16string& path, bool wait, const std::function<void()>& onLongWait);
  std::intptr_t held_ = -1;  // the flock'ed descriptor, or the mutex's HANDLE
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
/// a test's probe says otherwise.
bool EscapeKeyDown();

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
