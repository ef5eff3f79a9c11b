// The platform layer and text files: real files on disk, the real code page.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <chrono>
#include <iostream>

#include "src/platform/TestHooks.h"
#include "tests/helpers/process.h"
#include "tests/testutil.h"
#include "tsurane/platform/Platform.h"
#include "tsurane/text/TextFile.h"

namespace {

using textfile::TEncoding;
using textfile::TLoadedText;

// A text from its UTF-16 units: exact code points, lone surrogates included.
std::u16string U(std::initializer_list<char16_t> units) { return std::u16string(units); }

// Bytes written as a list of values, as a hex dump shows them.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// "日本語　表示ｱソ": kanji, a full-width space, two trail bytes that are "\",
// and a half-width katakana.
const std::u16string kJapanese = u"日本語\u3000表示ｱソ";
const std::string kJapaneseCp932 =
    B({0x93, 0xfa, 0x96, 0x7b, 0x8c, 0xea, 0x81, 0x40, 0x95, 0x5c, 0x8e, 0xa6, 0xb1, 0x83, 0x5c});

// The ANSI tests need code page 932: always so on POSIX, and under Wine
// when the tests run with LANG=ja_JP.UTF-8 (as CTest runs them).
#define REQUIRE_CP932() \
  if (!testutil::AnsiIsCp932()) GTEST_SKIP() << "the ANSI code page is not 932 (run with LANG=ja_JP.UTF-8)"

using testutil::Names;
using testutil::Show;

struct TDecodeRow {
  const char* name;
  std::string bytes;
  TEncoding encoding;
  std::u16string text;
  bool hadInvalid;
};

void CheckDecode(const std::vector<TDecodeRow>& rows) {
  testutil::TempDir dir;
  for (const TDecodeRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Through a real file, as the reader loads it.
    testutil::WriteBytes(dir.FilePath("in.txt"), row.bytes);
    std::string bytes;
    ASSERT_TRUE(platform::ReadFileBytes(dir.File("in.txt"), bytes));
    TLoadedText loaded;
    textfile::Decode(bytes, loaded);
    EXPECT_EQ(row.encoding, loaded.encoding);
    EXPECT_EQ(row.text, loaded.text);
    EXPECT_EQ(row.hadInvalid, loaded.hadInvalid);
  }
}

TEST(TextFileDecode, SignatureDecidesTheEncoding) {
  REQUIRE_CP932();
  CheckDecode({
      {"code page 932 without signature", kJapaneseCp932 + "ab\\", TEncoding::Ansi, kJapanese + u"ab\\", false},
      {"UTF-8 with signature, outside the BMP", B({0xef, 0xbb, 0xbf, 'A', 0xe6, 0xbc, 0xa2, 0xf0, 0x9f, 0x98, 0x80}),
       TEncoding::Utf8Bom, U({u'A', 0x6f22, 0xd83d, 0xde00}), false},
      {"UTF-16 LE", B({0xff, 0xfe, 'A', 0, 0x2c, 0x67, 0x3d, 0xd8, 0x00, 0xde}), TEncoding::Utf16LE,
       U({u'A', 0x672c, 0xd83d, 0xde00}), false},
      {"UTF-16 BE", B({0xfe, 0xff, 0x65, 0xe5, 0x67, 0x2c, 0x30, 0x00, 0, 'A', 0xd8, 0x3d, 0xde, 0x00}),
       TEncoding::Utf16BE, U({0x65e5, 0x672c, 0x3000, u'A', 0xd83d, 0xde00}), false},
      {"signature only", B({0xef, 0xbb, 0xbf}), TEncoding::Utf8Bom, u"", false},
      {"UTF-8 before UTF-16 LE", B({0xef, 0xbb, 0xbf, 0xff, 0xfe}), TEncoding::Utf8Bom, U({0xfffd, 0xfffd}), true},
      {"empty file", "", TEncoding::Ansi, u"", false},
      {"plain ASCII", "hq\r\n", TEncoding::Ansi, u"hq\r\n", false},
  });
}

TEST(TextFileDecode, InvalidBytesBecomeReplacementCharacters) {
  REQUIRE_CP932();
  const std::string bom = B({0xef, 0xbb, 0xbf});
  const char16_t r = 0xfffd;
  CheckDecode({
      // UTF-8: each maximal ill-formed part is one U+FFFD, decoding goes on.
      {"UTF-8 stray continuation", bom + B({'a', 0x80, 'b'}), TEncoding::Utf8Bom, U({u'a', r, u'b'}), true},
      {"UTF-8 overlong slash", bom + B({0xc0, 0xaf}), TEncoding::Utf8Bom, U({r, r}), true},
      {"UTF-8 overlong three bytes", bom + B({0xe0, 0x80, 0xaf}), TEncoding::Utf8Bom, U({r, r, r}), true},
      {"UTF-8 encoded surrogate", bom + B({0xed, 0xa0, 0x80, 'x'}), TEncoding::Utf8Bom, U({r, r, r, u'x'}), true},
      {"UTF-8 beyond U+10FFFF", bom + B({0xf4, 0x90, 0x80, 0x80}), TEncoding::Utf8Bom, U({r, r, r, r}), true},
      {"UTF-8 cut-off sequence then ASCII", bom + B({0xe6, 0xbc, 'x'}), TEncoding::Utf8Bom, U({r, u'x'}), true},
      {"UTF-8 cut off at the end", bom + B({'x', 0xf0, 0x9f, 0x98}), TEncoding::Utf8Bom, U({u'x', r}), true},
      {"UTF-8 invalid lead bytes", bom + B({0xf5, 0xff}), TEncoding::Utf8Bom, U({r, r}), true},
      // UTF-16: an odd final byte cannot be a unit; lone surrogates are units.
      {"UTF-16 LE odd final byte", B({0xff, 0xfe, 'A', 0, 'B'}), TEncoding::Utf16LE, U({u'A', r}), true},
      {"UTF-16 BE odd final byte", B({0xfe, 0xff, 0, 'A', 0x30}), TEncoding::Utf16BE, U({u'A', r}), true},
      {"UTF-16 lone surrogate kept", B({0xff, 0xfe, 0x00, 0xd8, 'A', 0}), TEncoding::Utf16LE, U({0xd800, u'A'}), false},
      // Code page 932: a bad byte is one U+FFFD, decoding resumes at the next.
      {"932 lead byte at the end", B({'a', 0x82}), TEncoding::Ansi, U({u'a', r}), true},
      {"932 lead byte before a space", B({0x82, ' ', 0x82, 0xa0}), TEncoding::Ansi, U({r, u' ', 0x3042}), true},
      {"932 unassigned pair", B({0x85, 0x40, 'z'}), TEncoding::Ansi, U({r, u'@', u'z'}), true},
      {"932 single byte 80", B({0x80, 'z'}), TEncoding::Ansi, U({0x80, u'z'}), false},
  });
}

#ifndef _WIN32
// The single bytes that Windows maps and iconv does not survive a read and a
// write. (Wine decodes only 80 of them, so this runs natively.)
TEST(TextFileDecode, SingleBytesOfWindowsCodePageRoundTrip) {
  const std::string bytes = B({0x80, 0xa0, 0xfd, 0xfe, 0xff, 0x82, 0xa0});
  const std::u16string text = U({0x80, 0xf8f0, 0xf8f1, 0xf8f2, 0xf8f3, 0x3042});
  TLoadedText loaded;
  textfile::Decode(bytes, loaded);
  EXPECT_EQ(text, loaded.text);
  EXPECT_FALSE(loaded.hadInvalid);
  std::string out;
  ASSERT_TRUE(textfile::EncodeLines(&text, 1, false, out));
  EXPECT_EQ(bytes + "\r\n", out);
}
#endif

TEST(TextFileLines, CutAtEveryLineBreak) {
  struct TRow {
    std::u16string text;
    std::vector<std::u16string> lines;
  };
  const TRow rows[] = {
      {u"a\rb\nc\r\nd", {u"a", u"b", u"c", u"d"}},
      {u"a\r\n", {u"a"}},
      {u"a\n\n", {u"a", u""}},
      {u"a\r\r\nb", {u"a", u"", u"b"}},
      {u"\n\rx", {u"", u"", u"x"}},
      {u"\r\n", {u""}},
      {u"", {}},
      {std::u16string(u"a\nb\0c\nd", 7), {u"a", u"b"}},
      {std::u16string(u"\0a", 2), {}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.text));
    std::vector<std::u16string> lines;
    textfile::ForEachLine(row.text, [&](std::u16string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(row.lines, lines);
  }
}

// Lines are cut and ASCII decoded several units at a time: a break, a NUL
// or a character beyond ASCII at every position of a long run, including the
// edges of those blocks.
TEST(TextFileLines, BreakAtEveryPositionOfALongRun) {
  const std::u16string breaks[] = {u"\r", u"\n", u"\r\n", std::u16string(1, u'\0')};
  for (const std::u16string& brk : breaks) {
    for (size_t k = 0; k <= 40; ++k) {
      SCOPED_TRACE(testing::Message() << "break " << static_cast<int>(brk[0]) << " at " << k);
      const std::u16string before(k, u'x'), after(40 - k, u'y');
      std::vector<std::u16string> expected;
      if (brk[0] == u'\0') {
        if (k > 0) expected.push_back(before);
      } else {
        expected.push_back(before);
        if (!after.empty()) expected.push_back(after);
      }
      std::vector<std::u16string> lines;
      textfile::ForEachLine(before + brk + after, [&](std::u16string_view line) { lines.emplace_back(line); });
      EXPECT_EQ(expected, lines);
    }
  }
}

TEST(TextFileDecode, CharacterBeyondAsciiAtEveryPositionOfALongRun) {
  REQUIRE_CP932();
  const std::string bom = B({0xef, 0xbb, 0xbf});
  for (size_t k = 0; k <= 40; ++k) {
    SCOPED_TRACE(testing::Message() << "at " << k);
    // Distinct letters, so that a unit widened into the wrong place shows.
    std::string before, after;
    for (size_t i = 0; i < k; ++i) before += static_cast<char>('A' + i % 26);
    for (size_t i = k; i < 40; ++i) after += static_cast<char>('a' + i % 26);
    const std::u16string text =
        std::u16string(before.begin(), before.end()) + u"\u3042" + std::u16string(after.begin(), after.end());
    TLoadedText loaded;
    textfile::Decode(before + B({0x82, 0xa0}) + after, loaded);
    EXPECT_EQ(text, loaded.text);
    textfile::Decode(bom + before + B({0xe3, 0x81, 0x82}) + after, loaded);
    EXPECT_EQ(text, loaded.text);
  }
}

TEST(TextFileLines, LoadLinesReadsARealFile) {
  REQUIRE_CP932();
  testutil::TempDir dir;
  testutil::WriteBytes(dir.FilePath("x.txt"), "hq\r\n" + kJapaneseCp932 + "\r\n#\n");
  std::vector<std::u16string> lines = {u"left over"};
  ASSERT_TRUE(textfile::LoadLines(dir.File("x.txt"), lines));
  EXPECT_EQ((std::vector<std::u16string>{u"hq", kJapanese, u"#"}), lines);
  EXPECT_FALSE(textfile::LoadLines(dir.File("missing.txt"), lines));
}

// Piece by piece gives the lines of the whole decoded text, on files longer
// than a piece full of line breaks, lead bytes before them, invalid
// sequences and a NUL, in each encoding.
TEST(TextFileLines, PiecesGiveTheLinesOfTheWholeText) {
  testutil::TempDir dir;
  const std::string alphabet[] = {"\r",   "\n",       "\r\n",         "a",    "12.5 ",
                                  "\x82", "\x82\xA0", "\xE3\x81\x82", "\xE3", "\xF0\x9F\x98\x80",
                                  "\xFF", "\xC0\x80", "\x81"};
  uint64_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<size_t>(seed >> 33);
  };
  for (const std::string signature : {"", "\xEF\xBB\xBF", "\xFF\xFE"}) {
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(testing::Message() << "signature " << signature.size() << " round " << round);
      std::string bytes = signature;
      while (bytes.size() < 300000) bytes += alphabet[next() % std::size(alphabet)];
      if (round == 3) bytes[250000] = '\0';  // the text ends there
      if (round == 2) bytes += "\r";
      testutil::WriteBytes(dir.FilePath("p.txt"), bytes);

      std::string read;
      ASSERT_TRUE(platform::ReadFileBytes(dir.File("p.txt"), read));
      textfile::TLoadedText whole;
      textfile::Decode(read, whole);
      std::vector<std::u16string> expected, actual;
      textfile::ForEachLine(whole.text, [&](std::u16string_view line) { expected.emplace_back(line); });
      textfile::TEncoding encoding = textfile::TEncoding::Utf16BE;
      textfile::DecodeEachLine(read, encoding, [&](std::u16string_view line) { actual.emplace_back(line); });
      EXPECT_EQ(whole.encoding, encoding);
      EXPECT_EQ(expected, actual);
    }
  }
}

