// TForm1 on the headless backend: the show and close handlers, the
// exchange file and the settings file, on real files in a fresh folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "app/Unit1.h"
#include "app/Words.h"
#include "src/platform/TestHooks.h"
#include "tests/app/small_files.h"
#include "tests/testutil.h"
#include "tsurane/platform/Platform.h"
#include "ui/headless/Headless.h"

namespace {

using testutil::FixtureBytes;
using testutil::kBom;
using testutil::ReadBytes;
using testutil::WriteBytes;

// The program as if installed in a fresh folder: Tsurane.exe, its settings
// file Tsurane.dat and the exchange file JWC_TEMP.TXT beside it.
class TForm1Test : public testing::Test {
 protected:
  void SetUp() override {
    headless::ClearRepaintLog();
    Application->Reset();
  }
  void TearDown() override {
    Application->Reset();
    Form1 = nullptr;
  }

  // Program entry as the window's main does it, then the window is shown.
  TForm1* Start() {
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    Application->CreateForm(Form1);
    Form1->Files.ExeName = dir.File("Tsurane.exe");
    Application->Run();
    return Form1;
  }

  std::filesystem::path Temp() const { return dir.FilePath("JWC_TEMP.TXT"); }
  std::filesystem::path Dat() const { return dir.FilePath("Tsurane.dat"); }

  testutil::TempDir dir;
};

TEST_F(TForm1Test, ShowSetsPathsAndEmptiesTheLabel) {
  WriteBytes(Temp(), FixtureBytes("app_mixed.txt"));
  TForm1* f = Start();
  EXPECT_EQ(u"Tsurane - 文字位置整理", f->Caption());
  EXPECT_EQ((dir.path() / "").u16string(), f->AppPath);
  EXPECT_EQ(dir.File("Tsurane.dat"), f->DatFile);
  EXPECT_EQ(u"", f->LabelM->Caption());
  EXPECT_FALSE(f->OKflag);
  ASSERT_NE(nullptr, f->Job);
  EXPECT_FALSE(f->Closed());
  // Defaults without a settings file.
  EXPECT_EQ(50, f->Left());
  EXPECT_EQ(50, f->Top());
  EXPECT_EQ(0, f->RadioGroup1->ItemIndex());
}

// Without a redirection the running program's path decides: this test
// program ("app_test", or "app_test.exe" on Windows) has app_test.dat.
TEST_F(TForm1Test, PathsOfTheRunningProgram) {
  Application->CreateForm(Form1);
  Form1->Files.UseDatFile = false;
  Form1->Show();
  ASSERT_FALSE(Form1->AppPath.empty());
  const char16_t last = Form1->AppPath.back();
  EXPECT_TRUE(last == u'/' || last == u'\\');
  EXPECT_EQ(Form1->AppPath + u"app_test.dat", Form1->DatFile);
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(Form1->AppPath)));
  Form1->Close();
}

TEST_F(TForm1Test, DesignedControls) {
  TForm1* f = Start();
  struct TRow {
    int32_t left, top, width, height;
    const TControl* c;
  };
  const TRow rows[] = {
      {0, 0, 285, 87, f->Panel1},  {8, 8, 273, 49, f->RadioGroup1}, {1, 70, 283, 16, f->LabelM},
      {0, 87, 285, 41, f->Panel2}, {4, 4, 85, 35, f->Button1},      {100, 4, 130, 35, f->Button2},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(testing::Message() << "control at " << r.left << "," << r.top);
    EXPECT_EQ(r.left, r.c->Left());
    EXPECT_EQ(r.top, r.c->Top());
    EXPECT_EQ(r.width, r.c->Width());
    EXPECT_EQ(r.height, r.c->Height());
  }
  EXPECT_EQ(285, f->Width());
  EXPECT_EQ(128, f->Height());
  EXPECT_EQ(f->Button1, f->DefaultButton());
  EXPECT_EQ(f->Button2, f->CancelButton());
  // The order Tab visits them in; the label ties with the group and follows it.
  EXPECT_EQ((std::vector<TControl*>{f->Panel1, f->Panel2}), f->InTabOrder());
  EXPECT_EQ((std::vector<TControl*>{f->RadioGroup1, f->LabelM}), f->Panel1->InTabOrder());
  EXPECT_EQ((std::vector<TControl*>{f->Button1, f->Button2}), f->Panel2->InTabOrder());
}

