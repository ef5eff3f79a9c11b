// The path forms of reading and saving. A path holds the system's own
// spelling of the name: UTF-16 on Windows, bytes on POSIX, where bytes that
// are not UTF-8 travel as the platform layer's lone surrogates, so that
// every name the system can give reaches the file.
#include <filesystem>
#include <string>

#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/platform/Platform.h"

namespace {

std::u16string PathText(const std::filesystem::path& p) {
#ifdef _WIN32
  const std::wstring& native = p.native();
  return std::u16string(native.begin(), native.end());
#else
  return platform::PathFromBytes(p.native());
#endif
}

}  // namespace

template <std::same_as<std::filesystem::path> P>
bool TJGdata::OpenTempFile(const P& fn) {
  return ReadTempFile(fn).countsAsRead();
}

template <std::same_as<std::filesystem::path> P>
const TJwwReadResult& TJGdata::ReadTempFile(const P& fn) {
  std::u16string name;
  try {
    name = PathText(fn);
  } catch (...) {
    MojiCode = false;
    r_Last = TJwwReadResult{};
    r_Last.status = TJwwReadStatus::OutOfMemory;
    return r_Last;
  }
  return ReadTempFile(name);
}

template <std::same_as<std::filesystem::path> P>
bool TJGdata::SaveTempFile(const P& fn) {
  std::u16string name;
  try {
    name = PathText(fn);
  } catch (...) {
    s_Last = TJwwSaveResult{};
    s_Last.status = TJwwSaveStatus::OutOfMemory;
    return false;
  }
  return SaveTempFile(name);
}

template bool TJGdata::OpenTempFile<std::filesystem::path>(const std::filesystem::path&);
template const TJwwReadResult& TJGdata::ReadTempFile<std::filesystem::path>(const std::filesystem::path&);
template bool TJGdata::SaveTempFile<std::filesystem::path>(const std::filesystem::path&);