TEST(TextFileEncode, ExactBytesAndRoundTrip) {
  REQUIRE_CP932();
  struct TRow {
    const char* name;
    bool utf8;
    std::vector<std::u16string> lines;
    std::string bytes;
    std::vector<std::u16string> back;  // what loading the bytes gives
  };
  const std::u16string smile = U({0xd83d, 0xde00});
  const TRow rows[] = {
      {"UTF-8",
       true,
       {u"hq", kJapanese, u"", u"A" + smile},
       "\xEF\xBB\xBFhq\r\n" + std::string("日本語　表示ｱソ") + "\r\n\r\nA\xF0\x9F\x98\x80\r\n",
       {u"hq", kJapanese, u"", u"A" + smile}},
      {"UTF-8 lone surrogate",
       true,
       {U({u'a', 0xdc00, u'b'})},
       "\xEF\xBB\xBF"
       "a\xEF\xBF\xBD"
       "b\r\n",
       {U({u'a', 0xfffd, u'b'})}},
      {"UTF-8 nothing", true, {}, "\xEF\xBB\xBF", {}},
      {"932",
       false,
       {u"hq", kJapanese, u"1.5 -2"},
       "hq\r\n" + kJapaneseCp932 + "\r\n1.5 -2\r\n",
       {u"hq", kJapanese, u"1.5 -2"}},
      // One "?" for each character the code page lacks, a surrogate pair
      // included; no look-alike stands in (not "\\" for the yen sign, not the
      // full-width tilde for the wave dash).
      {"932 unencodable",
       false,
       {u"é" + smile + u"x", U({0xd800}), u"〜−¥‾ア"},
       "??x\r\n?\r\n????\x83\x41\r\n",
       {u"??x", u"?", u"????ア"}},
      {"932 nothing", false, {}, "", {}},
  };
  testutil::TempDir dir;
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::string bytes = "kept";  // EncodeLines appends
    ASSERT_TRUE(textfile::EncodeLines(row.lines.data(), row.lines.size(), row.utf8, bytes));
    EXPECT_EQ("kept" + row.bytes, bytes);

    ASSERT_TRUE(textfile::SaveLines(dir.File("out.txt"), row.lines.data(), row.lines.size(), row.utf8));
    EXPECT_EQ(row.bytes, testutil::ReadBytes(dir.FilePath("out.txt")));
    std::vector<std::u16string> back;
    ASSERT_TRUE(textfile::LoadLines(dir.File("out.txt"), back));
    EXPECT_EQ(row.back, back);
  }
}

