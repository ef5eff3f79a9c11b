// Win32 platform layer: the Windows API, wide (UTF-16) calls throughout.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <atomic>
#include <climits>
#include <mutex>
#include <utility>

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

std::mutex gProbeMutex;
std::function<bool()> gProbe;
std::atomic<bool> gProbeSet{false};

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

}  // namespace

bool FileExists(const std::u16string& path) {
  const DWORD attr = GetFileAttributesW(W(path));
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool RemoveFile(const std::u16string& path) { return DeleteFileW(W(path)) != 0; }

bool ReadFileBytes(const std::u16string& path, std::string& bytes) {
  THandle h(CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!h.ok()) return false;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h.get(), &size) || size.QuadPart < 0) return false;
  std::string data;
  // The size is a hint only: the file may change while it is read.
  data.resize(size.QuadPart > 0 ? static_cast<size_t>(size.QuadPart) + 1 : 65536);
  size_t used = 0;
  for (;;) {
    if (used == data.size()) data.resize(data.size() * 2);
    const size_t left = data.size() - used;
    const DWORD chunk = left < (DWORD{1} << 30) ? static_cast<DWORD>(left) : (DWORD{1} << 30);
    DWORD got = 0;
    if (!ReadFile(h.get(), data.data() + used, chunk, &got, nullptr)) return false;
    if (got == 0) break;
    used += got;
  }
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
  if (path.empty() || path.back() == u'\\' || path.back() == u'/') return false;
  // The temporary file sits beside the target, so the rename stays on one
  // volume and is a plain replace.
  static std::atomic<unsigned> counter{0};
  std::u16string temp;
  HANDLE raw = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && raw == INVALID_HANDLE_VALUE; ++attempt) {
    temp = path + u".tmp";
    for (char c : std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter.fetch_add(1))) {
      temp.push_back(static_cast<char16_t>(c));
    }
    raw = CreateFileW(W(temp), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raw == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  THandle h(raw);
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
        ok = WriteFile(h.get(), p, chunk, &written, nullptr) && written > 0;
        p += written;
        left -= written;
      }
    }
    ok = ok && !failed;
  } catch (...) {
    ok = false;
  }
  ok = ok && FlushFileBuffers(h.get());
  ok = h.Close() && ok;
  ok = ok && MoveFileExW(W(temp), W(path), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) {
    DeleteFileW(W(temp));
    return false;
  }
  return true;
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
  if (gProbeSet.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(gProbeMutex);
    if (gProbe) return gProbe();
  }
  return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

void SetEscapeKeyProbe(std::function<bool()> probe) {
  std::lock_guard<std::mutex> lock(gProbeMutex);
  gProbe = std::move(probe);
  gProbeSet.store(static_cast<bool>(gProbe), std::memory_order_release);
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
