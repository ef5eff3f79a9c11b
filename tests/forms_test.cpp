// The char-text forms of the reads and the save (UTF-8 names, as main's
// argv gives them) and the results' messages in UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "tests/testutil.h"
#include "tsurane/exchange/JwwGaibu.h"

namespace {

const std::string kFile = "\xEF\xBB\xBFhq\r\nhp1 1 2\r\n0 0 10 0\r\n";
// The file as S_EntAll writes it back after "hd".
const std::string kWritten = "\xEF\xBB\xBFhd\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\n0 0 10 0\r\n";

// A name beyond ASCII, given as UTF-8 bytes.
const std::string kName = "\xE5\x9B\xB3\xE9\x9D\xA2 1.txt";  // "図面 1.txt"

void WriteBack(TJGdata& g) {
  g.StopEmission = nullptr;
  g.S_Init();
  g.SendMem(u"hd");
  g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
}

TEST(CharForms, ReadAndSaveByAUtf8NameAsCharPointerAndAsString) {
  testutil::TempDir dir;
  const std::string name = testutil::Utf8(dir.File("")) + kName;
  testutil::WriteBytes(dir.path() / std::filesystem::path(u"図面 1.txt"), kFile);

  TJGdata byPointer;
  ASSERT_TRUE(byPointer.OpenTempFile(name.c_str()));
  EXPECT_EQ(1, byPointer.EntLineN);
  TJGdata byString;
  EXPECT_TRUE(byString.ReadTempFile(name).complete());
  EXPECT_EQ(1, byString.EntLineN);
  TJGdata byPointerResult;
  EXPECT_TRUE(byPointerResult.ReadTempFile(name.c_str()).complete());
  TJGdata byStringBool;
  EXPECT_TRUE(byStringBool.OpenTempFile(name));

  WriteBack(byPointer);
  ASSERT_TRUE(byPointer.SaveTempFile(name.c_str()));
  EXPECT_EQ(kWritten, testutil::ReadBytes(dir.path() / std::filesystem::path(u"図面 1.txt")));
  testutil::WriteBytes(dir.path() / std::filesystem::path(u"図面 1.txt"), kFile);
  WriteBack(byString);
  ASSERT_TRUE(byString.SaveTempFile(name));
  EXPECT_EQ(kWritten, testutil::ReadBytes(dir.path() / std::filesystem::path(u"図面 1.txt")));
}

TEST(CharForms, ANullOrMissingNameFailsAsTheOtherFormsDo) {
  testutil::TempDir dir;
  TJGdata g;
  EXPECT_FALSE(g.OpenTempFile(static_cast<const char*>(nullptr)));
  EXPECT_EQ(TJwwReadStatus::Missing, g.LastRead().status);
  EXPECT_FALSE(g.OpenTempFile(std::string()));
  EXPECT_EQ(TJwwReadStatus::Missing, g.LastRead().status);
  EXPECT_EQ(TJwwReadStatus::Missing, g.ReadTempFile(testutil::Utf8(dir.File("none.txt"))).status);
  EXPECT_FALSE(g.SaveTempFile(static_cast<const char*>(nullptr)));
  EXPECT_EQ(TJwwSaveStatus::NotAFile, g.LastSave().status);
  EXPECT_FALSE(g.SaveTempFile(testutil::Utf8(dir.File(""))));  // the folder itself
  EXPECT_EQ(TJwwSaveStatus::NotAFile, g.LastSave().status);
}

TEST(MessageUtf8, IsMessageInUtf8) {
  struct TRow {
    const char* expected;
    TJwwReadStatus status;
    std::u16string system;
  };
  for (const TRow& r :
       {TRow{"file not found", TJwwReadStatus::Missing, u""},
        TRow{"cannot be read (アクセスが拒否されました)", TJwwReadStatus::Unreadable, u"アクセスが拒否されました"},
        TRow{"cannot be read (\xEF\xBF\xBD)", TJwwReadStatus::Unreadable, u"\xD800"}}) {
    SCOPED_TRACE(r.expected);
    TJwwReadResult read;
    read.status = r.status;
    read.systemMessage = r.system;
    EXPECT_EQ(r.expected, read.MessageUtf8());
  }
  TJwwSaveResult save;
  save.status = TJwwSaveStatus::Unwritable;
  save.systemMessage = u"ディスクがいっぱいです";
  EXPECT_EQ("cannot be written (ディスクがいっぱいです)", save.MessageUtf8());
}

}  // namespace
