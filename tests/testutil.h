// Small helpers shared by the tests: temporary folders, file bytes, texts.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

#include "tsurane/exchange/JwwGaibu.h"

namespace testutil {

// A fresh folder that is removed with everything in it when the test ends.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int i = 0; i < 100; ++i) {
      std::filesystem::path p = base / ("tsurane-test-" + std::to_string(rd()));
      std::error_code ec;
      if (std::filesystem::create_directory(p, ec)) {
        path_ = p;
        return;
      }
    }
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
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

// The folder of the bundled fixtures (tests/data).
inline std::filesystem::path DataDir() { return std::filesystem::path(JW_TEST_DATA_DIR); }

// The output buffer as one text, lines joined by "\n" (for readable expectations).
inline std::u16string Joined(const TJGdata& g) {
  std::u16string s;
  for (int32_t i = 0; i < g.t_MemN; ++i) {
    s += g.t_Mem[static_cast<size_t>(i)];
    s += u'\n';
  }
  return s;
}

}  // namespace testutil
