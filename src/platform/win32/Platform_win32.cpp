// Win32 platform layer: the Windows API, wide (UTF-16) calls throughout.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/Portable.h"
#include "tsurane/platform/Platform.h"

namespace platform {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows strings are UTF-16");

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

class THandle {
 public:
  explicit THandle(HANDLE h) : h_(h) {}
  ~THandle() { Close(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  bool Close() {
    if (!ok()) return true;
    const bool closed = CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE h_;
};

// One character of the ANSI code page at p: tries the lengths the code page
// allows. bytes is 0 when no length gives a valid character.
struct TAnsiChar {
  int bytes = 0;
  int units = 0;
  wchar_t text[4] = {};
};

TAnsiChar DecodeOneAnsi(const char* p, size_t left, int maxLen) {
  TAnsiChar ch;
  for (int len = 1; len <= maxLen && static_cast<size_t>(len) <= left; ++len) {
    const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, p, len, ch.text, 4);
    if (n > 0) {
      ch.bytes = len;
      ch.units = n;
      break;
    }
  }
  return ch;
}

// ---- errors -------------------------------------------------------------------------

// The layer's own reasons, beside the system's error codes (bit 29 marks
// codes that are no system's).
constexpr DWORD kNotRegularFile = 0x20000001;
constexpr DWORD kIsDirectory = 0x20000002;
constexpr DWORD kReadOnlyFile = 0x20000003;
thread_local DWORD tLastError = 0;

bool Fail(DWORD error) {
  tLastError = error;
  return false;
}
bool FailLast() { return Fail(GetLastError()); }

std::string Utf8Of(const wchar_t* w, int n) {
  if (n <= 0) return {};
  const int m = WideCharToMultiByte(CP_UTF8, 0, w, n, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(m > 0 ? m : 0), '\0');
  if (m > 0) WideCharToMultiByte(CP_UTF8, 0, w, n, out.data(), m, nullptr, nullptr);
  return out;
}

// ---- paths --------------------------------------------------------------------------

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::u16string FolderOf(const std::u16string& path) {
  size_t i = path.size();
  while (i > 0 && !IsSeparator(path[i - 1]) && path[i - 1] != u':') --i;
  if (i == 0) return {};
  if (path[i - 1] == u':') return path.substr(0, i);
  // Keep the separator of a root ("C:\", "\"), drop any other.
  const bool root = i == 1 || (i == 3 && path[1] == u':');
  return path.substr(0, root ? i : i - 1);
}

std::u16string InFolder(const std::u16string& folder, const std::u16string& name) {
  if (folder.empty() || IsSeparator(folder.back()) || folder.back() == u':') return folder + name;
  return folder + u'\\' + name;
}

std::u16string FullPath(const std::u16string& path) {
  const DWORD n = GetFullPathNameW(W(path), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::u16string full(n, u'\0');
  const DWORD m = GetFullPathNameW(W(path), n, reinterpret_cast<wchar_t*>(full.data()), nullptr);
  if (m == 0 || m >= n) return path;
  full.resize(m);
  return full;
}

// A reserved device name (NUL, CON, COM1, aux.txt, ...) in any folder.
bool IsDeviceName(const std::u16string& path) { return FullPath(path).starts_with(u"\\\\.\\"); }

// Paths of MAX_PATH and longer in the form that has no such limit, so that
// a target just below the limit still has room for its temporary name.
std::u16string LongForm(const std::u16string& path) {
  if (path.size() < MAX_PATH - 1 || path.starts_with(u"\\\\?\\") || path.starts_with(u"\\\\.\\")) return path;
  const std::u16string full = FullPath(path);
  if (full.starts_with(u"\\\\")) return u"\\\\?\\UNC\\" + full.substr(2);
  return u"\\\\?\\" + full;
}

// The file that path leads to through symbolic links and junctions; false
// for links that lead round in a circle (or too far), which the system
// cannot resolve either.
bool FollowLinks(const std::u16string& path, std::u16string& followed) {
  followed = path;
  if (IsDeviceName(path)) return true;
  THandle h(CreateFileW(W(LongForm(path)), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.ok()) return GetLastError() != ERROR_CANT_RESOLVE_FILENAME || FailLast();
  std::u16string final(1024, u'\0');
  DWORD n = GetFinalPathNameByHandleW(h.get(), reinterpret_cast<wchar_t*>(final.data()), 1024, VOLUME_NAME_DOS);
  if (n >= 1024) {
    final.resize(n + 1);
    n = GetFinalPathNameByHandleW(h.get(), reinterpret_cast<wchar_t*>(final.data()), n + 1, VOLUME_NAME_DOS);
  }
  if (n == 0 || n >= final.size()) return true;
  final.resize(n);
  if (final.starts_with(u"\\\\?\\UNC\\")) {
    final = u"\\\\" + final.substr(8);
  } else if (final.starts_with(u"\\\\?\\")) {
    final = final.substr(4);
  }
  // The same file under the name it was given: keep that name.
  if (CompareStringOrdinal(W(final), -1, W(FullPath(path)), -1, TRUE) != CSTR_EQUAL) followed = final;
  return true;
}

// ---- temporary files ----------------------------------------------------------------

// Random enough to make collisions rare; exclusive creation makes them harmless.
uint64_t RandomBits() {
  static std::atomic<uint64_t> state{0};
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  uint64_t x = state.fetch_add(0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(now.QuadPart) ^
               (static_cast<uint64_t>(GetCurrentProcessId()) << 40) ^ (uint64_t{GetCurrentThreadId()} << 20);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::u16string TemporaryName() { return portable::TemporaryName(RandomBits()); }

// The temporary files of this process, for the console control handler
// (which runs on a thread of its own).
std::mutex gTemporariesMutex;
std::vector<std::u16string>* gTemporaries = new std::vector<std::u16string>;

void RememberTemporary(const std::u16string& path) {
  std::lock_guard<std::mutex> lock(gTemporariesMutex);
  try {
    gTemporaries->push_back(path);
  } catch (...) {
    // Without room it is simply not removed on an interrupt.
  }
}

void ForgetTemporary(const std::u16string& path) {
  std::lock_guard<std::mutex> lock(gTemporariesMutex);
  std::erase(*gTemporaries, path);
}

BOOL WINAPI OnConsoleControl(DWORD) {
  std::lock_guard<std::mutex> lock(gTemporariesMutex);
  // Opened with FILE_SHARE_DELETE: one still being written goes when its
  // handle closes, as the process ends.
  for (const std::u16string& path : *gTemporaries) DeleteFileW(W(LongForm(path)));
  gTemporaries->clear();
  return FALSE;  // the default handler then ends the process
}

HANDLE CreateTemporary(const std::u16string& folder, std::u16string& path) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    path = InFolder(folder, TemporaryName());
    HANDLE h = CreateFileW(W(LongForm(path)), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      RememberTemporary(path);
      return h;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  FailLast();
  return INVALID_HANDLE_VALUE;
}

// One WriteFile; false (the reason kept) on a failure. One that takes nothing
// would be asked again forever: it counts as a full disk.
bool WriteOnce(HANDLE h, const char* p, DWORD n, DWORD& written) {
  written = 0;
  if (!WriteFile(h, p, n, &written, nullptr)) return FailLast();
  return written > 0 || Fail(ERROR_DISK_FULL);
}

bool IsReadOnly(const std::u16string& path) {
  const DWORD attrs = GetFileAttributesW(W(LongForm(path)));
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attrs & FILE_ATTRIBUTE_READONLY) != 0;
}

// ---- replacing ----------------------------------------------------------------------

// Errors of a moment: another program (indexer, antivirus, sync tool) has
// the file open.
bool IsTransient(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_USER_MAPPED_FILE || error == ERROR_DELETE_PENDING;
}

// One try at putting staged in place of target; the error on failure.
DWORD ReplaceOnce(const std::u16string& staged, const std::u16string& target) {
  const std::u16string from = LongForm(staged), to = LongForm(target);
  const DWORD attrs = GetFileAttributesW(W(to));
  if (attrs != INVALID_FILE_ATTRIBUTES) {
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) return kIsDirectory;
    // Hidden and system go onto the new file before it takes the name, where
    // ReplaceFileW does not carry them (Wine).
    const DWORD keep = attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (keep != 0) SetFileAttributesW(W(from), keep | FILE_ATTRIBUTE_ARCHIVE);
    // ReplaceFileW needs the target openable for reading, writing and
    // deleting; where it is not, fail now rather than inside the call (Wine
    // leaves a stray file behind then).
    {
      THandle probe(CreateFileW(W(to), GENERIC_READ | GENERIC_WRITE | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                nullptr));
      if (!probe.ok()) return GetLastError();
    }
    if (ReplaceFileW(W(to), W(from), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                     nullptr))
      return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    // The old file is gone and the new one still under its name: the rename
    // below finishes. Any other non-transient error: a file system without
    // the call; the rename is the fallback there too.
    if (error != ERROR_UNABLE_TO_MOVE_REPLACEMENT && IsTransient(error)) return error;
  }
  if (MoveFileExW(W(from), W(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return ERROR_SUCCESS;
  return GetLastError();
}

bool CopyHandle(HANDLE in, HANDLE out) {
  std::string buf(size_t{1} << 20, '\0');
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr)) {
      if (GetLastError() == ERROR_BROKEN_PIPE) return true;  // the writer of a pipe is done
      return FailLast();
    }
    if (got == 0) return true;
    const char* p = buf.data();
    while (got > 0) {
      DWORD written = 0;
      if (!WriteOnce(out, p, got, written)) return false;
      p += written;
      got -= written;
    }
  }
}

HANDLE OpenToRead(const std::u16string& path) {
  return CreateFileW(W(LongForm(path)), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

bool SeekTo(HANDLE h, LONGLONG at) {
  LARGE_INTEGER to{};
  to.QuadPart = at;
  return SetFilePointerEx(h, to, nullptr, FILE_BEGIN) || FailLast();
}

bool WriteAllTo(HANDLE h, const char* p, DWORD n) {
  while (n > 0) {
    DWORD written = 0;
    if (!WriteOnce(h, p, n, written)) return false;
    p += written;
    n -= written;
  }
  return true;
}

// Writes the file staged over the file to itself, for a file of more than
// one name (hard links), so that all of them see the new bytes; it keeps
// everything else it has. Staged is complete and on disk by now, so a failure
// to open the file or to find room for a longer content leaves it as it was.
// The console handler waits until it is done (it takes the same lock). The
// first kInPlaceCommitBytes bytes go last, once the rest is on disk (see
// ReplaceWithFile): a write error or a crash before them leaves the old first
// bytes in front of new ones, and staged beside it, complete.
bool OverwriteInPlace(const std::u16string& staged, const std::u16string& target) {
  std::lock_guard<std::mutex> lock(gTemporariesMutex);
  THandle in(OpenToRead(staged));
  if (!in.ok()) return FailLast();
  THandle out(CreateFileW(W(LongForm(target)), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, 0, nullptr));
  if (!out.ok()) return FailLast();
  LARGE_INTEGER inSize{}, outSize{};
  if (!GetFileSizeEx(in.get(), &inSize) || !GetFileSizeEx(out.get(), &outSize)) return FailLast();
  if (inSize.QuadPart > outSize.QuadPart) {
    // Room first: a full disk then stops the save before a byte is changed.
    if (!SetFilePointerEx(out.get(), inSize, nullptr, FILE_BEGIN) || !SetEndOfFile(out.get())) {
      const bool failed = FailLast();
      SetFilePointerEx(out.get(), outSize, nullptr, FILE_BEGIN);
      SetEndOfFile(out.get());
      return failed;
    }
  }
  // The first bytes that both the old and the new content have stay old
  // until everything after them is on disk.
  const LONGLONG kept = std::min({static_cast<LONGLONG>(kInPlaceCommitBytes), inSize.QuadPart, outSize.QuadPart});
  char head[kInPlaceCommitBytes] = {};
  DWORD got = 0;
  if (!ReadFile(in.get(), head, static_cast<DWORD>(kept), &got, nullptr)) return FailLast();
  if (got != static_cast<DWORD>(kept)) return Fail(ERROR_HANDLE_EOF);
  if (!SeekTo(out.get(), kept) || !CopyHandle(in.get(), out.get())) return false;
  portable::TellInPlaceStep(TInPlaceStep::kBodyWritten);
  if (!SetFilePointerEx(out.get(), inSize, nullptr, FILE_BEGIN) || !SetEndOfFile(out.get())) return FailLast();
  if (!FlushFileBuffers(out.get())) return FailLast();
  portable::TellInPlaceStep(TInPlaceStep::kBodyOnDisk);
  if (!SeekTo(out.get(), 0) || !WriteAllTo(out.get(), head, static_cast<DWORD>(kept))) return false;
  if (!FlushFileBuffers(out.get())) return FailLast();
  portable::TellInPlaceStep(TInPlaceStep::kCommitted);
  return out.Close() || FailLast();
}

// The number of names of the file at path (1 if it cannot be told).
DWORD NameCount(const std::u16string& path) {
  THandle h(CreateFileW(W(LongForm(path)), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, 0, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!h.ok() || !GetFileInformationByHandle(h.get(), &info)) return 1;
  return info.nNumberOfLinks;
}

// Staged in place of target (links followed, not read-only): a rename, or
// for a file of several names a write in place, after which staged goes.
bool PutInPlace(const std::u16string& staged, const std::u16string& to) {
  if (NameCount(to) > 1) {
    if (!OverwriteInPlace(staged, to)) return false;
    DeleteFileW(W(LongForm(staged)));
    return true;
  }
  // Another program holding the file for a moment: try again, waiting
  // longer each time, for about kReplaceRetryMilliseconds in all.
  const ULONGLONG deadline = GetTickCount64() + kReplaceRetryMilliseconds;
  DWORD wait = 10;
  for (;;) {
    const DWORD error = ReplaceOnce(staged, to);
    if (error == ERROR_SUCCESS) return true;
    const ULONGLONG now = GetTickCount64();
    if (!IsTransient(error) || now >= deadline) return Fail(error);
    Sleep(static_cast<DWORD>(std::min<ULONGLONG>(wait, deadline - now)));
    wait = std::min<DWORD>(wait * 2, 500);
  }
}

// ReplaceWithFile on a target whose links are followed already (FollowLinks).
bool ReplaceFollowed(const std::u16string& staged, const std::u16string& to, const TSaveOptions& options) {
  if (IsDeviceName(to)) return Fail(kNotRegularFile);
  // Windows refuses to replace a read-only file; so does this, whoever runs
  // it (Wine run by root would), unless allowed: then the new file is
  // read-only in its turn.
  const DWORD attrs = GetFileAttributesW(W(LongForm(to)));
  const bool readOnly = attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY);
  if (readOnly && !options.replaceReadOnly) return Fail(kReadOnlyFile);
  if (readOnly && !SetFileAttributesW(W(LongForm(to)), attrs & ~DWORD{FILE_ATTRIBUTE_READONLY})) return FailLast();
  const bool ok = PutInPlace(staged, to);
  if (readOnly) {
    const DWORD now = GetFileAttributesW(W(LongForm(to)));
    SetFileAttributesW(W(LongForm(to)), ok && now != INVALID_FILE_ATTRIBUTES ? now | FILE_ATTRIBUTE_READONLY : attrs);
  }
  if (!ok) return false;
  ForgetTemporary(staged);
  return true;
}

}  // namespace

bool FileExists(const std::u16string& path) {
  const DWORD attr = GetFileAttributesW(W(path));
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool RemoveFile(const std::u16string& path) {
  if (!DeleteFileW(W(LongForm(path)))) return FailLast();
  ForgetTemporary(path);
  return true;
}

bool ReadFileBytes(const std::u16string& path, std::string& bytes) {
  THandle h(CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!h.ok()) return FailLast();
  LARGE_INTEGER size{};
  const bool sized = GetFileType(h.get()) == FILE_TYPE_DISK;
  if (sized && (!GetFileSizeEx(h.get(), &size) || size.QuadPart < 0)) return FailLast();
  // A file on disk is read up to the size it has now, even if it grows
  // meanwhile; anything else until it ends.
  const size_t limit = sized ? static_cast<size_t>(size.QuadPart) : SIZE_MAX;
  std::string data;
  data.resize(sized ? limit : 65536);
  size_t used = 0;
  while (used < limit) {
    if (used == data.size()) data.resize(data.size() * 2);
    const size_t left = data.size() - used;
    const DWORD chunk = left < (DWORD{1} << 30) ? static_cast<DWORD>(left) : (DWORD{1} << 30);
    DWORD got = 0;
    if (!ReadFile(h.get(), data.data() + used, chunk, &got, nullptr)) {
      if (GetLastError() == ERROR_BROKEN_PIPE) break;
      return FailLast();
    }
    if (got == 0) break;
    used += got;
  }
  data.resize(used);
  bytes = std::move(data);
  return true;
}

bool WriteFileAtomicPieces(const std::u16string& path, const TBytePieces& next, const TSaveOptions& options) {
  if (path.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  if (IsSeparator(path.back())) return Fail(kIsDirectory);
  if (IsDeviceName(path)) return Fail(kNotRegularFile);
  std::u16string target;
  if (!FollowLinks(path, target)) return false;
  switch (PathKind(target)) {
    case TPathKind::kFolder:
      return Fail(kIsDirectory);
    case TPathKind::kDevice:
    case TPathKind::kOther:
      return Fail(kNotRegularFile);
    default:
      break;
  }
  if (!options.replaceReadOnly && IsReadOnly(target)) return Fail(kReadOnlyFile);
  const std::u16string folder = FolderOf(target);

  std::u16string temp;
  THandle h(CreateTemporary(folder, temp));
  if (!h.ok()) return false;
  bool ok = true;
  try {
    std::string_view piece;
    bool failed = false;
    while (ok && next(piece, failed) && !failed) {
      const char* p = piece.data();
      size_t left = piece.size();
      while (ok && left > 0) {
        const DWORD chunk = left < (DWORD{1} << 30) ? static_cast<DWORD>(left) : (DWORD{1} << 30);
        DWORD written = 0;
        ok = WriteOnce(h.get(), p, chunk, written);
        p += written;
        left -= written;
      }
    }
    ok = ok && !failed;
  } catch (...) {
    ok = false;
  }
  ok = ok && (FlushFileBuffers(h.get()) || FailLast());
  ok = (h.Close() || FailLast()) && ok;
  ok = ok && ReplaceFollowed(temp, target, options);
  if (!ok) {
    const DWORD error = tLastError;
    DeleteFileW(W(LongForm(temp)));
    ForgetTemporary(temp);
    return Fail(error);
  }
  return true;
}

bool CreateTemporaryFile(const std::u16string& beside, std::u16string& name) {
  std::u16string folder;
  if (beside.empty()) {
    wchar_t buf[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    if (n == 0 || n > MAX_PATH) return FailLast();
    folder.assign(reinterpret_cast<const char16_t*>(buf), n);
  } else {
    folder = FolderOf(beside);
  }
  THandle h(CreateTemporary(folder, name));
  return h.ok();
}

bool ReplaceWithFile(const std::u16string& staged, const std::u16string& target, const TSaveOptions& options) {
  std::u16string to;
  return FollowLinks(target, to) && ReplaceFollowed(staged, to, options);
}

std::vector<std::u16string> StagingLeftovers(const std::u16string& folder) {
  std::vector<std::u16string> names;
  const std::u16string in = folder.empty() ? u"." : folder;
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(W(LongForm(InFolder(in, u"~tsr*.tmp"))), &found);
  if (find == INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) FailLast();
    return names;
  }
  do {
    std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
    if (!portable::IsTemporaryName(name)) continue;
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    // A save that is writing it has it open without sharing it for reading.
    THandle h(CreateFileW(W(LongForm(InFolder(in, name))), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (h.ok()) names.push_back(std::move(name));
  } while (FindNextFileW(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Who the file at path is, as the name of its lock: its volume's serial
// number and its file index, the same under every name of the file and
// another for a new file renamed over it. False (the reason kept) when path
// names no regular file that can be opened for reading.
bool LockName(const std::u16string& path, std::u16string& name) {
  if (IsDeviceName(path)) return Fail(kNotRegularFile);
  THandle h(CreateFileW(W(LongForm(path)), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, 0, nullptr));
  if (!h.ok()) return FailLast();
  if (GetFileType(h.get()) != FILE_TYPE_DISK) return Fail(kNotRegularFile);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h.get(), &info)) return FailLast();
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Fail(kIsDirectory);
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  name = u"Local\\tsurane-file-lock-";
  for (const DWORD part : {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow}) {
    for (int shift = 28; shift >= 0; shift -= 4) name.push_back(kHex[(part >> shift) & 15]);
  }
  return true;
}

}  // namespace

TFileLock::TTry TFileLock::Take(const std::u16string& path, bool wait, const std::function<void()>& onLongWait) {
  Unlock();
  bool told = !onLongWait;  // nothing to tell: wait at once
  for (;;) {
    std::u16string name, now;
    if (!LockName(path, name)) return TTry::kFailed;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, W(name));
    if (mutex == nullptr) {
      FailLast();
      return TTry::kFailed;
    }
    DWORD waited = WaitForSingleObject(mutex, wait && !told ? kLockWaitNoticeMilliseconds : 0);
    if (waited == WAIT_TIMEOUT && wait) {
      if (!told) {
        told = true;
        onLongWait();
      }
      waited = WaitForSingleObject(mutex, INFINITE);
    }
    // An abandoned mutex is one whose holder ended without releasing it:
    // the system's release, as at the end of any process.
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
      if (waited == WAIT_FAILED) FailLast();
      CloseHandle(mutex);
      return waited == WAIT_TIMEOUT ? TTry::kBusy : TTry::kFailed;
    }
    // The holder before may have renamed a new file over the name: then that
    // one is the file to lock.
    if (LockName(path, now) && now == name) {
      held_ = reinterpret_cast<std::intptr_t>(mutex);
      return TTry::kHeld;
    }
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  }
}

void TFileLock::Unlock() {
  if (held_ == -1) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(held_);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  held_ = -1;
}

TPathKind PathKind(const std::u16string& path) {
  if (IsDeviceName(path)) return TPathKind::kDevice;
  const DWORD attrs = GetFileAttributesW(W(LongForm(path)));
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    FailLast();
    return TPathKind::kMissing;
  }
  if (attrs & FILE_ATTRIBUTE_DIRECTORY) return TPathKind::kFolder;
  THandle h(CreateFileW(W(LongForm(path)), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, 0, nullptr));
  if (!h.ok()) return TPathKind::kFile;  // held by another program; a file all the same
  switch (GetFileType(h.get())) {
    case FILE_TYPE_DISK:
      return TPathKind::kFile;
    case FILE_TYPE_CHAR:
    case FILE_TYPE_PIPE:
      return TPathKind::kDevice;
    default:
      return TPathKind::kOther;
  }
}

std::u16string LinkTarget(const std::u16string& path) {
  std::u16string target;
  return FollowLinks(path, target) ? target : path;
}

bool CopyFileIntoDevice(const std::u16string& from, const std::u16string& device) {
  THandle in(OpenToRead(from));
  if (!in.ok()) return FailLast();
  THandle out(
      CreateFileW(W(device), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!out.ok()) return FailLast();
  const DWORD type = GetFileType(out.get());
  if (type != FILE_TYPE_CHAR && type != FILE_TYPE_PIPE) return Fail(kNotRegularFile);
  return CopyHandle(in.get(), out.get());
}

void RemoveTemporaryFilesOnInterrupt() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

std::string LastErrorText() {
  switch (tLastError) {
    case 0:
      return {};
    case kNotRegularFile:
      return "not a regular file";
    case kIsDirectory:
      return "is a directory";
    case kReadOnlyFile:
      return "the file is read-only";
    default:
      break;
  }
  wchar_t* text = nullptr;
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, tLastError, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out = n > 0 ? Utf8Of(text, static_cast<int>(n)) : "error " + std::to_string(tLastError);
  if (text != nullptr) LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
    out.pop_back();
  return out;
}

void ClearLastError() { tLastError = 0; }

std::u16string PathFromBytes(std::string_view name) {
  if (name.empty() || name.size() > static_cast<size_t>(INT_MAX)) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n > 0 ? n : 0), u'\0');
  if (n > 0)
    MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), reinterpret_cast<wchar_t*>(out.data()),
                        n);
  return out;
}

std::string PathToBytes(const std::u16string& path) {
  return Utf8Of(reinterpret_cast<const wchar_t*>(path.data()), static_cast<int>(path.size()));
}

std::u16string ExecutablePath() {
  // Long paths do not fit MAX_PATH: grow until the name is not cut.
  std::u16string buf(MAX_PATH, u'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(buf.data()), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      return buf;
    }
    if (buf.size() >= 32768 * 2) return {};
    buf.resize(buf.size() * 2);
  }
}

bool EscapeKeyDown() {
  if (const std::optional<bool> probed = portable::AskEscapeProbe()) return *probed;
  return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

void AnsiToUtf16(std::string_view bytes, std::u16string& out) {
  out.clear();
  if (bytes.empty()) return;
  // The whole text in one call when it is valid, which is the usual case.
  if (bytes.size() <= static_cast<size_t>(INT_MAX)) {
    const int len = static_cast<int>(bytes.size());
    const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), len, nullptr, 0);
    if (n > 0) {
      out.resize(static_cast<size_t>(n));
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), len, reinterpret_cast<wchar_t*>(out.data()), n);
      return;
    }
  }
  // Some bytes are invalid. Without MB_ERR_INVALID_CHARS Windows would put
  // the code page's own default character in their place (U+30FB in code
  // page 932), indistinguishable from real text; decode one character at a
  // time instead, U+FFFD for each byte that starts no valid character.
  CPINFO info{};
  const int maxLen = GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 0 ? static_cast<int>(info.MaxCharSize) : 2;
  out.reserve(bytes.size());
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    const TAnsiChar ch = DecodeOneAnsi(bytes.data() + i, n - i, maxLen);
    if (ch.bytes == 0) {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    for (int k = 0; k < ch.units; ++k) out.push_back(static_cast<char16_t>(ch.text[k]));
    i += static_cast<size_t>(ch.bytes);
  }
}

