// Text files in and out.
#include "tsurane/text/TextFile.h"

#include <algorithm>

#include "text/AsciiRuns.h"
#include "text/Utf8.h"
#include "tsurane/platform/Platform.h"

namespace textfile {
namespace {

// UTF-8 after its signature (see TextFile.h for what is invalid).
bool DecodeUtf8(std::string_view s, std::u16string& out) { return utf8::Decode(s, out, utf8::TInvalid::kReplace); }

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

}  // namespace

const char16_t* FindLineBreakOrNul(const char16_t* p, const char16_t* end) noexcept {
  return asciiruns::FindBreakOrNul(p, end);
}

size_t AppendUtf8(std::u16string_view line, std::string& out) {
  return utf8::Append(line, out, utf8::TInvalid::kReplace);
}

namespace {

bool IsAscii(std::u16string_view line) {
  char16_t any = 0;
  for (char16_t c : line) any |= c;
  return any < 0x80;
}

}  // namespace

void Decode(std::string_view bytes, TLoadedText& out) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == kUtf8Signature) {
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

void DecodePieces(std::string_view all, TEncoding& encoding, void (*onPiece)(void*, std::u16string_view), void* context,
                  TLoadFacts* facts) {
  TLoadFacts found;
  if (facts == nullptr) facts = &found;
  *facts = TLoadFacts{};
  size_t pos = 0;
  if (all.substr(0, 3) == kUtf8Signature) {
    encoding = TEncoding::Utf8Bom;
    pos = 3;
  } else if (all.size() >= 2 && ((all[0] == '\xFF' && all[1] == '\xFE') || (all[0] == '\xFE' && all[1] == '\xFF'))) {
    // Rare: decoded whole, as Decode does.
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
  std::string bytes;
  if (!platform::ReadFileBytes(path, bytes)) return false;
  TLoadedText loaded;
  Decode(bytes, loaded);
  lines.clear();
  ForEachLine(loaded.text, [&lines](std::u16string_view line) { lines.emplace_back(line); });
  return true;
}

bool EncodeLines(const std::u16string* lines, size_t count, bool utf8, std::string& out) {
  // Most lines are numbers and keywords: one byte per unit. The string grows
  // geometrically past this for texts that need more.
  size_t units = 0;
  for (size_t i = 0; i < count; ++i) units += lines[i].size();
  out.reserve(out.size() + (utf8 ? kUtf8Signature.size() : 0) + units + 2 * count);
  if (utf8) {
    out.append(kUtf8Signature);
    for (size_t i = 0; i < count; ++i) {
      AppendUtf8(lines[i], out);
      out.append("\r\n", 2);
    }
    return true;
  }
  for (size_t i = 0; i < count; ++i) {
    if (!AppendAnsi(lines[i], out)) return false;
    out.append("\r\n", 2);
  }
  return true;
}

bool AppendAnsi(std::u16string_view line, std::string& out, size_t* replaced) {
  if (IsAscii(line)) {
    // ASCII is the same in every ANSI code page the host runs on.
    const size_t base = out.size();
    out.resize(base + line.size());
    char* dst = out.data() + base;
    for (char16_t c : line) *dst++ = static_cast<char>(c);
    return true;
  }
  const size_t base = out.size();
  if (!platform::Utf16ToAnsi(line, out)) return false;
  if (replaced != nullptr) {
    // Every character the code page lacks is one "?", and no byte of a
    // double-byte character is a "?": the "?" that the text did not have.
    const std::string_view added = std::string_view(out).substr(base);
    const auto marks = std::count(added.begin(), added.end(), '?');
    const auto had = std::count(line.begin(), line.end(), u'?');
    *replaced += static_cast<size_t>(marks - had);
  }
  return true;
}

bool SaveLines(const std::u16string& path, const std::u16string* lines, size_t count, bool utf8) {
  std::string bytes;
  if (!EncodeLines(lines, count, utf8, bytes)) return false;
  return platform::WriteFileAtomic(path, bytes);
}

}  // namespace textfile
