/// @file
/// @brief TextFile: whole text files in and out, with the encodings the host uses.
///
/// Loading decides the encoding by the file's signature: EF BB BF is UTF-8,
/// FF FE UTF-16 little-endian, FE FF UTF-16 big-endian, tested in that order;
/// a file without one is in the ANSI code page (Platform.h). Bytes that are
/// invalid in the chosen encoding decode to U+FFFD and set hadInvalid, so no
/// input is lost silently and none stops the load:
/// - UTF-8: each maximal ill-formed part (a stray continuation byte, a cut-off
///   sequence, an overlong form, an encoded surrogate, a value beyond
///   U+10FFFF) is one U+FFFD;
/// - UTF-16: an odd final byte is one U+FFFD; lone surrogates are code units
///   like any other and stay as they are;
/// - ANSI: each byte that starts no valid character is one U+FFFD.
///
/// This layer knows nothing about the records in the text. Nothing here
/// throws but std::bad_alloc where a text or buffer grows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

/// @brief Text files in the host's encodings: decoding, line cutting, encoding, saving.
namespace textfile {

/// @brief The encoding a loaded text was found in, by its signature.
enum class TEncoding {
  Ansi,     ///< no signature: the ANSI code page
  Utf8Bom,  ///< EF BB BF: UTF-8
  Utf16LE,  ///< FF FE: UTF-16 little-endian
  Utf16BE,  ///< FE FF: UTF-16 big-endian
};

/// @brief A whole decoded text file.
struct TLoadedText {
  std::u16string text;                   ///< the decoded text, without signature
  TEncoding encoding = TEncoding::Ansi;  ///< which signature was found
  bool hadInvalid = false;               ///< some bytes decoded to U+FFFD
};

/// @brief Decodes a whole file's bytes by their signature.
/// @param bytes a whole file's bytes, signature included.
/// @param out receives the text, the encoding and hadInvalid; every field is replaced.
void Decode(std::string_view bytes, TLoadedText& out);

/// @brief The first CR, LF or NUL in [p, end), or end; a vector register at a time.
/// Never allocates.
const char16_t* FindLineBreakOrNul(const char16_t* p, const char16_t* end) noexcept;

/// @brief Calls onLine(std::u16string_view) for every line of text.
///
/// Lines end at CR, LF or CR LF; a final line break starts no further line; a
/// NUL code unit ends the text. Does not allocate.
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

/// @brief What a piecewise load found beside the text.
struct TLoadFacts {
  bool endedAtNul = false;  ///< a NUL ended the text before the end of the bytes
  bool hadInvalid = false;  ///< bytes before that NUL did not decode (U+FFFD)
};

/// @brief Decodes bytes in pieces that end at a line break.
///
/// Each piece is passed to onPiece(context, text) and then reused: the whole
/// decoded text never exists at once. Together the pieces are the text Decode
/// gives, with its first NUL and everything behind it left out. Lines end at
/// CR, LF or CR LF, and no piece ends between the two of a pair, so no line
/// is split.
/// @param bytes a whole file's bytes, signature included.
/// @param encoding receives the signature's encoding.
/// @param onPiece called for each piece, in order.
/// @param context handed to onPiece.
/// @param facts when given, receives what the decoding found.
void DecodePieces(std::string_view bytes, TEncoding& encoding, void (*onPiece)(void*, std::u16string_view),
                  void* context, TLoadFacts* facts = nullptr);

/// @brief Calls onLine(std::u16string_view) for every line of bytes, as
/// ForEachLine does on the text Decode gives, decoding piece by piece.
template <class F>
void DecodeEachLine(std::string_view bytes, TEncoding& encoding, F&& onLine, TLoadFacts* facts = nullptr) {
  auto onPiece = [](void* context, std::u16string_view text) {
    ForEachLine(text, *static_cast<std::remove_reference_t<F>*>(context));
  };
  DecodePieces(bytes, encoding, onPiece, &onLine, facts);
}

/// @brief Loads a file and cuts it into lines.
/// @param path the file.
/// @param lines replaced by the file's lines; as they were when it cannot be read.
/// @return false if the file cannot be read.
bool LoadLines(const std::u16string& path, std::vector<std::u16string>& lines);

/// @brief Encodes count lines, each followed by CR LF, and appends them to out.
///
/// UTF-8 with EF BB BF when utf8 (a lone surrogate becomes U+FFFD), else the
/// ANSI code page (a character it lacks becomes "?"). One pass, with room
/// reserved up front.
/// @return false if the encoding failed (no converter for the code page).
bool EncodeLines(const std::u16string* lines, size_t count, bool utf8, std::string& out);

/// @brief The UTF-8 signature: what a UTF-8 file begins with, and what the encoders put first.
inline constexpr std::string_view kUtf8Signature = "\xEF\xBB\xBF";
/// @brief Appends one line's text, without its line end, in UTF-8 (a piece of EncodeLines).
/// @return how many lone surrogates were written as U+FFFD.
size_t AppendUtf8(std::u16string_view line, std::string& out);
/// @brief Appends one line's text, without its line end, in the ANSI code page.
/// @param line the text.
/// @param out the bytes are appended here.
/// @param replaced when given, raised by the characters the code page lacks (each written as "?").
/// @return false if no converter is available.
bool AppendAnsi(std::u16string_view line, std::string& out, size_t* replaced = nullptr);

/// @brief Encodes lines as EncodeLines does and writes them atomically (platform::WriteFileAtomic).
/// @return false on any failure; the file is then as it was.
bool SaveLines(const std::u16string& path, const std::u16string* lines, size_t count, bool utf8);

}  // namespace textfile