// Only OK writes the exchange file; every close writes the settings file.
TEST_F(TForm1Test, EveryWayOfClosing) {
  struct TRow {
    bool written;
    const char* how;
    std::function<void(TForm1&)> close;
  };
  const TRow rows[] = {
      {false, "close box", [](TForm1& f) { f.Close(); }},
      {false, "Cancel", [](TForm1& f) { f.Button2->Click(); }},
      {false, "Escape", [](TForm1& f) { f.CancelButton()->Click(); }},
      {true, "OK", [](TForm1& f) { f.Button1->Click(); }},
      {true, "Enter", [](TForm1& f) { f.DefaultButton()->Click(); }},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.how);
    Application->Reset();
    WriteBytes(Temp(), FixtureBytes("app_mixed.txt"));
    std::filesystem::remove(Dat());
    TForm1* f = Start();
    f->RadioGroup1->SetItemIndex(1);
    r.close(*f);
    EXPECT_TRUE(f->Closed());
    EXPECT_EQ(nullptr, f->Job);
    const std::string after = ReadBytes(Temp());
    if (r.written) {
      EXPECT_EQ("hd\r\n", after.substr(0, 4));
    } else {
      EXPECT_EQ(FixtureBytes("app_mixed.txt"), after);
    }
    EXPECT_EQ(kBom + "50\r\n50\r\n1\r\n", ReadBytes(Dat()));
  }
}