TEST(PlatformFiles, ExistReadRemove) {
  testutil::TempDir dir;
  testutil::WriteBytes(dir.FilePath("f.bin"), std::string("a\0\xff\r\n", 5));
  std::filesystem::create_directory(dir.FilePath("sub"));

  EXPECT_TRUE(platform::FileExists(dir.File("f.bin")));
  EXPECT_FALSE(platform::FileExists(dir.File("sub")));  // a folder is not a file
  EXPECT_FALSE(platform::FileExists(dir.File("none")));

  std::string bytes = "old";
  ASSERT_TRUE(platform::ReadFileBytes(dir.File("f.bin"), bytes));
  EXPECT_EQ(std::string("a\0\xff\r\n", 5), bytes);
  bytes = "old";
  EXPECT_FALSE(platform::ReadFileBytes(dir.File("none"), bytes));
  EXPECT_FALSE(platform::ReadFileBytes(dir.File("sub"), bytes));
  EXPECT_EQ("old", bytes);

  EXPECT_TRUE(platform::RemoveFile(dir.File("f.bin")));
  EXPECT_FALSE(platform::FileExists(dir.File("f.bin")));
  EXPECT_FALSE(platform::RemoveFile(dir.File("f.bin")));
}

TEST(PlatformFiles, NonAsciiFileName) {
  testutil::TempDir dir;
  // Built from UTF-16: a narrow name would mean the ANSI code page on Windows.
  const std::u16string name = u"日本語\u3000ｱ.txt";
  const std::u16string file = (dir.path() / name).u16string();
  ASSERT_TRUE(platform::WriteFileAtomic(file, "jp"));
  EXPECT_TRUE(platform::FileExists(file));
  std::vector<std::u16string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.push_back(e.path().filename().u16string());
  EXPECT_EQ(std::vector<std::u16string>{name}, names);
  std::string bytes;
  ASSERT_TRUE(platform::ReadFileBytes(file, bytes));
  EXPECT_EQ("jp", bytes);
}

TEST(PlatformAtomicSave, ReplacesTheContent) {
  testutil::TempDir dir;
  const std::u16string target = dir.File("JWC_TEMP.TXT");
  ASSERT_TRUE(platform::WriteFileAtomic(target, "first"));
  EXPECT_EQ("first", testutil::ReadBytes(dir.FilePath("JWC_TEMP.TXT")));
  ASSERT_TRUE(platform::WriteFileAtomic(target, std::string("sec\0nd", 6)));
  EXPECT_EQ(std::string("sec\0nd", 6), testutil::ReadBytes(dir.FilePath("JWC_TEMP.TXT")));
  ASSERT_TRUE(platform::WriteFileAtomic(target, ""));
  EXPECT_EQ("", testutil::ReadBytes(dir.FilePath("JWC_TEMP.TXT")));
  // No temporary file stays behind.
  EXPECT_EQ(std::set<std::string>{"JWC_TEMP.TXT"}, Names(dir.path()));
}

TEST(PlatformAtomicSave, FailureLeavesTargetAndNoTemporaryFile) {
  testutil::TempDir dir;
  testutil::WriteBytes(dir.FilePath("keep.txt"), "old");
  std::filesystem::create_directory(dir.FilePath("folder"));
  const std::set<std::string> before = Names(dir.path());

  // A folder that does not exist: no temporary file can be made.
  EXPECT_FALSE(platform::WriteFileAtomic(dir.File("missing") + u"/x.txt", "new"));
  // The target is a folder: the temporary file is written, the rename fails,
  // and the temporary file must go again.
  EXPECT_FALSE(platform::WriteFileAtomic(dir.File("folder"), "new"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.FilePath("folder")));
  // A path that names no file at all.
  EXPECT_FALSE(platform::WriteFileAtomic(u"", "new"));

  EXPECT_EQ(before, Names(dir.path()));
  EXPECT_TRUE(std::filesystem::is_empty(dir.FilePath("folder")));
  EXPECT_EQ("old", testutil::ReadBytes(dir.FilePath("keep.txt")));
}

