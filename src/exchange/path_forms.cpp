// The path forms and the char-text forms of reading and saving, and the
// results' messages in UTF-8. A path holds the system's own
// spelling of the name: UTF-16 on Windows, bytes on POSIX, where bytes that
// are not UTF-8 travel as the platform layer's lone surrogates, so that
// every name the system can give reaches the file.
#include <filesystem>
#include <string>
#include <string_view>

#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/platform/Platform.h"
#include "tsurane/platform/TextFile.h"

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

// ---- names as char texts ----

namespace {

// The name as the library takes it; false when memory ran out.
bool NameFromChars(std::string_view fn, std::u16string& name) noexcept {
  try {
    name = platform::PathFromBytes(fn);
    return true;
  } catch (...) {
    return false;
  }
}

std::string_view CharsOf(const char* fn) noexcept { return fn != nullptr ? std::string_view(fn) : std::string_view(); }

}  // namespace

const TJwwReadResult& TJGdata::ReadTempFile(const std::string& fn) {
  std::u16string name;
  if (!NameFromChars(fn, name)) {
    MojiCode = false;
    r_Last = TJwwReadResult{};
    r_Last.status = TJwwReadStatus::OutOfMemory;
    return r_Last;
  }
  return ReadTempFile(name);
}

const TJwwReadResult& TJGdata::ReadTempFile(const char* fn) {
  std::string name;
  try {
    name = CharsOf(fn);
  } catch (...) {
    MojiCode = false;
    r_Last = TJwwReadResult{};
    r_Last.status = TJwwReadStatus::OutOfMemory;
    return r_Last;
  }
  return ReadTempFile(name);
}

bool TJGdata::OpenTempFile(const std::string& fn) {
  const TJwwReadStatus s = ReadTempFile(fn).status;
  return s == TJwwReadStatus::Complete || s == TJwwReadStatus::EndedAtNul;
}

bool TJGdata::OpenTempFile(const char* fn) {
  const TJwwReadStatus s = ReadTempFile(fn).status;
  return s == TJwwReadStatus::Complete || s == TJwwReadStatus::EndedAtNul;
}

bool TJGdata::SaveTempFile(const std::string& fn) {
  std::u16string name;
  if (!NameFromChars(fn, name)) {
    s_Last = TJwwSaveResult{};
    s_Last.status = TJwwSaveStatus::OutOfMemory;
    return false;
  }
  return SaveTempFile(name);
}

bool TJGdata::SaveTempFile(const char* fn) {
  std::u16string name;
  if (!NameFromChars(CharsOf(fn), name)) {
    s_Last = TJwwSaveResult{};
    s_Last.status = TJwwSaveStatus::OutOfMemory;
    return false;
  }
  return SaveTempFile(name);
}

// ---- messages in UTF-8 ----

std::string TJwwReadResult::MessageUtf8() const {
  std::string out;
  textfile::AppendUtf8(Message(), out);
  return out;
}

std::string TJwwSaveResult::MessageUtf8() const {
  std::string out;
  textfile::AppendUtf8(Message(), out);
  return out;
}