// A read that keeps OK from its job: the label says why, OK (button and
// Enter) is disabled; Cancel, Escape and the close box work as always, the
// file stays as it was, the settings are written, the exit status is 0.
TEST_F(TForm1Test, AReadThatKeepsOkFromItsJobIsToldAndOkIsDisabled) {
  struct TRow {
    std::u16string label;
    TJwwReadStatus status;
    std::function<void(const std::filesystem::path&)> prepare;
    std::function<void(TForm1&)> close;
  };
  const std::string withNul =
      FixtureBytes("app_mixed.txt").substr(0, 40) + std::string(1, '\0') + FixtureBytes("app_mixed.txt").substr(40);
  const TRow rows[] = {
      {u"JWC_TEMP.TXT がありません", TJwwReadStatus::Missing, [](const std::filesystem::path&) {},
       [](TForm1& f) { f.Button2->Click(); }},
      {u"JWC_TEMP.TXT はファイルではありません", TJwwReadStatus::NotAFile,
       [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
       [](TForm1& f) { f.CancelButton()->Click(); }},
      {u"JWC_TEMP.TXT が途中で終わっています", TJwwReadStatus::EndedAtNul,
       [&](const std::filesystem::path& p) { WriteBytes(p, withNul); }, [](TForm1& f) { f.Close(); }},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(testutil::Utf8(r.label));
    Application->Reset();
    std::filesystem::remove_all(Temp());
    std::filesystem::remove(Dat());
    r.prepare(Temp());
    const bool existed = std::filesystem::is_regular_file(Temp());
    TForm1* f = Start();
    EXPECT_EQ(r.status, f->TempFileRead.status);
    EXPECT_EQ(r.label, f->LabelM->Caption());
    EXPECT_FALSE(f->Button1->Enabled());
    EXPECT_TRUE(f->Button2->Enabled());
    f->RadioGroup1->SetItemIndex(1);
    f->Button1->Click();
    f->DefaultButton()->Click();
    EXPECT_FALSE(f->Closed());
    r.close(*f);
    EXPECT_TRUE(f->Closed());
    EXPECT_FALSE(f->OkResult.saved);
    EXPECT_EQ(0, f->ExitCode());
    if (existed) {
      EXPECT_EQ(withNul, ReadBytes(Temp()));
    }
    EXPECT_EQ(existed || r.status == TJwwReadStatus::NotAFile, std::filesystem::exists(Temp()));
    EXPECT_EQ(kBom + "50\r\n50\r\n1\r\n", ReadBytes(Dat()));
  }
}

// A complete read of a file that does not look like the host's, or whose
// answer leaves entities out: a warning in the label, OK as always.
TEST_F(TForm1Test, AFileNotFromTheHostIsWarnedOf) {
  struct TRow {
    std::u16string label;
    std::string bytes;
  };
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : std::u16string(u"hq\r\nhp1 1 2\r\nch 1 2 3 0 \"한😀\r\n"))
    utf16 += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  const TRow rows[] = {
      // Characters that the answer's code page cannot hold: "한", "😀", and
      // the last byte of "、" in UTF-8 read as code page 932.
      {u"注意：2 文字は「?」になります", utf16},
      {u"注意：1 文字は「?」になります", "hq\r\nhp1 1 2\r\nch 0 0 1 0 \"\xE6\x97\xA5\xE6\x9C\xAC\xE3\x80\x81\r\n"},
      {u"", FixtureBytes("app_mixed.txt")},
      {u"注意：先頭が hq ではありません", "hp1 1 2\r\nch 0 0 1 0 \"a\r\n"},
      // What the answer cannot write back, the host removes.
      {u"注意：6 個の図形は書き戻せず消えます",
       "hq\r\nBL 10 20 \"door\r\n1 1 1 1\r\nci 5 5 0\r\nch 1 2 3 0 \"\r\nch 1 2 0 0 \"v\r\nsl 0 0 0 0\r\nhp1 50 "
       "50\r\n"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(testutil::Utf8(r.label));
    Application->Reset();
    WriteBytes(Temp(), r.bytes);
    TForm1* f = Start();
    EXPECT_EQ(r.label, f->LabelM->Caption());
    EXPECT_TRUE(f->Button1->Enabled());
    f->Button1->Click();
    EXPECT_TRUE(f->Closed());
    EXPECT_EQ(0, f->ExitCode());
    const std::string answer = ReadBytes(Temp());
    EXPECT_EQ("hd\r\n", answer.substr(0, 4));
    // The count at show made an answer and threw it away: one answer only.
    EXPECT_EQ(std::string::npos, answer.find("hd\r\n", 1));
    EXPECT_EQ(r.bytes == utf16, answer.find("\"??\r\n") != std::string::npos);
  }
}

// A file OK cannot answer, as the command line refuses it: already answered
// (OK would answer the answer), or without point 1 (every text would go to
// the origin). The status line says why, OK is disabled, Cancel writes the
// settings and leaves the file as it was.
TEST_F(TForm1Test, AFileOkCannotAnswerIsRefused) {
  struct TRow {
    std::u16string label;
    std::string bytes;
  };
  const TRow rows[] = {
      {u"処理済みです（先頭が hd、OKは無効）", "hd\r\nhp1 1 2\r\nch 0 0 1 0 \"a\r\n"},
      {u"処理済みです（先頭が hd、OKは無効）", "hd\r\nch 0 0 1 0 \"a\r\n"},
      {u"指示点1がありません（OKは無効）", "hq\r\nch 0 0 1 0 \"a\r\n"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.bytes);
    Application->Reset();
    WriteBytes(Temp(), r.bytes);
    TForm1* f = Start();
    EXPECT_EQ(r.label, f->LabelM->Caption());
    EXPECT_FALSE(f->Button1->Enabled());
    f->Button1->Click();
    f->DefaultButton()->Click();
    EXPECT_FALSE(f->Closed());
    f->Button2->Click();
    EXPECT_TRUE(f->Closed());
    EXPECT_EQ(0, f->ExitCode());
    EXPECT_EQ(r.bytes, ReadBytes(Temp()));
  }
}

#ifdef _WIN32
// Another process holds the file without sharing while the tool starts.
TEST_F(TForm1Test, OkAfterTheFileWasHeldWithoutSharingWritesNothing) {
  WriteBytes(Temp(), FixtureBytes("app_mixed.txt"));
  HANDLE h =
      CreateFileW(Temp().wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  TForm1* f = Start();
  CloseHandle(h);  // released before OK, as the other process would be
  EXPECT_EQ(TJwwReadStatus::Unreadable, f->TempFileRead.status);
  EXPECT_EQ(0u, f->LabelM->Caption().find(u"JWC_TEMP.TXT を読めません：")) << testutil::Utf8(f->LabelM->Caption());
  EXPECT_FALSE(f->Button1->Enabled());
  f->Button2->Click();
  EXPECT_FALSE(f->OkResult.saved);
  EXPECT_EQ(FixtureBytes("app_mixed.txt"), ReadBytes(Temp()));
  EXPECT_EQ(kBom + "50\r\n50\r\n0\r\n", ReadBytes(Dat()));
}
#endif

// Memory running out inside a command on OK: nothing written, the window
// stays with the reason and OK disabled; closing it then writes the
// settings and nothing else, with exit status 1.
TEST_F(TForm1Test, OutOfMemoryDuringOkLeavesTheFileAsTheHostWroteIt) {
  WriteBytes(Temp(), FixtureBytes("app_mixed.txt"));
  Application->CreateForm(Form1);
  Form1->Files.ExeName = dir.File("Tsurane.exe");
  Form1->StopEmission = []() -> bool { throw std::bad_alloc(); };
  Form1->Show();
  ASSERT_TRUE(Form1->TempFileRead.complete());
  Form1->Button1->Click();
  EXPECT_FALSE(Form1->Closed());
  EXPECT_EQ(u"保存失敗：メモリが足りません", Form1->LabelM->Caption());
  EXPECT_FALSE(Form1->Button1->Enabled());
  EXPECT_TRUE(Form1->OkResult.outOfMemory);
  EXPECT_FALSE(Form1->OkResult.saved);
  EXPECT_EQ(nullptr, Form1->Job);
  EXPECT_FALSE(std::filesystem::exists(Dat()));
  Form1->Close();
  EXPECT_TRUE(Form1->Closed());
  EXPECT_EQ(1, Form1->ExitCode());
  EXPECT_EQ(FixtureBytes("app_mixed.txt"), ReadBytes(Temp()));
  EXPECT_EQ(kBom + "50\r\n50\r\n0\r\n", ReadBytes(Dat()));
}

// A save that fails: the window stays with the system's reason and OK
// disabled; closing it then leaves the exchange file as the failed save
// left it (deleted where it could be, so that the host reports that the
// transform did not run) and writes the settings; exit status 1.
TEST_F(TForm1Test, AFailedSaveIsToldAndTheWindowStays) {
  WriteBytes(Temp(), FixtureBytes("app_mixed.txt"));
  TForm1* f = Start();
#ifdef _WIN32
  // Windows does not replace a read-only file.
  std::filesystem::permissions(Temp(), std::filesystem::perms::owner_read);
  f->Button1->Click();
  std::filesystem::permissions(Temp(), std::filesystem::perms::owner_all);
  const std::u16string label = f->LabelM->Caption();
  EXPECT_EQ(0u, label.find(u"保存失敗：")) << testutil::Utf8(label);
  EXPECT_GT(label.size(), 5u);
  const bool deleted = false;
#else
  ASSERT_TRUE(testutil::WithSmallFiles([f] { f->Button1->Click(); }));
  EXPECT_EQ(u"保存失敗：ファイルが大きすぎます", f->LabelM->Caption());
  const bool deleted = true;
#endif
  EXPECT_FALSE(f->Closed());
  EXPECT_FALSE(f->Button1->Enabled());
  EXPECT_FALSE(std::filesystem::exists(Dat()));
  f->DefaultButton()->Click();
  EXPECT_FALSE(f->Closed());
  f->CancelButton()->Click();
  EXPECT_TRUE(f->Closed());
  EXPECT_EQ(1, f->ExitCode());
  EXPECT_EQ(!deleted, std::filesystem::exists(Temp()));
  if (!deleted) {
    EXPECT_EQ(FixtureBytes("app_mixed.txt"), ReadBytes(Temp()));
  }
  EXPECT_EQ(kBom + "50\r\n50\r\n0\r\n", ReadBytes(Dat()));
}

// The window stops the emission on Escape; a caller without a keyboard
// (the command line) supplies none and is never stopped.
TEST_F(TForm1Test, StopOfTheEmissionIsTheCallers) {
  const std::string expected = [&] {
    WriteBytes(Temp(), FixtureBytes("app_mixed.txt"));
    Start()->Button1->Click();
    return ReadBytes(Temp());
  }();
  platform::SetEscapeKeyProbe([] { return true; });
  for (const bool none : {false, true}) {
    SCOPED_TRACE(none ? "none" : "Escape");
    Application->Reset();
    WriteBytes(Temp(), FixtureBytes("app_mixed.txt"));
    Application->CreateForm(Form1);
    Form1->Files.ExeName = dir.File("Tsurane.exe");
    if (none) Form1->StopEmission = {};
    Form1->Show();
    Form1->Button1->Click();
    // Stopped: the buffer is emptied and only the closing layers follow.
    EXPECT_EQ(none ? expected : std::string("lg0\r\nly0\r\n"), ReadBytes(Temp()));
  }
  platform::SetEscapeKeyProbe({});
}

TEST_F(TForm1Test, MissingExchangeFileCancelWritesNothing) {
  TForm1* f = Start();
  f->Button2->Click();
  EXPECT_EQ(0, f->ExitCode());
  EXPECT_FALSE(std::filesystem::exists(Temp()));
  EXPECT_EQ(kBom + "50\r\n50\r\n0\r\n", ReadBytes(Dat()));
}

TEST_F(TForm1Test, StatusTextsArePaintedBeforeEachStep) {
  WriteBytes(Temp(), FixtureBytes("app_mixed.txt"));
  TForm1* f = Start();
  EXPECT_TRUE(headless::RepaintLog().empty());
  f->Button1->Click();
  const std::vector<std::u16string> expected = {u"文字位置変更中です", u"ファイル生成中です"};
  EXPECT_EQ(expected, headless::RepaintLog());
}

// The choice is read when the window closes, and OK writes every entity back
// after "hd": texts moved, everything else as read, in file order.
TEST_F(TForm1Test, OkAlignsWithTheChoiceAtClose) {
  struct TRow {
    int32_t choice;
  };
  for (const TRow& r : {TRow{0}, TRow{1}}) {
    SCOPED_TRACE(r.choice);
    Application->Reset();
    WriteBytes(Temp(), FixtureBytes("app_mixed.txt"));
    TJGdata before;
    ASSERT_TRUE(before.OpenTempFile(Temp().u16string()));
    TForm1* f = Start();
    f->RadioGroup1->SetItemIndex(1 - r.choice);
    f->RadioGroup1->SetItemIndex(r.choice);
    f->Button1->Click();
    const std::string bytes = ReadBytes(Temp());
    EXPECT_EQ("hd\r\n", bytes.substr(0, 4));
    EXPECT_NE(0, bytes.compare(0, 3, kBom));

    TJGdata after;
    ASSERT_TRUE(after.OpenTempFile(Temp().u16string()));
    ASSERT_EQ(before.EntN, after.EntN);
    for (int32_t i = 0; i < before.EntN; ++i) {
      EXPECT_EQ(before.EntNo[i].yn, after.EntNo[i].yn) << i;
      EXPECT_EQ(before.EntNo[i].no, after.EntNo[i].no) << i;
    }
    ASSERT_EQ(3, after.EntTextN);
    for (int32_t i = 0; i < 3; ++i) {
      const TJwwEntText &b = before.EntText[i], &a = after.EntText[i];
      EXPECT_EQ(r.choice == 0 ? 25.0 : b.x1, a.x1) << i;
      EXPECT_EQ(r.choice == 0 ? b.y1 : 60.0, a.y1) << i;
      EXPECT_EQ(b.x2, a.x2) << i;
      EXPECT_EQ(b.y2, a.y2) << i;
      EXPECT_EQ(b.st, a.st) << i;
      EXPECT_EQ(b.att.Col, a.att.Col) << i;
      EXPECT_EQ(b.att.Lay, a.att.Lay) << i;
    }
    ASSERT_EQ(1, after.EntDimN);
    EXPECT_EQ(before.EntDim[0].txt.x1, after.EntDim[0].txt.x1);
    EXPECT_EQ(before.EntDim[0].txt.y1, after.EntDim[0].txt.y1);
    EXPECT_EQ(before.EntDim[0].txt.st, after.EntDim[0].txt.st);
    ASSERT_EQ(1, after.EntLineN);
    EXPECT_EQ(100.0, after.EntLine[0].x2);
    ASSERT_EQ(1, after.EntCircN);
    EXPECT_EQ(10.0, after.EntCirc[0].cr);
  }
}

// A file read as UTF-8 is written back as UTF-8 with its signature.
TEST_F(TForm1Test, Utf8InUtf8Out) {
  WriteBytes(Temp(), kBom + "hq\r\nhp1 5 6\r\nch 1 2 3 0 \"\xE6\x96\x87\xE5\xAD\x97\r\n");
  Start()->Button1->Click();
  const std::string bytes = ReadBytes(Temp());
  EXPECT_EQ(kBom + "hd\r\n", bytes.substr(0, 7));
  EXPECT_NE(std::string::npos, bytes.find("\"\xE6\x96\x87\xE5\xAD\x97\r\n"));
}

TEST_F(TForm1Test, SettingsFile) {
  struct TRow {
    int32_t left, top, choice;
    std::string writtenBack;  // after closing without moving the window
    const char* what;
    std::string content;  // empty: no settings file
  };
  const TRow rows[] = {
      {50, 50, 0, "50\r\n50\r\n0\r\n", "none", ""},
      {120, 80, 1, "120\r\n80\r\n1\r\n", "plain", "120\r\n80\r\n1\r\n"},
      {120, 80, 1, "120\r\n80\r\n1\r\n", "signature, LF, no final break", kBom + "120\n80\n1"},
      {120, 80, 1, "120\r\n80\r\n1\r\n", "CR only", "120\r80\r1\r"},
      {120, 80, 1, "120\r\n80\r\n1\r\n", "UTF-16 LE",
       std::string("\xFF\xFE"
                   "1\0"
                   "2\0"
                   "0\0\r\0\n\0"
                   "8\0"
                   "0\0\r\0\n\0"
                   "1\0",
                   22)},
      {10, 20, 1, "10\r\n20\r\n1\r\n", "choice 5", "10\r\n20\r\n5\r\n"},
      {10, 20, -1, "10\r\n20\r\n-1\r\n", "choice -3", "10\r\n20\r\n-3\r\n"},
      {-40, 20, -1, "-40\r\n20\r\n-1\r\n", "negative position, no choice", "-40\r\n20\r\n-1\r\n"},
      {120, 80, 0, "120\r\n80\r\n0\r\n", "two lines", "120\r\n80\r\n"},
      {0, 80, 1, "0\r\n80\r\n1\r\n", "left not a number", "abc\r\n80\r\n1\r\n"},
      {120, 0, 0, "120\r\n0\r\n0\r\n", "empty lines", "120\r\n\r\n\r\n"},
      {7, 8, 1, "7\r\n8\r\n1\r\n", "lines after the third", "7\r\n8\r\n1\r\n999\r\nzzz\r\n"},
      {255, 50, 0, "255\r\n50\r\n0\r\n", "hexadecimal and spaces", "  $FF\r\n 50\r\n0x0\r\n"},
      {50, 50, 0, "50\r\n50\r\n0\r\n", "empty file", "x"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.what);
    Application->Reset();
    std::filesystem::remove(Dat());
    if (!r.content.empty()) WriteBytes(Dat(), r.content == "x" ? "" : r.content);
    TForm1* f = Start();
    EXPECT_EQ(r.left, f->Left());
    EXPECT_EQ(r.top, f->Top());
    EXPECT_EQ(r.choice, f->RadioGroup1->ItemIndex());
    f->Button2->Click();
    EXPECT_EQ(kBom + r.writtenBack, ReadBytes(Dat()));
  }
}

// A large settings file is read only as far as its first three lines: its
// size costs nothing, OK works, and a line the bound cuts is no line.
TEST_F(TForm1Test, ALargeSettingsFileCostsNothing) {
  struct TRow {
    int32_t left, top, choice;
    const char* what;
    std::string content;
  };
  const TRow rows[] = {
      {120, 80, 1, "three lines, then 40 MB of line breaks", "120\r\n80\r\n1\r\n" + std::string(40 << 20, '\n')},
      {120, 80, 0, "two lines, then one line of 40 MB", "120\r\n80\r\n" + std::string(40 << 20, '7')},
      {50, 50, 0, "one line of 40 MB", std::string(40 << 20, '7')},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.what);
    Application->Reset();
    WriteBytes(Dat(), r.content);
    WriteBytes(Temp(), FixtureBytes("app_mixed.txt"));
    TForm1* f = Start();
    EXPECT_EQ(r.left, f->Left());
    EXPECT_EQ(r.top, f->Top());
    EXPECT_EQ(r.choice, f->RadioGroup1->ItemIndex());
    EXPECT_TRUE(f->TempFileRead.complete());
    EXPECT_EQ(u"", f->LabelM->Caption());
    f->Button1->Click();
    EXPECT_TRUE(f->Closed());
    EXPECT_EQ("hd\r\n", ReadBytes(Temp()).substr(0, 4));
    EXPECT_EQ(
        kBom + std::to_string(r.left) + "\r\n" + std::to_string(r.top) + "\r\n" + std::to_string(r.choice) + "\r\n",
        ReadBytes(Dat()));
  }
}

TEST_F(TForm1Test, SettingsRecordTheWindowAtClose) {
  WriteBytes(Temp(), FixtureBytes("app_mixed.txt"));
  TForm1* f = Start();
  f->SetLeft(300);
  f->SetTop(-12);
  f->RadioGroup1->SetItemIndex(-1);
  f->Close();
  EXPECT_EQ(kBom + "300\r\n-12\r\n-1\r\n", ReadBytes(Dat()));
  EXPECT_EQ(FixtureBytes("app_mixed.txt"), ReadBytes(Temp()));
}

// A settings file that cannot be saved is not left behind: here its name is
// taken by a folder, so the save fails and nothing of that name is a file.
TEST_F(TForm1Test, SettingsSaveFailureLeavesNoFile) {
  std::filesystem::create_directory(Dat());
  Start()->Close();
  EXPECT_TRUE(std::filesystem::is_directory(Dat()));
}

#ifndef _WIN32
// A settings file whose save fails is deleted, so the next start falls back
// to the defaults instead of reading stale or broken lines. The save fails
// here because the process may write no file beyond 4 bytes (RLIMIT_FSIZE).
TEST_F(TForm1Test, FailedSettingsSaveDeletesTheFile) {
  const std::filesystem::path dat = dir.FilePath("Tsurane.dat");
  WriteBytes(dat, "120\r\n80\r\n1\r\n");
  Application->CreateForm(Form1);
  Form1->Files.ExeName = dir.File("Tsurane.exe");
  Form1->Show();
  EXPECT_EQ(120, Form1->Left());
  ASSERT_TRUE(testutil::WithSmallFiles([] { Form1->Close(); }));
  EXPECT_FALSE(std::filesystem::exists(dat));
}
#endif

}  // namespace