#ifndef _WIN32
TEST(PlatformAtomicSave, ReadOnlyFolderLeavesTargetUntouched) {
  if (::geteuid() == 0) GTEST_SKIP() << "running as root: a read-only folder cannot refuse a write";
  testutil::TempDir dir;
  const auto folder = dir.FilePath("ro");
  std::filesystem::create_directory(folder);
  testutil::WriteBytes(folder / "keep.txt", "old");
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_FALSE(platform::WriteFileAtomic((folder / "keep.txt").u16string(), "new"));
  EXPECT_EQ("old", testutil::ReadBytes(folder / "keep.txt"));
  EXPECT_EQ(std::set<std::string>{"keep.txt"}, Names(folder));
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

TEST(PlatformAtomicSave, ModeOfANormalFileAndKeptOnReplace) {
  testutil::TempDir dir;
  const auto file = dir.FilePath("f.txt");
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(platform::WriteFileAtomic(file.u16string(), "a"));
  struct stat st {};
  ASSERT_EQ(0, ::stat(file.c_str(), &st));
  EXPECT_EQ(0644u, st.st_mode & 07777u);
  ASSERT_EQ(0, ::chmod(file.c_str(), 0600));
  ASSERT_TRUE(platform::WriteFileAtomic(file.u16string(), "b"));
  ASSERT_EQ(0, ::stat(file.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 07777u);
  ::umask(mask);
}
#endif

// The fixtures are found from the source tree, under Wine through drive Z:.
TEST(PlatformFiles, SourceTreeIsReachable) {
  std::string bytes;
  ASSERT_TRUE(platform::ReadFileBytes((testutil::DataDir().parent_path() / "platform_test.cpp").u16string(), bytes));
  EXPECT_EQ("// The platform layer", bytes.substr(0, 21));
}

TEST(PlatformExecutable, PathNamesThisTest) {
  const std::filesystem::path exe(platform::ExecutablePath());
  EXPECT_TRUE(platform::FileExists(exe.u16string()));
  EXPECT_EQ("platform_test", exe.stem().string());
}

TEST(PlatformEscape, ProbeDecidesTheKeyState) {
#ifndef _WIN32
  EXPECT_FALSE(platform::EscapeKeyDown());  // POSIX has no key state of its own
#endif
  bool down = true;
  platform::SetEscapeKeyProbe([&down] { return down; });
  EXPECT_TRUE(platform::EscapeKeyDown());
  down = false;
  EXPECT_FALSE(platform::EscapeKeyDown());
  platform::SetEscapeKeyProbe({});
#ifndef _WIN32
  EXPECT_FALSE(platform::EscapeKeyDown());
#endif
}

// ---- the atomic save at its edges -------------------------------------------------

// Temporary names are short, so the longest name a folder takes (255
// characters) and, on Windows, a path just below MAX_PATH can be saved. A
// save deletes no other file, not even one of its own pattern that is long
// untouched: that may be a user's file, or the live file of a run that waits.
TEST(PlatformAtomicSave, TemporaryNamesAreShortAndNoOtherFileIsDeleted) {
  testutil::TempDir dir;
  const std::string longest(255, 'n');
  ASSERT_TRUE(platform::WriteFileAtomic(dir.File(longest), "long"));
  EXPECT_EQ("long", testutil::ReadBytes(dir.FilePath(longest)));
  std::filesystem::remove(dir.FilePath(longest));
#ifdef _WIN32
  // A full path of MAX_PATH - 1 characters, the longest Windows takes
  // without the long form.
  const std::filesystem::path full = std::filesystem::absolute(dir.path());
  const size_t room = MAX_PATH - 1 - full.wstring().size() - 1;
  ASSERT_GT(room, 20u);
  const std::filesystem::path atLimit = full / std::wstring(room, L'p');
  ASSERT_EQ(size_t{MAX_PATH - 1}, atLimit.wstring().size());
  ASSERT_TRUE(platform::WriteFileAtomic(atLimit.u16string(), "limit"));
  EXPECT_EQ("limit", testutil::ReadBytes(atLimit));
  std::filesystem::remove(atLimit);
#endif

  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10);
  struct TLeftover {
    const char* name;
    bool old;
  };
  const TLeftover leftovers[] = {
      {"~tsr0123abcd.tmp", true},                                // the pattern, long untouched
      {"~tsr0123abce.tmp", false},  {"~tsr0123abcg.tmp", true},  // not the pattern: no hex digit
      {"~tsr0123abcd.tmp.x", true}, {"JWC_TEMP.TXT.tmp1-0", true},
  };
  std::set<std::string> expected = {"JWC_TEMP.TXT"};
  for (const TLeftover& l : leftovers) {
    testutil::WriteBytes(dir.FilePath(l.name), "left");
    if (l.old) std::filesystem::last_write_time(dir.FilePath(l.name), old);
    expected.insert(l.name);
  }
  ASSERT_TRUE(platform::WriteFileAtomic(dir.File("JWC_TEMP.TXT"), "new"));
  EXPECT_EQ(expected, Names(dir.path()));
  for (const TLeftover& l : leftovers) EXPECT_EQ("left", testutil::ReadBytes(dir.FilePath(l.name))) << l.name;
}

// The reason of a failure is the system's.
TEST(PlatformFiles, FailuresCarryTheSystemsReason) {
  testutil::TempDir dir;
  std::string bytes;
  platform::ClearLastError();
  EXPECT_EQ("", platform::LastErrorText());
  EXPECT_FALSE(platform::ReadFileBytes(dir.File("none"), bytes));
#ifdef _WIN32
  EXPECT_NE("", platform::LastErrorText());
#else
  EXPECT_EQ("No such file or directory", platform::LastErrorText());
#endif
  EXPECT_FALSE(platform::WriteFileAtomic(dir.File("missing") + u"/x.txt", "new"));
  EXPECT_NE("", platform::LastErrorText());
}

TEST(PlatformFiles, KindsOfNames) {
  testutil::TempDir dir;
  testutil::WriteBytes(dir.FilePath("f.txt"), "f");
  std::filesystem::create_directory(dir.FilePath("sub"));
  EXPECT_EQ(platform::TPathKind::kFile, platform::PathKind(dir.File("f.txt")));
  EXPECT_EQ(platform::TPathKind::kFolder, platform::PathKind(dir.File("sub")));
  EXPECT_EQ(platform::TPathKind::kMissing, platform::PathKind(dir.File("none")));
#ifdef _WIN32
  for (const char16_t* device : {u"NUL", u"CON", u"COM1", u"aux.txt"}) {
    SCOPED_TRACE(Show(device));
    EXPECT_EQ(platform::TPathKind::kDevice, platform::PathKind(device));
    EXPECT_EQ(platform::TPathKind::kDevice, platform::PathKind(dir.File("nul.txt")));
  }
#else
  EXPECT_EQ(platform::TPathKind::kDevice, platform::PathKind(u"/dev/null"));
  ASSERT_EQ(0, ::mkfifo(dir.FilePath("fifo").c_str(), 0600));
  EXPECT_EQ(platform::TPathKind::kDevice, platform::PathKind(dir.File("fifo")));
#endif
}

// A save never replaces what is no regular file, and never loops: a folder,
// a device, a FIFO are refused and stay what they were.
TEST(PlatformAtomicSave, NonRegularTargetsAreRefused) {
  testutil::TempDir dir;
  std::vector<std::u16string> targets;
#ifdef _WIN32
  targets = {u"NUL", u"CON", u"COM1", u"aux.txt", dir.File("nul"), dir.File("com1.txt")};
#else
  ASSERT_EQ(0, ::mkfifo(dir.FilePath("fifo").c_str(), 0600));
  targets.push_back(dir.File("fifo"));
  // A device node of its own (root only): a save as root replaced /dev/null.
  const bool haveNode = ::mknod(dir.FilePath("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (haveNode) targets.push_back(dir.File("null"));
#endif
  for (const std::u16string& t : targets) {
    SCOPED_TRACE(Show(t));
    EXPECT_FALSE(platform::WriteFileAtomic(t, "new"));
    EXPECT_NE("", platform::LastErrorText());
  }
#ifndef _WIN32
  struct stat st {};
  ASSERT_EQ(0, ::lstat(dir.FilePath("fifo").c_str(), &st));
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  if (haveNode) {
    ASSERT_EQ(0, ::lstat(dir.FilePath("null").c_str(), &st));
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
#endif
  for (const std::string& name : Names(dir.path())) EXPECT_FALSE(name.starts_with("~tsr")) << name;
}

// A symbolic link is written through: the link stays, the file it leads to
// is replaced in its own folder.
TEST(PlatformAtomicSave, LinksAreWrittenThrough) {
  testutil::TempDir dir;
  namespace fs = std::filesystem;
  fs::path base = dir.path();
  std::error_code ec;
  fs::create_directory(base / "real");
  fs::create_symlink(fs::path("real") / "target.txt", base / "link.txt", ec);
  if (!ec) {
    fs::create_symlink(base / "link.txt", base / "chain.txt");
    fs::create_symlink(fs::path("real") / "later.txt", base / "dangling.txt");
  } else {
#ifdef JW_LINK_DIR
    // Wine makes no links itself; the build made these on the Linux side.
    base = JW_LINK_DIR;
#else
    GTEST_SKIP() << "no symbolic links here: " << ec.message();
#endif
  }
  for (const char* link : {"link.txt", "chain.txt"}) {
    SCOPED_TRACE(link);
    testutil::WriteBytes(base / "real" / "target.txt", "old");
    ASSERT_TRUE(platform::WriteFileAtomic((base / link).u16string(), std::string("via ") + link));
    // Had the link been replaced, the file it leads to would still be old.
    EXPECT_EQ(std::string("via ") + link, testutil::ReadBytes(base / "real" / "target.txt"));
    if (!ec) {
      EXPECT_TRUE(fs::is_symlink(base / link));
    }
  }
  EXPECT_EQ((std::set<std::string>{"target.txt"}), Names(base / "real"));
  if (ec) return;
  // A link that leads nowhere yet: the file it names is made.
  ASSERT_TRUE(platform::WriteFileAtomic((base / "dangling.txt").u16string(), "made"));
  EXPECT_TRUE(fs::is_symlink(base / "dangling.txt"));
  EXPECT_EQ("made", testutil::ReadBytes(base / "real" / "later.txt"));
  EXPECT_EQ((std::set<std::string>{"chain.txt", "dangling.txt", "link.txt", "real"}), Names(base));
}

// A read-only file is neither replaced nor deleted, whoever runs the save
// (root too), until the caller allows it, for the process or for the one
// call (which then decides alone); then it is replaced and stays read-only.
// Nothing is left beside it either way.
TEST(PlatformAtomicSave, ReadOnlyFileIsRefusedUnlessAllowed) {
  testutil::TempDir dir;
  namespace fs = std::filesystem;
  const fs::path file = dir.FilePath("f.txt");
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  struct TRow {
    const char* name;
    bool forTheProcess;
    std::optional<platform::TSaveOptions> forTheCall;
    std::string after;
  };
  const TRow rows[] = {
      {"refused", false, std::nullopt, "old"},
      {"allowed for the process", true, std::nullopt, "new"},
      {"allowed for the call", false, platform::TSaveOptions{true}, "new"},
      {"refused for the call, allowed for the process", true, platform::TSaveOptions{false}, "old"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    const bool allowed = r.after == "new";
    fs::remove(file);
    testutil::WriteBytes(file, "old");
    fs::permissions(file, readOnly);
    platform::SetReplaceReadOnly(r.forTheProcess);
    const bool saved = r.forTheCall ? platform::WriteFileAtomic(file.u16string(), "new", *r.forTheCall)
                                    : platform::WriteFileAtomic(file.u16string(), "new");
    EXPECT_EQ(allowed, saved);
    if (!saved) {
      EXPECT_EQ("the file is read-only", platform::LastErrorText());
    }
    EXPECT_EQ(r.after, testutil::ReadBytes(file));
    EXPECT_EQ(readOnly, fs::status(file).permissions() & fs::perms::all);
    EXPECT_EQ(std::set<std::string>{"f.txt"}, Names(dir.path()));
    // Staged by hand, as a caller that makes its own file does: refused
    // unless allowed, and replaced once more where it is.
    std::u16string staged;
    ASSERT_TRUE(platform::CreateTemporaryFile(file.u16string(), staged));
    const bool replaced = r.forTheCall ? platform::ReplaceWithFile(staged, file.u16string(), *r.forTheCall)
                                       : platform::ReplaceWithFile(staged, file.u16string());
    EXPECT_EQ(allowed, replaced);
    if (!replaced) {
      EXPECT_TRUE(platform::RemoveFile(staged));
    }
    platform::SetReplaceReadOnly(false);
    EXPECT_EQ(allowed ? "" : "old", testutil::ReadBytes(file));
    // Not deleted: a failed save's "delete the file" must not undo the refusal.
    EXPECT_FALSE(platform::RemoveFile(file.u16string()));
    EXPECT_EQ(std::set<std::string>{"f.txt"}, Names(dir.path()));
    fs::permissions(file, fs::perms::owner_all);
  }
}

// A file of several names (hard links) is written in place: every name sees
// the new bytes, longer or shorter, and it stays one file; a file of one name
// is replaced by a rename as usual.
TEST(PlatformAtomicSave, FileOfSeveralNamesIsWrittenInPlace) {
  testutil::TempDir dir;
  namespace fs = std::filesystem;
  const fs::path file = dir.FilePath("JWC_TEMP.TXT"), other = dir.FilePath("other name.txt");
  testutil::WriteBytes(file, "old content");
  std::error_code ec;
  fs::create_hard_link(file, other, ec);
  if (ec) GTEST_SKIP() << "no hard links here: " << ec.message();
  for (const std::string& bytes : {std::string("a longer new content\r\n"), std::string("short"), std::string()}) {
    SCOPED_TRACE(bytes.size());
    ASSERT_TRUE(platform::WriteFileAtomic(file.u16string(), bytes));
    EXPECT_EQ(bytes, testutil::ReadBytes(file));
    EXPECT_EQ(bytes, testutil::ReadBytes(other));
    EXPECT_TRUE(fs::equivalent(file, other));
#ifndef _WIN32
    EXPECT_EQ(2u, fs::hard_link_count(file));  // the Windows runtime has no count
#endif
    EXPECT_EQ((std::set<std::string>{"JWC_TEMP.TXT", "other name.txt"}), Names(dir.path()));
  }
  fs::remove(other);
  ASSERT_TRUE(platform::WriteFileAtomic(file.u16string(), "alone"));
  EXPECT_EQ("alone", testutil::ReadBytes(file));
}

// Links that lead round in a circle are not followed for ever, nor is the
// link replaced: the save fails as the system fails to open them.
TEST(PlatformAtomicSave, LinkLoopFails) {
  testutil::TempDir dir;
  namespace fs = std::filesystem;
  fs::path base = dir.path();
  std::error_code ec;
  fs::create_symlink("b", base / "a", ec);
  if (!ec) {
    fs::create_symlink("a", base / "b");
  } else {
#ifdef JW_LINK_DIR
    base = fs::path(JW_LINK_DIR) / "loop";  // made on the Linux side by the build
#else
    GTEST_SKIP() << "no symbolic links here: " << ec.message();
#endif
  }
  EXPECT_FALSE(platform::WriteFileAtomic((base / "a").u16string(), "new"));
#ifndef _WIN32
  EXPECT_EQ("Too many levels of symbolic links", platform::LastErrorText());
#endif
#ifndef _WIN32
  EXPECT_TRUE(fs::is_symlink(base / "a"));
  EXPECT_EQ(fs::path("b"), fs::read_symlink(base / "a"));
  EXPECT_EQ((std::set<std::string>{"a", "b"}), Names(base));
#else
  EXPECT_FALSE(platform::FileExists((base / "a").u16string()));  // still the link: it resolves to nothing
#endif
}

#ifndef _WIN32
// Anyone may put a link into a sticky world-writable folder (/tmp); the save
// follows one only as the system's own rule (fs.protected_symlinks) does:
// when it belongs to the follower or to the folder's owner. The links are
// planted by another user (setpriv), the save runs as root.
TEST(PlatformAtomicSave, LinkPlantedByAnotherUserIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting links as another user needs root";
  if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv";
  testutil::TempDir dir;
  namespace fs = std::filesystem;
  constexpr uid_t kOther = 65534;
  const fs::path victim = dir.FilePath("victim.txt");
  // Plants link -> victim as kOther; the folder as given.
  auto plant = [&](const fs::path& folder, mode_t mode, uid_t folderOwner, uid_t linkOwner) {
    fs::create_directory(folder);
    EXPECT_EQ(0, ::chown(folder.c_str(), folderOwner, kOther));
    EXPECT_EQ(0, ::chmod(folder.c_str(), mode));
    const fs::path link = folder / "out.txt";
    if (linkOwner == 0) {
      fs::create_symlink(victim, link);
    } else {
      const std::string cmd = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ln -s '" + victim.string() +
                              "' '" + link.string() + "'";
      EXPECT_EQ(0, std::system(cmd.c_str()));
    }
    return link;
  };
  struct TRow {
    const char* name;
    mode_t mode;
    uid_t folderOwner, linkOwner;
    bool followed;
  };
  const TRow rows[] = {
      {"sticky, world-writable, another user's link", 01777, 0, kOther, false},
      {"sticky, world-writable, the follower's link", 01777, 0, 0, true},
      {"sticky, world-writable, the folder owner's link", 01777, kOther, kOther, true},
      {"world-writable, not sticky", 0777, 0, kOther, true},
      {"sticky, writable by its group only", 01770, 0, kOther, true},
  };
  const std::string planted =
      "refusing to follow a symbolic link that another user owns in a sticky world-writable folder";
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    testutil::WriteBytes(victim, "secret");
    ASSERT_EQ(0, ::chmod(victim.c_str(), 0600));
    const fs::path folder = dir.FilePath("shared");
    fs::remove_all(folder);
    const fs::path link = plant(folder, r.mode, r.folderOwner, r.linkOwner);
    struct stat st {};
    ASSERT_EQ(0, ::lstat(link.c_str(), &st));
    ASSERT_EQ(r.linkOwner, st.st_uid);
    // Straight, and at the end of a chain from a folder of root's own.
    for (const fs::path& via : {link, dir.FilePath("chain.txt")}) {
      SCOPED_TRACE(via.filename().string());
      fs::remove(dir.FilePath("chain.txt"));
      fs::create_symlink(link, dir.FilePath("chain.txt"));
      testutil::WriteBytes(victim, "secret");
      EXPECT_EQ(r.followed, platform::WriteFileAtomic(via.u16string(), "drawing"));
      EXPECT_EQ(r.followed ? "drawing" : "secret", testutil::ReadBytes(victim));
      if (!r.followed) {
        EXPECT_EQ(planted, platform::LastErrorText());
        EXPECT_EQ(via.u16string(), platform::LinkTarget(via.u16string()));
        std::u16string staged;
        ASSERT_TRUE(platform::CreateTemporaryFile(dir.File("x"), staged));
        EXPECT_FALSE(platform::ReplaceWithFile(staged, via.u16string()));
        EXPECT_EQ(planted, platform::LastErrorText());
        EXPECT_TRUE(platform::RemoveFile(staged));
      }
      EXPECT_TRUE(fs::is_symlink(link));
      EXPECT_EQ(std::set<std::string>{"out.txt"}, Names(folder));
      EXPECT_EQ((std::set<std::string>{"chain.txt", "shared", "victim.txt"}), Names(dir.path()));
    }
  }
}

// A lock waits for the one before it; when that holder's save has put a new
// file under the name, the waiter locks the new file, so a third waits in
// its turn. Names that are no regular file hold nothing, at once.
TEST(PlatformFileLock, WaitsForTheHolderAndFollowsTheNewFile) {
  testutil::TempDir dir;
  const std::u16string file = dir.File("JWC_TEMP.TXT");
  testutil::WriteBytes(dir.FilePath("JWC_TEMP.TXT"), "old");
  ASSERT_EQ(0, ::mkfifo(dir.FilePath("fifo").c_str(), 0600));
  for (const char* name : {"missing", "fifo", "."}) {
    SCOPED_TRACE(name);
    platform::TFileLock none;
    EXPECT_FALSE(none.Lock(dir.File(name)));
  }
  platform::TFileLock first, second, third;
  ASSERT_TRUE(first.Lock(file));
  std::atomic<bool> secondHolds{false}, thirdHolds{false};
  std::thread waiter([&] { secondHolds = second.Lock(file); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(secondHolds);
  ASSERT_TRUE(platform::WriteFileAtomic(file, "new"));  // a new file under the name
  first.Unlock();
  waiter.join();
  EXPECT_TRUE(secondHolds);
  std::thread late([&] { thirdHolds = third.Lock(file); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(thirdHolds);
  second.Unlock();
  late.join();
  EXPECT_TRUE(thirdHolds);
}

// The replaced file keeps its permissions (never set-user-ID or set-group-ID)
// and, for root, its owner.
TEST(PlatformAtomicSave, ReplacedFileKeepsModeAndOwner) {
  testutil::TempDir dir;
  const auto file = dir.FilePath("f.txt");
  struct TRow {
    mode_t before, after;
  };
  for (const TRow r : {TRow{0600, 0600}, TRow{0640, 0640}, TRow{0200, 0200}, TRow{04755, 0755}, TRow{02775, 0775}}) {
    SCOPED_TRACE(r.before);
    testutil::WriteBytes(file, "old");
    ASSERT_EQ(0, ::chmod(file.c_str(), r.before));
    ASSERT_TRUE(platform::WriteFileAtomic(file.u16string(), "new"));
    struct stat st {};
    ASSERT_EQ(0, ::stat(file.c_str(), &st));
    EXPECT_EQ(r.after, st.st_mode & 07777u);
    EXPECT_EQ("new", testutil::ReadBytes(file));
  }
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
  ASSERT_EQ(0, ::chown(file.c_str(), 1234, 5678));
  ASSERT_TRUE(platform::WriteFileAtomic(file.u16string(), "owned"));
  struct stat st {};
  ASSERT_EQ(0, ::stat(file.c_str(), &st));
  EXPECT_EQ(1234u, st.st_uid);
  EXPECT_EQ(5678u, st.st_gid);
}
#else
// Hidden and system stay; a read-only file is not replaced, as Windows
// refuses to replace it (Wine run by root would), and nothing is left.
TEST(PlatformAtomicSave, ReplacedFileKeepsItsAttributes) {
  testutil::TempDir dir;
  const std::u16string file = dir.File("f.txt");
  const std::wstring w(file.begin(), file.end());
  for (DWORD attrs : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}}) {
    SCOPED_TRACE(attrs);
    testutil::WriteBytes(dir.FilePath("f.txt"), "old");
    ASSERT_TRUE(SetFileAttributesW(w.c_str(), attrs));
    ASSERT_TRUE(platform::WriteFileAtomic(file, "new"));
    EXPECT_EQ(attrs, GetFileAttributesW(w.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    EXPECT_EQ("new", testutil::ReadBytes(dir.FilePath("f.txt")));
    SetFileAttributesW(w.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  testutil::WriteBytes(dir.FilePath("f.txt"), "old");
  ASSERT_TRUE(SetFileAttributesW(w.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(platform::WriteFileAtomic(file, "new"));
  EXPECT_EQ("old", testutil::ReadBytes(dir.FilePath("f.txt")));
  EXPECT_EQ(std::set<std::string>{"f.txt"}, Names(dir.path()));
  SetFileAttributesW(w.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Another program holding the file for a moment (an indexer, a virus
// scanner): the replace is retried for about 2 s, so a hold of 0.5 s ends in
// a save and one of 5 s in a failure after about 2 s that leaves the file
// as it was. Every share mode such a program may use.
TEST(PlatformAtomicSave, HeldFileIsRetriedForAboutTwoSeconds) {
  testutil::TempDir dir;
  const std::filesystem::path file = dir.FilePath("JWC_TEMP.TXT");
  struct TRow {
    int holdMs;
    int share;
    bool saved;
  };
  const TRow rows[] = {
      {500, 0, true}, {500, FILE_SHARE_READ, true}, {500, 7, true}, {5000, 0, false}, {5000, FILE_SHARE_READ, false}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(std::to_string(r.holdMs) + " ms, share " + std::to_string(r.share));
    testutil::WriteBytes(file, "old");
    testutil::TChild holder;
    const std::filesystem::path held = file.string() + ".held";
    ASSERT_TRUE(holder.Start({JW_HOLD_FILE, file.string(), std::to_string(r.holdMs), std::to_string(r.share)}, {},
                             dir.FilePath("hold.out"), dir.FilePath("hold.err")));
    for (int i = 0; i < 500 && !std::filesystem::exists(held); ++i) Sleep(10);
    ASSERT_TRUE(std::filesystem::exists(held));
    const ULONGLONG t0 = GetTickCount64();
    const bool saved = platform::WriteFileAtomic(file.u16string(), "new");
    const ULONGLONG ms = GetTickCount64() - t0;
    std::cout << "[ held     ] hold " << r.holdMs << " ms, share " << r.share << ": " << (saved ? "saved" : "failed")
              << " after " << ms << " ms\n";
    EXPECT_EQ(0, holder.Wait());
    EXPECT_EQ(r.saved, saved);
    EXPECT_EQ(saved ? "new" : "old", testutil::ReadBytes(file));
    if (r.saved) {
      EXPECT_LT(ms, 2500u);
    } else {
      EXPECT_GE(ms, 1900u);
      EXPECT_LT(ms, 3000u);
    }
    EXPECT_EQ((std::set<std::string>{"JWC_TEMP.TXT", "hold.err", "hold.out"}), Names(dir.path()));
  }
}
#endif

// ---- the in-place write's commit point, the lock, leftovers ------------------------

// A file of several names is written in place with its first bytes last:
// until they are written, the old first bytes (the host's "hq", after any
// byte-order mark) stand in front of the new rest, cut to its length and on
// disk; then the file is the new content.
TEST(PlatformAtomicSave, InPlaceWriteCommitsWithItsFirstBytes) {
  testutil::TempDir dir;
  namespace fs = std::filesystem;
  const fs::path file = dir.FilePath("JWC_TEMP.TXT"), other = dir.FilePath("other name.txt");
  struct TRow {
    const char* name;
    std::string before, after;
  };
  const std::string bom = "\xEF\xBB\xBF";
  const TRow rows[] = {
      {"code page, longer", "hq\r\nhk 30\r\nci 1 2 3\r\n", "hd\r\nlg0\r\nci 1 2 3\r\nci 4 5 6\r\n"},
      {"code page, shorter", "hq\r\nhk 30\r\nci 1 2 3\r\nci 4 5 6\r\n", "hd\r\nci 1 2 3\r\n"},
      {"UTF-8 with its signature", bom + "hq\r\nch 0 0 1 0 \"x\r\n", bom + "hd\r\nch 5 0 1 0 \"x\r\n"},
      {"UTF-16", B({0xFF, 0xFE, 'h', 0, 'q', 0, '\r', 0, '\n', 0, 'x', 0}),
       B({0xFF, 0xFE, 'h', 0, 'd', 0, '\r', 0, '\n', 0, 'y', 0, 'z', 0})},
      {"old shorter than the first bytes", "hq", "hd\r\nci 1 2 3\r\n"},
      {"new shorter than the first bytes", "hq\r\nci 1 2 3\r\n", "hq\r\n"},
      {"new empty", "hq\r\nci 1 2 3\r\n", ""},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    fs::remove(other);
    testutil::WriteBytes(file, r.before);
    std::error_code ec;
    fs::create_hard_link(file, other, ec);
    if (ec) GTEST_SKIP() << "no hard links here: " << ec.message();
    const size_t kept = std::min({platform::kInPlaceCommitBytes, r.before.size(), r.after.size()});
    const std::string torn = r.before.substr(0, kept) + r.after.substr(kept);
    std::vector<std::string> seen;
    platform::SetInPlaceStepProbe([&](platform::TInPlaceStep step) {
      const std::string now = testutil::ReadBytes(other);
      if (step == platform::TInPlaceStep::kBodyWritten) {
        EXPECT_EQ(r.before.substr(0, kept), now.substr(0, kept));
      } else {
        seen.push_back(now);
      }
    });
    const bool saved = platform::WriteFileAtomic(file.u16string(), r.after);
    platform::SetInPlaceStepProbe({});
    ASSERT_TRUE(saved);
    EXPECT_EQ((std::vector<std::string>{torn, r.after}), seen);
    EXPECT_EQ(r.after, testutil::ReadBytes(file));
    EXPECT_EQ((std::set<std::string>{"JWC_TEMP.TXT", "other name.txt"}), Names(dir.path()));
  }
}

// Only files this layer can prove to be a killed run's temporary files are
// named: the pattern with its check digits, a regular file, not being
// written now (the save's own file, mid-save, is not named), and on POSIX
// this user's and no link.
TEST(PlatformLeftovers, OnlyProvableLeftoversAreNamed) {
  testutil::TempDir dir;
  namespace fs = std::filesystem;
  const std::u16string beside = dir.File("JWC_TEMP.TXT");
  testutil::WriteBytes(dir.FilePath("JWC_TEMP.TXT"), "hq\r\n");
  auto MadeName = [&] {
    std::u16string path;
    EXPECT_TRUE(platform::CreateTemporaryFile(beside, path));
    return fs::path(path).filename().string();
  };
  const std::string leftover = MadeName();
  EXPECT_TRUE(leftover.size() == 16 && leftover.starts_with("~tsr") && leftover.ends_with(".tmp")) << leftover;
  // The same name with another check digit is someone else's.
  std::string forged = MadeName();
  fs::remove(dir.FilePath(forged));
  forged[11] = forged[11] == '0' ? '1' : '0';
  testutil::WriteBytes(dir.FilePath(forged), "x");
  const std::string folder = MadeName();
  fs::remove(dir.FilePath(folder));
  fs::create_directory(dir.FilePath(folder));
  for (const char* name : {"~tsr.tmp", "~tsrzzzzzzzz.tmp", "~tsr12345678.tmp.bak", "a.txt"})
    testutil::WriteBytes(dir.FilePath(name), "x");
#ifndef _WIN32
  const std::string link = MadeName();
  fs::remove(dir.FilePath(link));
  fs::create_symlink(leftover, dir.FilePath(link));
  // Being written: held as a save holds its file.
  const std::string live = MadeName();
  const int fd = ::open(dir.FilePath(live).c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(0, ::flock(fd, LOCK_EX));
#else
  const std::string live = MadeName();
  const HANDLE h = CreateFileW(dir.FilePath(live).wstring().c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
#endif
  const std::vector<std::u16string> expected = {fs::path(leftover).u16string()};
  EXPECT_EQ(expected, platform::StagingLeftovers(dir.path().u16string()));
  // Mid-save, the save's own temporary file is no leftover.
  bool asked = false;
  ASSERT_TRUE(platform::WriteFileAtomicPieces(beside, [&](std::string_view& piece, bool&) {
    if (asked) return false;
    asked = true;
    EXPECT_EQ(expected, platform::StagingLeftovers(dir.path().u16string()));
    piece = "hd\r\n";
    return true;
  }));
#ifndef _WIN32
  ::close(fd);
#else
  CloseHandle(h);
#endif
  std::vector<std::u16string> both = {fs::path(leftover).u16string(), fs::path(live).u16string()};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(both, platform::StagingLeftovers(dir.path().u16string()));
  EXPECT_EQ(std::vector<std::u16string>{}, platform::StagingLeftovers(dir.File("missing")));
}

// TryLock does not wait; Lock waits, and tells its caller once when the wait
// lasts, then goes on waiting until the holder lets go. A lock taken at once
// tells nothing. (Each lock is taken and released on one thread.)
TEST(PlatformFileLock, TryDoesNotWaitAndALongWaitIsTold) {
  testutil::TempDir dir;
  const std::u16string file = dir.File("JWC_TEMP.TXT");
  testutil::WriteBytes(dir.FilePath("JWC_TEMP.TXT"), "hq\r\n");
  platform::TFileLock missing;
  EXPECT_EQ(platform::TFileLock::TTry::kFailed, missing.TryLock(dir.File("missing")));
  std::atomic<int> told{0};
  {
    platform::TFileLock alone;
    ASSERT_TRUE(alone.Lock(file, [&] { ++told; }));
    EXPECT_EQ(0, told);
  }
  platform::TFileLock holder;
  ASSERT_EQ(platform::TFileLock::TTry::kHeld, holder.TryLock(file));
  std::atomic<bool> busy{false}, held{false};
  std::thread waiter([&] {
    platform::TFileLock lock;
    busy = lock.TryLock(file) == platform::TFileLock::TTry::kBusy;
    held = lock.Lock(file, [&] { ++told; });
  });
  // Released only once the waiter has been told that it waits.
  for (int i = 0; i < 1000 && told == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(1, told);
  EXPECT_FALSE(held);
  holder.Unlock();
  waiter.join();
  EXPECT_TRUE(busy);
  EXPECT_TRUE(held);
  EXPECT_EQ(1, told);
  EXPECT_EQ(platform::TFileLock::TTry::kHeld, holder.TryLock(file));  // released with the waiter's end
}

#ifndef _WIN32
// Someone who may only read the file cannot hold up a writer's lock with
// flock.
TEST(PlatformFileLock, AReadersFlockDoesNotHoldItUp) {
  testutil::TempDir dir;
  const std::filesystem::path path = dir.FilePath("JWC_TEMP.TXT");
  testutil::WriteBytes(path, "hq\r\n");
  const int reader = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(0, ::flock(reader, LOCK_EX));
  platform::TFileLock writer;
  EXPECT_EQ(platform::TFileLock::TTry::kHeld, writer.TryLock(path.u16string()));
  ::close(reader);
}

// A file that this user cannot write is locked with flock, and two such
// locks wait for each other.
TEST(PlatformFileLock, AFileThisUserCannotWriteIsLockedToo) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write every file";
  testutil::TempDir dir;
  const std::filesystem::path path = dir.FilePath("JWC_TEMP.TXT");
  testutil::WriteBytes(path, "hq\r\n");
  ASSERT_EQ(0, ::chmod(path.c_str(), 0444));
  platform::TFileLock first, second;
  EXPECT_EQ(platform::TFileLock::TTry::kHeld, first.TryLock(path.u16string()));
  EXPECT_EQ(platform::TFileLock::TTry::kBusy, second.TryLock(path.u16string()));
  first.Unlock();
  EXPECT_EQ(platform::TFileLock::TTry::kHeld, second.TryLock(path.u16string()));
}
#endif

}  // namespace
