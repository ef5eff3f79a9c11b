// Text files in and out.
#include "tsurane/platform/TextFile.h"

#include "AsciiRuns.h"
#include "tsurane/platform/Platform.h"

namespace textfile {
namespace {

// UTF-8 after its signature. Every maximal part of a sequence that cannot
// begin a valid character (a stray continuation byte, a cut-off sequence,
// an overlong form, an encoded surrogate, a value past U+10FFFF) becomes one
// U+FFFD, the common practice of decoders.
bool DecodeUtf8(std::string_view s, std::u16string& out) {
  out.clear();
  out.resize(s.size());  // never more units than bytes
  char16_t* dst = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const unsigned char* const end = p + s.size();
  bool invalid = false;
  while (p < end) {
    const size_t ascii = asciiruns::WidenAscii(p, static_cast<size_t>(end - p), dst);
    p += ascii;
    dst += ascii;
    if (p == end) break;
    const unsigned char b0 = *p;
    if (b0 < 0x80) {
      *dst++ = b0;
      ++p;
      continue;
    }
    // Valid range of the second byte for each lead byte; the rest are 80-BF.
    unsigned char lo = 0x80, hi = 0xBF;
    int len;
    uint32_t c;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2, c = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3, c = b0 & 0x0Fu;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4, c = b0 & 0x07u;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    } else {
      *dst++ = u'\uFFFD';
      invalid = true;
      ++p;
      continue;
    }
    int k = 1;
    for (; k < len; ++k) {
      if (p + k >= end) break;
      const unsigned char b = p[k];
      if (k == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) break;
      c = (c << 6) | (b & 0x3Fu);
    }
    if (k < len) {
      *dst++ = u'\uFFFD';
      invalid = true;
      p += k;
      continue;
    }
    if (c >= 0x10000) {
      *dst++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      *dst++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      *dst++ = static_cast<char16_t>(c);
    }
    p += len;
  }
  out.resize(static_cast<size_t>(dst - out.data()));
  return invalid;
}

// UTF-16 after its signature. Lone surrogates are code units like any other
// and stay as they are; only an odd final byte cannot be a unit.
bool DecodeUtf16(std::string_view s, bool bigEndian, std::u16string& out) {
  const size_t units = s.size() / 2;
  out.resize(units);
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  for (size_t i = 0; i < units; ++i) {
    const unsigned a = p[2 * i], b = p[2 * i + 1];
    out[i] = static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  }
  if (s.size() % 2 == 0) return false;
  out.push_back(u'\uFFFD');
  return true;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

const char16_t* FindLineBreakOrNul(const char16_t* p, const char16_t* end) noexcept {
  return asciiruns::FindBreakOrNul(p, end);
}

// Appends line in UTF-8. Writes through a pointer into room made up front:
// at most three bytes per unit, trimmed afterwards. The string's capacity
// grows geometrically, so the resize costs nothing but the line itself.
void AppendUtf8(std::u16string_view line, std::string& out) {
  const size_t base = out.size();
  const size_t n = line.size();
  out.resize(base + 3 * n);
  auto* dst = reinterpret_cast<unsigned char*>(out.data() + base);
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = line[i];
    if (c < 0x80) {
      *dst++ = static_cast<unsigned char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i + 1 < n && line[i + 1] >= 0xDC00 && line[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (line[i + 1] - 0xDC00u);
        ++i;  // two units, four bytes: within the room of six
      } else {
        c = 0xFFFD;  // a lone surrogate has no UTF-8 form
      }
    }
    if (c < 0x800) {
      *dst++ = static_cast<unsigned char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      *dst++ = static_cast<unsigned char>(0xE0 | (c >> 12));
      *dst++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    } else {
      *dst++ = static_cast<unsigned char>(0xF0 | (c >> 18));
      *dst++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
      *dst++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    }
    *dst++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  }
  out.resize(static_cast<size_t>(reinterpret_cast<char*>(dst) - out.data()));
}

namespace {

bool IsAscii(std::u16string_view line) {
  char16_t any = 0;
  for (char16_t c : line) any |= c;
  return any < 0x80;
}

}  // namespace

void Decode(std::string_view bytes, TLoadedText& out) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == kUtf8Bom) {
    out.encoding = TEncoding::Utf8Bom;
    out.hadInvalid = DecodeUtf8(bytes.substr(3), out.text);
  } else if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    out.encoding = TEncoding::Utf16LE;
    out.hadInvalid = DecodeUtf16(bytes.substr(2), false, out.text);
  } else if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
    out.encoding = TEncoding::Utf16BE;
    out.hadInvalid = DecodeUtf16(bytes.substr(2), true, out.text);
  } else {
    out.encoding = TEncoding::Ansi;
    platform::AnsiToUtf16(bytes, out.text);
    // The code page has no U+FFFD of its own, so every one came from a byte
    // that did not decode.
    out.hadInvalid = out.text.find(u'\uFFFD') != std::u16string::npos;
  }
}

bool Load(const std::u16string& path, TLoadedText& out) {
  std::string bytes;
  if (!platform::ReadFileBytes(path, bytes)) return false;
  Decode(bytes, out);
  return true;
}