namespace {

// Where a stored window place opens: on a work area it touches, else moved
// onto the nearest one; no overflow at the ends of the 32-bit range.
// No ASCII letter: the words are Japanese (digits, signs and file names
// like JWC_TEMP.TXT aside).
bool Japanese(const std::u16string& s) {
  bool any = false;
  for (char16_t c : s) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return false;
    any = any || c >= 0x3000;
  }
  return any;
}

// Every reason the window can show for a failed save is Japanese: the save
// layer's own statuses, the platform layer's own reasons, and what the
// system says for each error a save can meet (the C library's own words).
TEST(SaveReasons, EveryReasonTheWindowCanShowIsJapanese) {
  std::vector<std::u16string> reasons = {u"the file is read-only", u"not a regular file", u"is a directory",
                                         u"refusing to follow a symbolic link that another user owns in a sticky "
                                         u"world-writable folder"};
#ifndef _WIN32
  for (int e : {ENOSPC, EFBIG, EDQUOT, EACCES, EPERM, EROFS, ENOENT, EISDIR, ENOTDIR, ELOOP, ENAMETOOLONG, EIO, ETXTBSY,
                EBUSY, ENOMEM}) {
    reasons.push_back(platform::PathFromBytes(std::strerror(e)));
  }
#endif
  for (const std::u16string& r : reasons) {
    SCOPED_TRACE(testutil::Utf8(r));
    TJobResult job;
    job.ran = true;
    job.save.status = TJwwSaveStatus::Unwritable;
    job.save.systemMessage = r;
    const std::u16string words = OkFailureWords(job);
    EXPECT_EQ(0u, words.find(u"保存失敗：")) << testutil::Utf8(words);
    EXPECT_TRUE(Japanese(words)) << testutil::Utf8(words);
  }
  for (TJwwSaveStatus status : {TJwwSaveStatus::NotAFile, TJwwSaveStatus::Unwritable, TJwwSaveStatus::NoEncoder,
                                TJwwSaveStatus::OutOfMemory, TJwwSaveStatus::NotSaved}) {
    TJobResult job;
    job.ran = true;
    job.save.status = status;
    EXPECT_TRUE(Japanese(OkFailureWords(job))) << testutil::Utf8(OkFailureWords(job));
  }
  TJobResult memory;
  memory.outOfMemory = true;
  EXPECT_EQ(u"保存失敗：メモリが足りません", OkFailureWords(memory));
}

