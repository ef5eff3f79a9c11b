// The library's one UTF-8 codec, for text files and for POSIX paths. They
// differ only in what becomes of what has no form on the other side, so that
// is a parameter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// What becomes of what has no form on the other side.
enum class TInvalid {
  // Text: each maximal ill-formed part of the bytes (a stray continuation
  // byte, a cut-off sequence, an overlong form, an encoded surrogate, a value
  // past U+10FFFF) decodes to one U+FFFD, the common practice of decoders;
  // a lone surrogate encodes as U+FFFD.
  kReplace,
  // Paths: each byte of such a part decodes to the lone surrogate
  // U+DC00 + byte, and such a surrogate (U+DC80-U+DCFF) encodes as that byte
  // again, so a name that is not UTF-8 comes back whole; any other lone
  // surrogate encodes as U+FFFD.
  kCarryBytes,
};

// out := the UTF-16 text of bytes (no signature handling). Returns true when
// some bytes were ill-formed. Throws only std::bad_alloc.
bool Decode(std::string_view bytes, std::u16string& out, TInvalid invalid);

// Appends text in UTF-8. Returns how many lone surrogates were written as
// U+FFFD. Throws only std::bad_alloc.
size_t Append(std::u16string_view text, std::string& out, TInvalid invalid);

}  // namespace utf8