bool Utf16ToAnsi(std::u16string_view text, std::string& out) {
  if (text.empty()) return true;
  if (text.size() > static_cast<size_t>(INT_MAX / 4)) return false;
  // No best-fit mapping: a character the code page lacks becomes "?" rather
  // than a look-alike (which may even be a quote or a backslash). UTF-8 as
  // the system code page takes neither flag nor default character.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* defaultChar = utf8 ? nullptr : "?";
  // A code page without surrogates would give one "?" per unit, and a lone
  // surrogate has no character at all: make each of them one "?" first, so
  // every character the code page lacks costs one "?" on every system.
  std::u16string cleaned;
  bool anySurrogate = false;
  for (char16_t c : text) anySurrogate |= c >= 0xD800 && c <= 0xDFFF;
  if (utf8) anySurrogate = false;  // UTF-8 holds every character
  if (anySurrogate) {
    cleaned.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
      cleaned.push_back(c >= 0xD800 && c <= 0xDFFF ? u'?' : c);
    }
    text = cleaned;
  }
  const auto* src = reinterpret_cast<const wchar_t*>(text.data());
  const int len = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_ACP, flags, src, len, nullptr, 0, defaultChar, nullptr);
  if (n <= 0) return false;
  const size_t base = out.size();
  out.resize(base + static_cast<size_t>(n));
  if (WideCharToMultiByte(CP_ACP, flags, src, len, out.data() + base, n, defaultChar, nullptr) != n) {
    out.resize(base);
    return false;
  }
  return true;
}

}  // namespace platform