#ifndef _WIN32
// Real saves that fail, as the window meets them: the reason it shows is
// Japanese every time.
TEST(SaveReasons, RealFailedSavesAreToldInJapanese) {
  testutil::TempDir dir;
  std::filesystem::create_directory(dir.FilePath("folder"));
  WriteBytes(dir.FilePath("read-only.txt"), "old");
  std::filesystem::permissions(dir.FilePath("read-only.txt"), std::filesystem::perms::owner_read);
  struct TRow {
    std::u16string expected;
    std::u16string target;
    bool small;
  };
  const TRow rows[] = {
      {u"保存失敗：読み取り専用のファイルです", dir.File("read-only.txt"), false},
      {u"保存失敗：ファイルではありません", dir.File("folder"), false},
      {u"保存失敗：ファイルまたはフォルダーがありません", dir.File("nowhere/JWC_TEMP.TXT"), false},
      {u"保存失敗：ファイルが大きすぎます", dir.File("JWC_TEMP.TXT"), true},
  };
  const std::string input = FixtureBytes("app_mixed.txt");
  for (const TRow& r : rows) {
    SCOPED_TRACE(testutil::Utf8(r.expected));
    TPrepared p = Prepare(TJobSource{u"", &input}, TJobRequest{});
    TJobResult job;
    const TJobTarget target{TJobTarget::TKind::kHostFile, r.target};
    if (r.small) {
      ASSERT_TRUE(testutil::WithSmallFiles([&] { job = Commit(p, target); }));
    } else {
      job = Commit(p, target);
    }
    EXPECT_FALSE(job.saved);
    EXPECT_EQ(r.expected, OkFailureWords(job)) << testutil::Utf8(job.save.systemMessage);
  }
  std::filesystem::permissions(dir.FilePath("read-only.txt"), std::filesystem::perms::owner_all);
}
#endif

