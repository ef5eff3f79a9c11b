// POSIX platform layer: POSIX file calls, iconv for the ANSI code page.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/LargePages.h"
#include "platform/Portable.h"
#include "text/AsciiRuns.h"
#include "text/Utf8.h"
#include "tsurane/platform/Platform.h"

namespace platform {
namespace {

// Paths are bytes on POSIX, UTF-8 by convention. A byte that is not UTF-8
// comes from the system as the lone surrogate U+DC00 + byte and goes back as
// that byte, so a name comes back whole; any other lone surrogate cannot be
// named there and becomes U+FFFD, which then simply names no existing file.
std::string PathToUtf8(std::u16string_view path) {
  std::string out;
  utf8::Append(path, out, utf8::TInvalid::kCarryBytes);
  return out;
}

std::u16string Utf8ToPath(std::string_view s) {
  std::u16string out;
  utf8::Decode(s, out, utf8::TInvalid::kCarryBytes);
  return out;
}

// The folder part of a path, for the temporary file and the folder sync.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The reason of the last failure on this thread: an errno value, or one of
// the layer's own below zero.
constexpr int kNotRegularFile = -1;
constexpr int kPlantedLink = -2;
constexpr int kReadOnlyFile = -3;
thread_local int tLastError = 0;

bool Fail(int error) {
  tLastError = error;
  return false;
}
bool FailErrno() { return Fail(errno); }

bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const size_t chunk = n < (size_t{1} << 30) ? n : (size_t{1} << 30);
    const ssize_t w = ::write(fd, p, chunk);
    if (w < 0) {
      if (errno == EINTR) continue;
      return FailErrno();
    }
    // A write that takes nothing would be asked again forever; as the
    // usual full-write loops do, it counts as a full device.
    if (w == 0) return Fail(ENOSPC);
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Copies everything from in to out; false (the reason kept) on a failure.
bool CopyAll(int in, int out) {
  std::string buf(size_t{1} << 20, '\0');
  for (;;) {
    const ssize_t r = ::read(in, buf.data(), buf.size());
    if (r < 0) {
      if (errno == EINTR) continue;
      return FailErrno();
    }
    if (r == 0) return true;
    if (!WriteAll(out, buf.data(), static_cast<size_t>(r))) return false;
  }
}

// ---- temporary files ----------------------------------------------------------------

// Random enough to make collisions rare; exclusive creation makes them harmless.
uint64_t RandomBits() {
  static std::atomic<uint64_t> state{0};
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  uint64_t x = state.fetch_add(0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(ts.tv_nsec) << 20) ^
               static_cast<uint64_t>(ts.tv_sec) ^ (static_cast<uint64_t>(::getpid()) << 40);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::string TemporaryName() { return PathToUtf8(portable::TemporaryName(RandomBits())); }

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The temporary files of this process, for the interrupt handler: fixed room,
// nothing allocated, each slot claimed before its path is written.
struct TTemporarySlot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 holds a path
  char path[4096];
};
TTemporarySlot gTemporaries[16];

void RememberTemporary(const std::string& path) {
  if (path.size() >= sizeof gTemporaries[0].path) return;
  for (TTemporarySlot& slot : gTemporaries) {
    int expected = 0;
    if (!slot.state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.state.store(2);
    return;
  }
}

bool IsOurTemporary(const std::string& path) {
  for (const TTemporarySlot& slot : gTemporaries) {
    if (slot.state.load() == 2 && path == slot.path) return true;
  }
  return false;
}

void ForgetTemporary(const std::string& path) {
  for (TTemporarySlot& slot : gTemporaries) {
    if (slot.state.load() == 2 && path == slot.path) slot.state.store(0);
  }
}

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// Runs with every interrupt held back (see RemoveTemporaryFilesOnInterrupt),
// so a second one cannot end the process before the files are gone; then
// the signal ends it as it would have without the handler.
void OnInterrupt(int sig) {
  for (TTemporarySlot& slot : gTemporaries) {
    if (slot.state.load() == 2) ::unlink(slot.path);
  }
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  sigemptyset(&usual.sa_mask);
  ::sigaction(sig, &usual, nullptr);
  ::raise(sig);  // pending until sig is let through below
  sigset_t self;
  sigemptyset(&self);
  sigaddset(&self, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &self, nullptr);
}

// Holds SIGINT, SIGTERM and SIGHUP back while it lives, so that a file is
// never created without being remembered for the interrupt handler (an
// interrupt between the two left the file behind).
class TInterruptsHeld {
 public:
  TInterruptsHeld() noexcept {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : kInterrupts) sigaddset(&held, sig);
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~TInterruptsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  TInterruptsHeld(const TInterruptsHeld&) = delete;
  TInterruptsHeld& operator=(const TInterruptsHeld&) = delete;

 private:
  sigset_t before_{};
};

// A new temporary file in folder, open for writing; -1 on failure. Only a
// name that exists already makes it draw another, a bounded number of times.
int CreateTemporary(const std::string& folder, std::string& path) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    path = InFolder(folder, TemporaryName());
    const TInterruptsHeld held;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      RememberTemporary(path);
      // Held while it is written, so that StagingLeftovers of another run
      // tells it from a killed run's; a lock not taken only weakens that.
      (void)::flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  FailErrno();
  return -1;
}

// The system's own rule for links in shared folders (fs.protected_symlinks),
// for the links this layer follows itself: in a folder that is sticky and
// world-writable, a link is followed only when it belongs to the follower or
// to the folder's owner. Anyone may plant a link there; following it would
// write wherever its owner chose.
bool MayFollow(const std::string& link, const struct stat& linkStat) {
  struct stat folder {};
  if (::stat(FolderOf(link).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || linkStat.st_uid == ::geteuid() || linkStat.st_uid == folder.st_uid;
}

// Follows symbolic links, as the system does (at most 40, and MayFollow), to
// the name that a save replaces: false (ELOOP, kPlantedLink) where the
// system would not follow them either.
bool FollowLinks(std::string path, std::string& followed) {
  constexpr int kMostLinks = 40;
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    if (hop == kMostLinks) return Fail(ELOOP);
    if (!MayFollow(path, st)) return Fail(kPlantedLink);
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) break;
    link.resize(static_cast<size_t>(n));
    path = link[0] == '/' || path.find('/') == std::string::npos ? link : InFolder(FolderOf(path), link);
  }
  followed = std::move(path);
  return true;
}

// A file its permissions keep from being written, whoever runs this: no
// write permission for anyone, or none for this user (root passes every
// permission check, so the first test is the one that holds for root).
bool IsReadOnly(const std::string& path, const struct stat& st) {
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

bool PReadAll(int fd, char* p, size_t n, off_t at) {
  while (n > 0) {
    const ssize_t r = ::pread(fd, p, n, at);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return r < 0 ? FailErrno() : Fail(EIO);
    p += r;
    n -= static_cast<size_t>(r);
    at += r;
  }
  return true;
}

bool PWriteAll(int fd, const char* p, size_t n, off_t at) {
  while (n > 0) {
    const ssize_t w = ::pwrite(fd, p, n, at);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? FailErrno() : Fail(ENOSPC);
    p += w;
    n -= static_cast<size_t>(w);
    at += w;
  }
  return true;
}

// Writes the file staged over the file to itself, for a file of more than
// one name (hard links), so that all of them see the new bytes; it keeps its
// owner, permissions and everything else it has. Staged is complete and on
// disk by now, so a failure to open the file or to find room for a longer
// content leaves it as it was, and interrupts wait until it is done. The
// first kInPlaceCommitBytes bytes go last, once the rest is on disk (see
// ReplaceWithFile): a write error or a crash before them leaves the old
// first bytes in front of new ones, and staged beside it, complete.
bool OverwriteInPlace(const std::string& from, const std::string& to) {
  const TInterruptsHeld held;
  const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return FailErrno();
  const int out = ::open(to.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    return Fail(error);
  }
  struct stat inStat {
  }, outStat{};
  bool ok = (::fstat(in, &inStat) == 0 && ::fstat(out, &outStat) == 0) || FailErrno();
  ok = ok && (S_ISREG(outStat.st_mode) || Fail(kNotRegularFile));
  if (ok && inStat.st_size > outStat.st_size) {
    // Room first: a full disk then stops the save before a byte is changed.
    const int error = ::posix_fallocate(out, outStat.st_size, inStat.st_size - outStat.st_size);
    if (error != 0 && error != EOPNOTSUPP && error != EINVAL) {
      (void)::ftruncate(out, outStat.st_size);
      ok = Fail(error);
    }
  }
  // The first bytes that both the old and the new content have stay old
  // until everything after them is on disk.
  const off_t kept = std::min<off_t>({static_cast<off_t>(kInPlaceCommitBytes), inStat.st_size, outStat.st_size});
  char head[kInPlaceCommitBytes] = {};
  ok = ok && PReadAll(in, head, static_cast<size_t>(kept), 0);
  ok = ok && ((::lseek(in, kept, SEEK_SET) == kept && ::lseek(out, kept, SEEK_SET) == kept) || FailErrno());
  ok = ok && CopyAll(in, out);
  if (ok) portable::TellInPlaceStep(TInPlaceStep::kBodyWritten);
  ok = ok && (::ftruncate(out, inStat.st_size) == 0 || FailErrno());
  ok = ok && (::fsync(out) == 0 || FailErrno());
  if (ok) portable::TellInPlaceStep(TInPlaceStep::kBodyOnDisk);
  ok = ok && PWriteAll(out, head, static_cast<size_t>(kept), 0);
  ok = ok && (::fsync(out) == 0 || FailErrno());
  if (ok) portable::TellInPlaceStep(TInPlaceStep::kCommitted);
  ok = (::close(out) == 0 || FailErrno()) && ok;
  ::close(in);
  return ok;
}

void SyncFolder(const std::string& folder) {
  // Makes a rename durable. The new content is already in place, so a
  // folder that cannot be synced (some file systems refuse) is no failure.
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// One iconv handle per direction and thread: opening one costs far more than
// converting a line, and a handle must not be shared between threads.
class TConverter {
 public:
  TConverter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~TConverter() {
    if (ok()) ::iconv_close(cd_);
  }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

constexpr const char* kUtf16Native = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr const char* kAnsiName = "CP932";

// Windows' code page 932 has five single bytes that iconv's table lacks:
// 80 is U+0080, A0 and FD-FF are private-use characters. Mapping them the
// same way keeps such a byte through a read and a write, as on Windows.
char16_t WindowsOnlyByte(unsigned char b) {
  switch (b) {
    case 0x80:
      return 0x0080;
    case 0xA0:
      return 0xF8F0;
    case 0xFD:
      return 0xF8F1;
    case 0xFE:
      return 0xF8F2;
    case 0xFF:
      return 0xF8F3;
    default:
      return 0xFFFD;
  }
}

char WindowsOnlyChar(char16_t c) {
  switch (c) {
    case 0x0080:
      return '\x80';
    case 0xF8F0:
      return '\xA0';
    case 0xF8F1:
      return '\xFD';
    case 0xF8F2:
      return '\xFE';
    case 0xF8F3:
      return '\xFF';
    default:
      return '?';
  }
}

// Code page 932 as tables read from iconv, an entry at a time when it is
// first needed: asking iconv for all 65,536 characters took about 7 ms at
// every start, more than a small drawing takes to read, while a drawing uses
// a few hundred characters. An entry, once filled, never changes; 0 marks
// one not filled yet.
//
// Decoding: a byte is a lead byte when iconv finds it incomplete on its own;
// a pair it rejects decodes to U+FFFD (the code page has no such character),
// and no pair decodes to U+0000.
struct TDecodeTable {
  std::atomic<bool> singlesReady{false};
  char16_t single[0x100] = {};
  bool lead[0x100] = {};
  std::atomic<char16_t> pair[0x10000] = {};  // lead << 8 | trail
};

// Encoding: the code of every BMP character in code page 932, looked up
// instead of asking iconv line by line. iconv also maps some characters one
// way only (U+301C to the code of U+FF5E, U+00A5 to "\\"), which Windows does
// not: a character counts as in the code page only if its code decodes back
// to it, so both systems write the same bytes.
struct TEncodeTable {
  std::atomic<int> ok{-1};  // converters: -1 not tried yet, 0 missing, 1 there
  // The code plus one: 1 for a character not in the code page, below 0x101
  // one byte, else lead and trail.
  std::atomic<uint16_t> codePlusOne[0x10000] = {};
};

TDecodeTable gDecode;
TEncodeTable gEncode;
std::mutex gTableMutex;  // fills entries, and guards the converters

// The converters of the tables, opened on first use; callers hold gTableMutex.
TConverter& TableDecoder() {
  static TConverter dec(kUtf16Native, kAnsiName);
  return dec;
}
TConverter& TableEncoder() {
  static TConverter enc(kAnsiName, kUtf16Native);
  return enc;
}

// One to two bytes through iconv; the single unit they decode to, or U+FFFD.
// *incomplete reports a sequence iconv wants more bytes for.
char16_t DecodeByIconv(iconv_t cd, const unsigned char* bytes, size_t len, bool* incomplete) {
  char16_t units[4];
  char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
  size_t inLeft = len;
  char* dst = reinterpret_cast<char*>(units);
  size_t dstLeft = sizeof units;
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  const size_t r = ::iconv(cd, &in, &inLeft, &dst, &dstLeft);
  if (incomplete) *incomplete = r == static_cast<size_t>(-1) && errno == EINVAL;
  if (r == static_cast<size_t>(-1) || sizeof units - dstLeft != sizeof(char16_t)) return 0xFFFD;
  return units[0];
}

// The single bytes 80-FF and which of them lead a pair.
void FillSingles() {
  std::lock_guard<std::mutex> lock(gTableMutex);
  TDecodeTable& t = gDecode;
  if (t.singlesReady.load(std::memory_order_relaxed)) return;
  for (auto& c : t.single) c = 0xFFFD;
  TConverter& dec = TableDecoder();
  for (unsigned b = 0x80; b < 0x100; ++b) {
    const unsigned char one = static_cast<unsigned char>(b);
    bool incomplete = false;
    // Without a converter every byte above ASCII decodes to U+FFFD.
    const char16_t c = dec.ok() ? DecodeByIconv(dec.get(), &one, 1, &incomplete) : char16_t{0xFFFD};
    t.lead[b] = dec.ok() && incomplete;
    t.single[b] = c != 0xFFFD || !dec.ok() ? c : WindowsOnlyByte(one);
  }
  t.singlesReady.store(true, std::memory_order_release);
}

const TDecodeTable& Cp932Singles() {
  if (!gDecode.singlesReady.load(std::memory_order_acquire)) FillSingles();
  return gDecode;
}

// The pair of lead byte b (a lead byte, so a converter is there) and trail
// byte trail, U+FFFD if there is none.
char16_t Cp932Pair(unsigned b, unsigned trail) {
  std::atomic<char16_t>& entry = gDecode.pair[b << 8 | trail];
  char16_t c = entry.load(std::memory_order_relaxed);
  if (c != 0) return c;
  std::lock_guard<std::mutex> lock(gTableMutex);
  const unsigned char two[2] = {static_cast<unsigned char>(b), static_cast<unsigned char>(trail)};
  c = DecodeByIconv(TableDecoder().get(), two, 2, nullptr);
  entry.store(c, std::memory_order_relaxed);
  return c;
}

bool Cp932EncoderOk() {
  int ok = gEncode.ok.load(std::memory_order_acquire);
  if (ok < 0) {
    std::lock_guard<std::mutex> lock(gTableMutex);
    ok = TableEncoder().ok() && TableDecoder().ok() ? 1 : 0;
    gEncode.ok.store(ok, std::memory_order_release);
  }
  return ok == 1;
}

// The code of c through iconv, 0 if the code page lacks it; the converters
// are known to be there and the caller holds gTableMutex.
uint16_t CodeByIconv(char16_t c) {
  char16_t unit = c;
  unsigned char bytes[4];
  char* in = reinterpret_cast<char*>(&unit);
  size_t inLeft = sizeof unit;
  char* dst = reinterpret_cast<char*>(bytes);
  size_t dstLeft = sizeof bytes;
  iconv_t enc = TableEncoder().get();
  ::iconv(enc, nullptr, nullptr, nullptr, nullptr);
  if (::iconv(enc, &in, &inLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
    const char only = WindowsOnlyChar(unit);
    return only != '?' ? static_cast<unsigned char>(only) : 0;
  }
  const size_t len = sizeof bytes - dstLeft;
  char16_t back[4];
  in = reinterpret_cast<char*>(bytes);
  inLeft = len;
  dst = reinterpret_cast<char*>(back);
  dstLeft = sizeof back;
  iconv_t dec = TableDecoder().get();
  ::iconv(dec, nullptr, nullptr, nullptr, nullptr);
  if (::iconv(dec, &in, &inLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) return 0;
  if (sizeof back - dstLeft != sizeof unit || back[0] != unit) return 0;
  if (len == 1) return bytes[0];
  if (len == 2) return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
  return 0;
}

// The code of BMP character c (at least U+0080, not a surrogate), 0 if the
// code page lacks it.
uint16_t Cp932Code(char16_t c) {
  std::atomic<uint16_t>& entry = gEncode.codePlusOne[c];
  const uint16_t known = entry.load(std::memory_order_relaxed);
  if (known != 0) return static_cast<uint16_t>(known - 1);
  std::lock_guard<std::mutex> lock(gTableMutex);
  const uint16_t code = CodeByIconv(c);
  entry.store(static_cast<uint16_t>(code + 1), std::memory_order_relaxed);
  return code;
}

// ReplaceWithFile on a target whose links are followed already (FollowLinks).
// A link found there now was put there since, and is no file to replace.
bool ReplaceFollowed(const std::string& from, const std::string& to, const TSaveOptions& options) {
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return Fail(S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile);
    if (!options.replaceReadOnly && IsReadOnly(to, st)) return Fail(kReadOnlyFile);
    // A rename would give only this name the new bytes and leave the file's
    // other names with the old ones.
    if (st.st_nlink > 1) {
      if (!OverwriteInPlace(from, to)) return false;
      ::unlink(from.c_str());
      ForgetTemporary(from);
      return true;
    }
    // The new file takes the old one's owner (only root may give it; a file
    // system without owners keeps root's, which is no reason to fail) and
    // permissions, without set-user-ID and set-group-ID: a file that was
    // replaced is no program of anyone's.
    const int fd = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return FailErrno();
    if (::geteuid() == 0 && (st.st_uid != 0 || st.st_gid != ::getegid())) (void)::fchown(fd, st.st_uid, st.st_gid);
    const bool ok = ::fchmod(fd, st.st_mode & 0777) == 0 || FailErrno();
    ::close(fd);
    if (!ok) return false;
  }
  if (::rename(from.c_str(), to.c_str()) != 0) return FailErrno();
  ForgetTemporary(from);
  SyncFolder(FolderOf(to));
  return true;
}

}  // namespace

bool FileExists(const std::u16string& path) {
  struct stat st {};
  return ::stat(PathToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RemoveFile(const std::u16string& path) {
  const std::string name = PathToUtf8(path);
  // As Windows: a read-only file is not deleted (a temporary file of ours is).
  struct stat st {};
  if (::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && IsReadOnly(name, st) && !IsOurTemporary(name))
    return Fail(kReadOnlyFile);
  if (::unlink(name.c_str()) != 0) return FailErrno();
  ForgetTemporary(name);
  return true;
}

bool ReadFileBytes(const std::u16string& path, std::string& bytes) {
  const int fd = ::open(PathToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FailErrno();
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return Fail(error);
  }
  // A regular file is read up to the size it has now, even if it grows
  // meanwhile; anything else until it ends.
  const bool sized = S_ISREG(st.st_mode);
  const size_t limit = sized ? static_cast<size_t>(st.st_size) : SIZE_MAX;
  std::string data;
  const size_t want = sized ? limit : 65536;
  // Large pages behind a large file's bytes: 10^6 entities (48 MB) took
  // 12k page faults on 4 KiB pages.
  data.reserve(want);
  AdviseLargePages(data.data(), want);
  data.resize(want);
  size_t used = 0;
  while (used < limit) {
    if (used == data.size()) data.resize(data.size() * 2);
    const ssize_t r = ::read(fd, data.data() + used, data.size() - used);
    if (r < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return Fail(error);
    }
    if (r == 0) break;
    used += static_cast<size_t>(r);
  }
  ::close(fd);
  data.resize(used);
  bytes = std::move(data);
  return true;
}

bool WriteFileAtomicPieces(const std::u16string& path, const TBytePieces& next, const TSaveOptions& options) {
  if (path.empty() || path.back() == u'/') return Fail(path.empty() ? ENOENT : EISDIR);
  std::string target;
  if (!FollowLinks(PathToUtf8(path), target)) return false;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return Fail(S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile);
    // Refused before anything is written (ReplaceWithFile refuses it too).
    if (!options.replaceReadOnly && IsReadOnly(target, st)) return Fail(kReadOnlyFile);
  }
  const std::string folder = FolderOf(target);

  std::string temp;
  const int fd = CreateTemporary(folder, temp);
  if (fd < 0) return false;
  bool ok = true;
  try {
    std::string_view piece;
    bool failed = false;
    while (ok && next(piece, failed) && !failed) ok = WriteAll(fd, piece.data(), piece.size());
    ok = ok && !failed;
  } catch (...) {
    ok = false;
  }
  ok = ok && (::fsync(fd) == 0 || FailErrno());
  ok = (::close(fd) == 0 || FailErrno()) && ok;
  ok = ok && ReplaceFollowed(temp, target, options);
  if (!ok) {
    const int error = tLastError;
    ::unlink(temp.c_str());
    ForgetTemporary(temp);
    return Fail(error);
  }
  return true;
}

bool CreateTemporaryFile(const std::u16string& beside, std::u16string& name) {
  std::string folder;
  if (beside.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    folder = tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
  } else {
    folder = FolderOf(PathToUtf8(beside));
  }
  std::string path;
  const int fd = CreateTemporary(folder, path);
  if (fd < 0) return false;
  ::close(fd);
  name = PathFromBytes(path);
  return true;
}

bool ReplaceWithFile(const std::u16string& staged, const std::u16string& target, const TSaveOptions& options) {
  std::string to;
  if (!FollowLinks(PathToUtf8(target), to)) return false;
  return ReplaceFollowed(PathToUtf8(staged), to, options);
}

std::vector<std::u16string> StagingLeftovers(const std::u16string& folder) {
  std::vector<std::u16string> names;
  DIR* dir = ::opendir(folder.empty() ? "." : PathToUtf8(folder).c_str());
  if (dir == nullptr) {
    FailErrno();
    return names;
  }
  const int dfd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    std::u16string name = Utf8ToPath(entry->d_name);
    if (!portable::IsTemporaryName(name)) continue;
    struct stat st {};
    if (::fstatat(dfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
      continue;
    // A save that is writing it holds its lock (CreateTemporary).
    const int fd = ::openat(dfd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    const bool live = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    if (!live) names.push_back(std::move(name));
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Opens the file to lock: for reading and writing where this user may, so
// that the lock is a write lock (LockDescriptor), else for reading only. Not
// blocking on a FIFO, which is no file to lock.
int OpenToLock(const std::string& name, bool& writable) {
  int fd = ::open(name.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  writable = fd >= 0;
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY))
    fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  return fd;
}

// Locks the open file fd, waiting or not: 0 when held, EWOULDBLOCK when
// another holds it (and not waiting), else the error. A write lock of the
// open file description where fd is writable and the system has them (one
// that a reader's flock does not hold up); else flock.
int LockDescriptor(int fd, bool writable, bool wait) {
#ifdef F_OFD_SETLKW
  if (writable) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    for (;;) {
      if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &whole) == 0) return 0;
      if (errno == EINTR) continue;
      if (errno == EACCES || errno == EAGAIN) return EWOULDBLOCK;
      if (errno != EINVAL) return errno;
      break;  // no such locks on this system or file system
    }
  }
#else
  (void)writable;
#endif
  for (;;) {
    if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return 0;
    if (errno != EINTR) return errno == EAGAIN ? EWOULDBLOCK : errno;
  }
}

}  // namespace

TFileLock::TTry TFileLock::Take(const std::u16string& path, bool wait, const std::function<void()>& onLongWait) {
  Unlock();
  const std::string name = PathToUtf8(path);
  bool told = !onLongWait;  // nothing to tell: wait at once
  for (;;) {
    bool writable = false;
    const int fd = OpenToLock(name, writable);
    if (fd < 0) {
      FailErrno();
      return TTry::kFailed;
    }
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      const int error = S_ISREG(held.st_mode) ? errno : kNotRegularFile;
      ::close(fd);
      Fail(error);
      return TTry::kFailed;
    }
    int error = LockDescriptor(fd, writable, false);
    if (error == EWOULDBLOCK && wait) {
      // Asked again and again until the notice is due, then waited for.
      const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitNoticeMilliseconds);
      while (error == EWOULDBLOCK && !told) {
        if (std::chrono::steady_clock::now() >= due) {
          told = true;
          onLongWait();
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        error = LockDescriptor(fd, writable, false);
      }
      if (error == EWOULDBLOCK) error = LockDescriptor(fd, writable, true);
    }
    if (error != 0) {
      ::close(fd);
      if (error == EWOULDBLOCK) return TTry::kBusy;
      Fail(error);
      return TTry::kFailed;
    }
    // The holder before may have renamed a new file over the name: then that
    // one is the file to lock.
    if (::stat(name.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      held_ = fd;
      return TTry::kHeld;
    }
    ::close(fd);
  }
}

void TFileLock::Unlock() {
  if (held_ < 0) return;
  ::close(static_cast<int>(held_));  // releases the lock
  held_ = -1;
}

TPathKind PathKind(const std::u16string& path) {
  struct stat st {};
  if (::stat(PathToUtf8(path).c_str(), &st) != 0) {
    FailErrno();
    return TPathKind::kMissing;
  }
  if (S_ISREG(st.st_mode)) return TPathKind::kFile;
  if (S_ISDIR(st.st_mode)) return TPathKind::kFolder;
  if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return TPathKind::kDevice;
  return TPathKind::kOther;
}

std::u16string LinkTarget(const std::u16string& path) {
  std::string target;
  if (!FollowLinks(PathToUtf8(path), target)) return path;
  return PathFromBytes(target);
}

bool CopyFileIntoDevice(const std::u16string& from, const std::u16string& device) {
  const int in = ::open(PathToUtf8(from).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return FailErrno();
  // No O_CREAT and no O_TRUNC: a name that has become a file meanwhile is
  // left alone.
  const int out = ::open(PathToUtf8(device).c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    return Fail(error);
  }
  struct stat st {};
  bool ok = ::fstat(out, &st) == 0 || FailErrno();
  ok = ok && ((S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) || Fail(kNotRegularFile));
  ok = ok && CopyAll(in, out);
  ok = (::close(out) == 0 || FailErrno()) && ok;
  ::close(in);
  return ok;
}

void RemoveTemporaryFilesOnInterrupt() {
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  for (int sig : kInterrupts) sigaddset(&sa.sa_mask, sig);
  for (int sig : kInterrupts) ::sigaction(sig, &sa, nullptr);
  // Past a file-size limit (ulimit -f) the write then fails with EFBIG and
  // the save ends as on any write error, instead of the signal ending the
  // process. A handler of the caller's own stays.
  struct sigaction xfsz {};
  if (::sigaction(SIGXFSZ, nullptr, &xfsz) == 0 && xfsz.sa_handler == SIG_DFL) {
    xfsz.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &xfsz, nullptr);
  }
}

std::string LastErrorText() {
  if (tLastError == 0) return {};
  if (tLastError == kNotRegularFile) return "not a regular file";
  if (tLastError == kPlantedLink)
    return "refusing to follow a symbolic link that another user owns in a sticky world-writable folder";
  if (tLastError == kReadOnlyFile) return "the file is read-only";
  char buf[256] = {};
  // The GNU strerror_r returns its text, which may not be in buf.
  return ::strerror_r(tLastError, buf, sizeof buf);
}

void ClearLastError() { tLastError = 0; }

std::u16string PathFromBytes(std::string_view name) { return Utf8ToPath(name); }

std::string PathToBytes(const std::u16string& path) { return PathToUtf8(path); }

std::u16string ExecutablePath() {
  std::string buf(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buf.size()) {
      buf.resize(static_cast<size_t>(n));
      return Utf8ToPath(buf);
    }
    buf.resize(buf.size() * 2);
  }
}

bool EscapeKeyDown() { return portable::AskEscapeProbe().value_or(false); }

void AnsiToUtf16(std::string_view bytes, std::u16string& out) {
  const size_t n = bytes.size();
  out.resize(n);  // never more units than bytes
  char16_t* dst = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const TDecodeTable* table = nullptr;  // looked up at the first byte above ASCII
  for (size_t i = 0; i < n;) {
    const size_t ascii = asciiruns::WidenAscii(p + i, n - i, dst);
    i += ascii;
    dst += ascii;
    if (i == n) break;
    const unsigned char b = p[i];
    if (b < 0x80) {
      *dst++ = b;
      ++i;
      continue;
    }
    if (!table) table = &Cp932Singles();
    if (!table->lead[b]) {
      *dst++ = table->single[b];
      ++i;
    } else if (i + 1 < n && Cp932Pair(b, p[i + 1]) != 0xFFFD) {
      *dst++ = Cp932Pair(b, p[i + 1]);
      i += 2;
    } else {
      // A lead byte without its trail byte: one U+FFFD, and the next byte
      // starts afresh.
      *dst++ = u'\uFFFD';
      ++i;
    }
  }
  out.resize(static_cast<size_t>(dst - out.data()));
}

bool Utf16ToAnsi(std::u16string_view text, std::string& out) {
  if (!Cp932EncoderOk()) return false;
  const size_t n = text.size();
  const size_t base = out.size();
  out.resize(base + 2 * n);  // at most two bytes per unit
  char* dst = out.data() + base;
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    if (c < 0x80) {
      *dst++ = static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      // Nothing outside the BMP is in the code page: one "?" for a pair.
      if (c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
      *dst++ = '?';
      continue;
    }
    const uint16_t code = Cp932Code(c);
    if (code == 0) {
      *dst++ = '?';
    } else if (code < 0x100) {
      *dst++ = static_cast<char>(code);
    } else {
      *dst++ = static_cast<char>(code >> 8);
      *dst++ = static_cast<char>(code & 0xFF);
    }
  }
  out.resize(static_cast<size_t>(dst - out.data()));
  return true;
}

}  // namespace platform