bool LoadPieces(const std::u16string& path, TEncoding& encoding, void (*onPiece)(void*, std::u16string_view),
                void* context, TLoadFacts* facts) {
  std::string bytes;
  if (!platform::ReadFileBytes(path, bytes)) {
    if (facts != nullptr) *facts = TLoadFacts{};
    return false;
  }
  DecodePieces(bytes, encoding, onPiece, context, facts);
  return true;
}

void DecodePieces(std::string_view all, TEncoding& encoding, void (*onPiece)(void*, std::u16string_view), void* context,
                  TLoadFacts* facts) {
  TLoadFacts found;
  if (facts == nullptr) facts = &found;
  *facts = TLoadFacts{};
  size_t pos = 0;
  if (all.substr(0, 3) == kUtf8Bom) {
    encoding = TEncoding::Utf8Bom;
    pos = 3;
  } else if (all.size() >= 2 && ((all[0] == '\xFF' && all[1] == '\xFE') || (all[0] == '\xFE' && all[1] == '\xFF'))) {
    // Rare: decoded whole, as Load does.
    TLoadedText t;
    Decode(all, t);
    encoding = t.encoding;
    const size_t nul = t.text.find(u'\0');
    // UTF-16's only invalid part is an odd final byte, behind any NUL.
    facts->endedAtNul = nul != std::u16string::npos;
    facts->hadInvalid = t.hadInvalid && !facts->endedAtNul;
    onPiece(context, std::u16string_view(t.text).substr(0, nul));
    return;
  } else {
    encoding = TEncoding::Ansi;
  }
  // In UTF-8 and in the code page a NUL, CR or LF byte is that character
  // and never part of another, so cutting the bytes there cuts the text at
  // the same place.
  size_t end = all.find('\0', pos);
  facts->endedAtNul = end != std::string_view::npos;
  if (!facts->endedAtNul) end = all.size();
  constexpr size_t kPiece = size_t{1} << 16;
  std::u16string text;
  while (pos < end) {
    size_t cut = end;
    if (end - pos > kPiece) {
      const size_t brk = all.find_first_of("\r\n", pos + kPiece);
      if (brk < end) {
        cut = brk + 1;
        if (all[brk] == '\r' && cut < end && all[cut] == '\n') ++cut;
      }
    }
    const std::string_view piece = all.substr(pos, cut - pos);
    if (encoding == TEncoding::Utf8Bom) {
      facts->hadInvalid |= DecodeUtf8(piece, text);
    } else {
      platform::AnsiToUtf16(piece, text);
      // No byte of the code page means U+FFFD: each one stands for a byte
      // that did not decode.
      facts->hadInvalid = facts->hadInvalid || text.find(u'\uFFFD') != std::u16string::npos;
    }
    onPiece(context, text);
    pos = cut;
  }
}

bool LoadLines(const std::u16string& path, std::vector<std::u16string>& lines) {
  TLoadedText loaded;
  if (!Load(path, loaded)) return false;
  lines.clear();
  ForEachLine(loaded.text, [&lines](std::u16string_view line) { lines.emplace_back(line); });
  return true;
}

bool EncodeLines(const std::u16string* lines, size_t count, bool utf8, std::string& out) {
  // Most lines are numbers and keywords: one byte per unit. The string grows
  // geometrically past this for texts that need more.
  size_t units = 0;
  for (size_t i = 0; i < count; ++i) units += lines[i].size();
  out.reserve(out.size() + (utf8 ? kUtf8Bom.size() : 0) + units + 2 * count);
  if (utf8) {
    out.append(kUtf8Bom);
    for (size_t i = 0; i < count; ++i) {
      AppendUtf8(lines[i], out);
      out.append("\r\n", 2);
    }
    return true;
  }
  for (size_t i = 0; i < count; ++i) {
    const std::u16string& line = lines[i];
    if (IsAscii(line)) {
      // ASCII is the same in every ANSI code page the host runs on.
      const size_t base = out.size();
      out.resize(base + line.size());
      char* dst = out.data() + base;
      for (char16_t c : line) *dst++ = static_cast<char>(c);
    } else if (!platform::Utf16ToAnsi(line, out)) {
      return false;
    }
    out.append("\r\n", 2);
  }
  return true;
}

bool AppendAnsi(std::u16string_view line, std::string& out) {
  if (IsAscii(line)) {
    // ASCII is the same in every ANSI code page the host runs on.
    const size_t base = out.size();
    out.resize(base + line.size());
    char* dst = out.data() + base;
    for (char16_t c : line) *dst++ = static_cast<char>(c);
    return true;
  }
  return platform::Utf16ToAnsi(line, out);
}

bool SaveBytes(const std::u16string& path, std::string_view bytes) { return platform::WriteFileAtomic(path, bytes); }

bool SaveBytePieces(const std::u16string& path,
                    const std::function<bool(std::string_view& piece, bool& failed)>& next) {
  return platform::WriteFileAtomicPieces(path, next);
}

bool SaveLines(const std::u16string& path, const std::u16string* lines, size_t count, bool utf8) {
  std::string bytes;
  if (!EncodeLines(lines, count, utf8, bytes)) return false;
  return platform::WriteFileAtomic(path, bytes);
}

}  // namespace textfile