TEST(PlaceOnWorkArea, StoredPlacesOffEveryScreenAreBroughtBack) {
  const TScreenRect primary{0, 0, 1920, 1040};  // work area, taskbar below
  const TScreenRect right{1920, 0, 3200, 1024};
  struct TRow {
    const char* how;
    int32_t left, top;
    std::vector<TScreenRect> areas;
    TScreenRect nearest;
    int32_t wantLeft, wantTop;
  };
  const TRow rows[] = {
      {"on the screen", 50, 50, {primary}, primary, 50, 50},
      {"partly off the screen, still touching", -200, 1000, {primary}, primary, -200, 1000},
      {"on the second monitor", 2500, 300, {primary, right}, right, 2500, 300},
      {"second monitor unplugged", 2500, 300, {primary}, primary, 1920 - 300, 300},
      {"largest values", INT32_MAX, INT32_MAX, {primary}, primary, 1920 - 300, 1040 - 160},
      {"smallest values", INT32_MIN, INT32_MIN, {primary}, primary, 0, 0},
      {"just beyond the right edge", 1920, 10, {primary}, primary, 1620, 10},
      {"bigger than the work area", 5000, 5000, {TScreenRect{0, 0, 200, 100}}, TScreenRect{0, 0, 200, 100}, 0, 0},
      {"no screen known", INT32_MAX, 7, {}, TScreenRect{}, INT32_MAX, 7},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.how);
    int32_t left = r.left, top = r.top;
    PlaceOnWorkArea(left, top, 300, 160, r.areas, r.nearest);
    EXPECT_EQ(r.wantLeft, left);
    EXPECT_EQ(r.wantTop, top);
  }
  const TScreenRect edge = WindowRectAt(INT32_MAX, INT32_MIN, 300, 160);
  EXPECT_EQ(int64_t{INT32_MAX} + 300, edge.right);
  EXPECT_EQ(int64_t{INT32_MIN} + 160, edge.bottom);
}

}  // namespace
