// TextFile: whole text files in and out, with the encodings the host uses.
//
// Loading decides the encoding by the file's signature: EF BB BF is UTF-8,
// FF FE UTF-16 little-endian, FE FF UTF-16 big-endian, tested in that order;
// a file without one is in the ANSI code page (Platform.h). Bytes that are
// invalid in the chosen encoding decode to U+FFFD and set hadInvalid, so no
// input is lost silently and none stops the load:
//   UTF-8: each maximal ill-formed part (a stray continuation byte, a cut-off
//     sequence, an overlong form, an encoded surrogate, a value beyond
//     U+10FFFF) is one U+FFFD;
//   UTF-16: an odd final byte is one U+FFFD; lone surrogates are code units
//     like any other and stay as they are;
//   ANSI: each byte that starts no valid character is one U+FFFD.
// This layer knows nothing about the records in the text.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace textfile {

enum class TEncoding { Ansi, Utf8Bom, Utf16LE, Utf16BE };

struct TLoadedText {
  std::u16string text;                   // the decoded text, without signature
  TEncoding encoding = TEncoding::Ansi;  // which signature was found
  bool hadInvalid = false;               // some bytes decoded to U+FFFD
};

// Decodes bytes as the loader does; replaces every field of out.
void Decode(std::string_view bytes, TLoadedText& out);

// Loads and decodes a whole file; false if it cannot be read.
bool Load(const std::u16string& path, TLoadedText& out);

// The first CR, LF or NUL in [p, end), or end; a vector register at a time.
const char16_t* FindLineBreakOrNul(const char16_t* p, const char16_t* end) noexcept;

// Calls onLine(std::u16string_view) for every line of text: lines end at CR,
// LF or CR LF; a final line break starts no further line; a NUL code unit
// ends the text. Does not allocate.
template <class F>
void ForEachLine(std::u16string_view text, F&& onLine) {
  const char16_t* const end = text.data() + text.size();
  const char16_t* start = text.data();
  for (;;) {
    const char16_t* p = FindLineBreakOrNul(start, end);
    if (p == end || *p == u'\0') {
      if (p != start) onLine(std::u16string_view(start, static_cast<size_t>(p - start)));
      return;
    }
    onLine(std::u16string_view(start, static_cast<size_t>(p - start)));
    if (*p == u'\r' && p + 1 != end && p[1] == u'\n') ++p;
    start = p + 1;
  }
}

// What a piecewise load found beside the text: a NUL that ended the text
// before the end of the file, and bytes (before it) that did not decode.
struct TLoadFacts {
  bool endedAtNul = false;
  bool hadInvalid = false;
};

// Decodes the file's bytes in pieces that end at a line break, each passed
// to onPiece(void* context, std::u16string_view text) and then reused: the
// whole decoded text never exists at once. Together the pieces are the text
// Load gives, with its first NUL and everything behind it left out. Lines end
// at CR, LF or CR LF, and no piece ends between the two of a pair, so no line
// is split. encoding gets the signature's encoding; facts, when given, what
// the load found. False if the file cannot be read (onPiece is then not
// called).
bool LoadPieces(const std::u16string& path, TEncoding& encoding, void (*onPiece)(void*, std::u16string_view),
                void* context, TLoadFacts* facts = nullptr);

// Calls onLine(std::u16string_view) for every line of the file, as
// ForEachLine does on the text Load gives, decoding piece by piece.
template <class F>
bool LoadEachLine(const std::u16string& path, TEncoding& encoding, F&& onLine, TLoadFacts* facts = nullptr) {
  auto onPiece = [](void* context, std::u16string_view text) {
    ForEachLine(text, *static_cast<std::remove_reference_t<F>*>(context));
  };
  return LoadPieces(path, encoding, onPiece, &onLine, facts);
}

// Loads a file and cuts it into lines, replacing lines; false (lines as they
// were) if it cannot be read.
bool LoadLines(const std::u16string& path, std::vector<std::u16string>& lines);

// Encodes count lines, each followed by CR LF: UTF-8 with EF BB BF when utf8
// (a lone surrogate becomes U+FFFD), else the ANSI code page (a character it
// lacks becomes "?"). Appends to out, in one pass with room reserved up front.
// False if the encoding failed.
bool EncodeLines(const std::u16string* lines, size_t count, bool utf8, std::string& out);

// The pieces of EncodeLines, for a caller that holds its lines otherwise:
// the signature, and one line's text without its line end, in UTF-8 or in
// the ANSI code page (false if no converter is available).
inline constexpr std::string_view kUtf8Signature = "\xEF\xBB\xBF";
void AppendUtf8(std::u16string_view line, std::string& out);
bool AppendAnsi(std::u16string_view line, std::string& out);

// Writes bytes atomically (Platform.h WriteFileAtomic), or bytes made
// piece by piece while they are written (WriteFileAtomicPieces).
bool SaveBytes(const std::u16string& path, std::string_view bytes);
bool SaveBytePieces(const std::u16string& path, const std::function<bool(std::string_view& piece, bool& failed)>& next);

// Encodes and writes lines atomically (Platform.h WriteFileAtomic).
bool SaveLines(const std::u16string& path, const std::u16string* lines, size_t count, bool utf8);

}  // namespace textfile
