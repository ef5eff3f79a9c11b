// Small helpers shared by the tests: temporary folders, fixtures, file bytes,
// texts for expectations and messages.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/platform/Platform.h"

namespace testutil {

// A fresh folder that is removed with everything in it when the test ends.
// Throws when none can be made: a test must not go on with an empty path
// (it would write into the working folder).
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::error_code ec;
    for (int i = 0; i < 100; ++i) {
      std::filesystem::path p = base / ("tsurane-test-" + std::to_string(rd()));
      if (std::filesystem::create_directory(p, ec)) {
        path_ = p;
        return;
      }
    }
    throw std::runtime_error("no temporary folder could be made in " + base.string() + ": " + ec.message());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of a file in the folder, as the library takes it.
  std::u16string File(const std::string& name) const { return (path_ / name).u16string(); }
  std::filesystem::path FilePath(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The names of the entries of a folder (what a save may have left there).
inline std::set<std::string> Names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// The folder of the bundled fixtures (tests/data).
inline std::filesystem::path DataDir() { return std::filesystem::path(JW_TEST_DATA_DIR); }

// The bytes of a bundled fixture, by its name in tests/data.
inline std::string FixtureBytes(const std::string& name) { return ReadBytes(DataDir() / name); }

// The UTF-8 signature.
inline const std::string kBom = "\xEF\xBB\xBF";

// Code page 932 is the ANSI code page natively and under a Japanese Wine
// prefix (CTest runs the Windows tests with LANG=ja_JP.UTF-8); elsewhere the
// ANSI expectations do not apply.
inline bool AnsiIsCp932() {
  std::string b;
  return platform::Utf16ToAnsi(u"亜", b) && b == "\x88\x9F";
}

// UTF-8 of a UTF-16 text, written here rather than taken from the library so
// that expectations do not depend on the code under test. A surrogate pair is
// one code point; a lone surrogate keeps its own three-byte form, so that no
// two texts give the same bytes.
inline std::string Utf8(std::u16string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00u);
      ++i;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A text for a failure message or SCOPED_TRACE: UTF-8, but every control
// character and every surrogate code unit as \uXXXX, since the cases that
// contain them are about them and a log shows them as nothing useful.
inline std::string Show(std::u16string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char16_t c : s) {
    if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF)) {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    } else {
      out += Utf8(std::u16string_view(&c, 1));
    }
  }
  return out;
}

// The output buffer as one text, lines joined by "\n" (for readable expectations).
inline std::u16string Joined(const TJGdata& g) {
  std::u16string s;
  for (int32_t i = 0; i < g.t_MemN; ++i) {
    s += g.t_Mem[static_cast<size_t>(i)];
    s += u'\n';
  }
  return s;
}

// The same in UTF-8.
inline std::string JoinedUtf8(const TJGdata& g) { return Utf8(Joined(g)); }

// What a store left out, every reason with its count, as one text (for
// expectations that show all of them at once).
inline std::string OmittedCounts(const TJwwOmitted& n) {
  return "nonFinite " + std::to_string(n.nonFinite) + ", degenerate " + std::to_string(n.degenerate) + ", blankTexts " +
         std::to_string(n.blankTexts) + ", invalidCodes " + std::to_string(n.invalidCodes) + ", blockInsertions " +
         std::to_string(n.blockInsertions) + ", nonFiniteAttributes " + std::to_string(n.nonFiniteAttributes);
}

}  // namespace testutil
