// The path forms and the char-text forms of reading and saving, and the
// results' messages in UTF-8. A path holds the system's own
// spelling of the name: UTF-16 on Windows, bytes on POSIX, where bytes that
// are not UTF-8 travel as the platform layer's lone surrogates, so that
// every name the system can give reaches the file. And SaveAnswer, the
// host's answer in one call, in each of those forms.
#include <filesystem>
#include <new>
#include <string>
#include <string_view>

#include "exchange/Inside.h"
#include "tsurane/exchange/JwwGaibu.h"
#include "tsurane/platform/Platform.h"
#include "tsurane/text/TextFile.h"

namespace {

std::u16string PathText(const std::filesystem::path& p) {
#ifdef _WIN32
  const std::wstring& native = p.native();
  return std::u16string(native.begin(), native.end());
#else
  return platform::PathFromBytes(p.native());
#endif
}

std::string_view CharsOf(const char* fn) noexcept { return fn != nullptr ? std::string_view(fn) : std::string_view(); }

// name := the name as the library takes it: a path's own spelling, or the
// bytes of a char text. False when memory ran out.
bool NameOf(const std::filesystem::path& fn, std::u16string& name) noexcept {
  try {
    name = PathText(fn);
    return true;
  } catch (...) {
    return false;
  }
}

bool NameOf(std::string_view fn, std::u16string& name) noexcept {
  try {
    name = platform::PathFromBytes(fn);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

const TJwwReadResult& TJGdata::TInside::ReadOutOfMemory(TJGdata& g) noexcept {
  g.MojiCode = false;
  g.work.r_Last = TJwwReadResult{};
  g.work.r_Last.status = TJwwReadStatus::OutOfMemory;
  return g.work.r_Last;
}

bool TJGdata::TInside::SaveOutOfMemory(TJGdata& g) noexcept {
  g.work.s_Last = TJwwSaveResult{};
  g.work.s_Last.status = TJwwSaveStatus::OutOfMemory;
  return false;
}

template <std::same_as<std::filesystem::path> P>
bool TJGdata::OpenTempFile(const P& fn) {
  return ReadTempFile(fn).countsAsRead();
}

template <std::same_as<std::filesystem::path> P>
const TJwwReadResult& TJGdata::ReadTempFile(const P& fn) {
  std::u16string name;
  return NameOf(fn, name) ? ReadTempFile(name) : TInside::ReadOutOfMemory(*this);
}

template <std::same_as<std::filesystem::path> P>
bool TJGdata::SaveTempFile(const P& fn) {
  std::u16string name;
  return NameOf(fn, name) ? SaveTempFile(name) : TInside::SaveOutOfMemory(*this);
}

template bool TJGdata::OpenTempFile<std::filesystem::path>(const std::filesystem::path&);
template const TJwwReadResult& TJGdata::ReadTempFile<std::filesystem::path>(const std::filesystem::path&);
template bool TJGdata::SaveTempFile<std::filesystem::path>(const std::filesystem::path&);

// ---- names as char texts ----

const TJwwReadResult& TJGdata::ReadTempFile(const std::string& fn) {
  std::u16string name;
  return NameOf(std::string_view(fn), name) ? ReadTempFile(name) : TInside::ReadOutOfMemory(*this);
}

const TJwwReadResult& TJGdata::ReadTempFile(const char* fn) {
  std::u16string name;
  return NameOf(CharsOf(fn), name) ? ReadTempFile(name) : TInside::ReadOutOfMemory(*this);
}

bool TJGdata::OpenTempFile(const std::string& fn) { return ReadTempFile(fn).countsAsRead(); }

bool TJGdata::OpenTempFile(const char* fn) { return ReadTempFile(fn).countsAsRead(); }

bool TJGdata::SaveTempFile(const std::string& fn) {
  std::u16string name;
  return NameOf(std::string_view(fn), name) ? SaveTempFile(name) : TInside::SaveOutOfMemory(*this);
}

bool TJGdata::SaveTempFile(const char* fn) {
  std::u16string name;
  return NameOf(CharsOf(fn), name) ? SaveTempFile(name) : TInside::SaveOutOfMemory(*this);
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

// ---- the host's answer -------------------------------------------------------------

namespace {

template <class Name>
bool SaveAnswerAs(TJGdata& g, const Name& fn) {
  try {
    g.StopJwwGaibu();
    g.S_Init();
    g.SendMem(u"hd");
    g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  } catch (const std::bad_alloc&) {
    // Nothing was saved: the file keeps what it held ("hq" from the host:
    // not executed). The buffer's half answer is not kept either.
    g.StopJwwGaibu();
    return TJGdata::TInside::SaveOutOfMemory(g);
  }
  return g.SaveTempFile(fn);
}

}  // namespace

bool TJGdata::SaveAnswer(const std::u16string& fn) { return SaveAnswerAs(*this, fn); }
bool TJGdata::SaveAnswer(const char* fn) { return SaveAnswerAs(*this, fn); }
bool TJGdata::SaveAnswer(const std::string& fn) { return SaveAnswerAs(*this, fn); }
