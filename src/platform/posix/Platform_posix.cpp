// POSIX platform layer: POSIX file calls, iconv for the ANSI code page.
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <mutex>
#include <utility>

#include "../AsciiRuns.h"
#include "tsurane/platform/Platform.h"
#include "platform/Tuning.h"

namespace platform {
namespace {

// Paths are UTF-8 on POSIX. A lone surrogate cannot be named there; it
// becomes U+FFFD, which then simply names no existing file.
std::string PathToUtf8(const std::u16string& path) {
  std::string out;
  out.reserve(path.size());
  const size_t n = path.size();
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = path[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (path[i + 1] - 0xDC00u);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// File names from the system (the executable's path) are UTF-8 by
// convention; a byte that is not becomes U+FFFD.
std::u16string Utf8ToPath(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    int len = 0;
    uint32_t c = 0, minC = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF)
      len = 2, c = b0 & 0x1Fu, minC = 0x80;
    else if (b0 >= 0xE0 && b0 <= 0xEF)
      len = 3, c = b0 & 0x0Fu, minC = 0x800;
    else if (b0 >= 0xF0 && b0 <= 0xF4)
      len = 4, c = b0 & 0x07u, minC = 0x10000;
    bool ok = len > 0 && i + static_cast<size_t>(len) <= n;
    for (int k = 1; ok && k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((b & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (b & 0x3Fu);
    }
    if (ok && (c < minC || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += static_cast<size_t>(len);
  }
  return out;
}

// The folder part of a path, for the temporary file and the folder sync.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const size_t chunk = n < (size_t{1} << 30) ? n : (size_t{1} << 30);
    const ssize_t w = ::write(fd, p, chunk);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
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

std::mutex gProbeMutex;
std::function<bool()> gProbe;
std::atomic<bool> gProbeSet{false};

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

}  // namespace

bool FileExists(const std::u16string& path) {
  struct stat st {};
  return ::stat(PathToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RemoveFile(const std::u16string& path) { return ::unlink(PathToUtf8(path).c_str()) == 0; }

bool ReadFileBytes(const std::u16string& path, std::string& bytes) {
  const int fd = ::open(PathToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string data;
  // The size is a hint only: the file may change while it is read.
  size_t want = st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 65536;
  // Large pages behind a large file's bytes: 10^6 entities (48 MB) took
  // 12k page faults on 4 KiB pages.
  data.reserve(want);
  AdviseLargePages(data.data(), want);
  data.resize(want);
  size_t used = 0;
  for (;;) {
    if (used == data.size()) data.resize(data.size() * 2);
    const ssize_t r = ::read(fd, data.data() + used, data.size() - used);
    if (r < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (r == 0) break;
    used += static_cast<size_t>(r);
  }
  ::close(fd);
  data.resize(used);
  bytes = std::move(data);
  return true;
}

bool WriteFileAtomic(const std::u16string& path, std::string_view bytes) {
  bool given = false;
  return WriteFileAtomicPieces(path, [&](std::string_view& piece, bool&) {
    if (given) return false;
    piece = bytes;
    given = true;
    return true;
  });
}

bool WriteFileAtomicPieces(const std::u16string& path, const TBytePieces& next) {
  const std::string target = PathToUtf8(path);
  if (target.empty() || target.back() == '/') return false;
  const std::string folder = FolderOf(target);

  // A name no other writer uses: the process, a counter, and O_EXCL against
  // anything left over from before.
  static std::atomic<unsigned> counter{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  // A file that is replaced keeps its permissions; a new one gets the usual
  // ones (0666 less the umask), as any program's output would.
  struct stat st {};
  bool ok = true;
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ok = ::fchmod(fd, st.st_mode & 07777) == 0;
  try {
    std::string_view piece;
    bool failed = false;
    while (ok && next(piece, failed) && !failed) ok = WriteAll(fd, piece.data(), piece.size());
    ok = ok && !failed;
  } catch (...) {
    ok = false;
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable. The new content is already in place, so
  // a folder that cannot be synced (some file systems refuse) is no failure.
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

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

bool EscapeKeyDown() {
  if (!gProbeSet.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> lock(gProbeMutex);
  return gProbe ? gProbe() : false;
}

void SetEscapeKeyProbe(std::function<bool()> probe) {
  std::lock_guard<std::mutex> lock(gProbeMutex);
  gProbe = std::move(probe);
  gProbeSet.store(static_cast<bool>(gProbe), std::memory_order_release);
}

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
