// The real window on Windows (under Wine in the tests): a stored place off
// every screen opens on the nearest work area, and that place is what the
// settings file then records; a file OK cannot answer disables OK, and a
// save that fails says why in Japanese.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "app/Unit1.h"
#include "tests/testutil.h"

namespace {

TEST(Window, StoredPlaceOffEveryScreenOpensOnTheNearestWorkArea) {
  struct TRow {
    const char* how;
    std::string dat;
  };
  const TRow rows[] = {
      {"largest values", "2147483647\r\n2147483647\r\n1\r\n"},
      {"smallest values", "-2147483648\r\n-2147483648\r\n1\r\n"},
      {"a monitor that is gone", "-30000\r\n20000\r\n1\r\n"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.how);
    testutil::TempDir dir;
    testutil::WriteBytes(dir.FilePath("Tsurane.dat"), "\xEF\xBB\xBF" + r.dat);
    Application->Reset();
    Application->Initialize();
    Application->CreateForm(Form1);
    Form1->Files.ExeName = dir.File("Tsurane.exe");
    Form1->Show();
    HWND h = FindWindowW(L"TsuraneForm", nullptr);
    if (h == nullptr) {
      Application->Reset();
      GTEST_SKIP() << "no window could be created (no display)";
    }
    RECT wr{};
    ASSERT_TRUE(GetWindowRect(h, &wr));
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), &mi));
    RECT both{};
    EXPECT_TRUE(IntersectRect(&both, &wr, &mi.rcWork));
    EXPECT_GE(wr.left, mi.rcWork.left);
    EXPECT_GE(wr.top, mi.rcWork.top);
    Form1->Close();
    const std::string saved = testutil::ReadBytes(dir.FilePath("Tsurane.dat"));
    EXPECT_EQ("\xEF\xBB\xBF" + std::to_string(wr.left) + "\r\n" + std::to_string(wr.top) + "\r\n1\r\n", saved);
    Application->Reset();
    Form1 = nullptr;
  }
}

// The window's OK button, found as a user finds it: by its caption.
BOOL CALLBACK FindOk(HWND child, LPARAM out) {
  wchar_t text[32] = {};
  GetWindowTextW(child, text, 32);
  if (std::wstring(text) != L"\xFF2F\xFF2B (&Y)") return TRUE;
  *reinterpret_cast<HWND*>(out) = child;
  return FALSE;
}

HWND OkButton(HWND form) {
  HWND found = nullptr;
  EnumChildWindows(form, FindOk, reinterpret_cast<LPARAM>(&found));
  return found;
}

// OK clicked on the real button: an answered file or one without point 1
// keeps OK disabled and the file as it was; a read-only file keeps the
// window open with the reason in Japanese, and the file as it was.
TEST(Window, WhatOkCannotDoIsToldAndTheFileStays) {
  struct TRow {
    const char* how;
    std::string bytes;
    bool readOnly;
    bool okEnabled;
    std::u16string label;
  };
  const TRow rows[] = {
      {"answered", "hd\r\nhp1 1 2\r\nch 0 0 1 0 \"a\r\n", false, false, u"処理済みです（先頭が hd、OKは無効）"},
      {"no point 1", "hq\r\nch 0 0 1 0 \"a\r\n", false, false, u"指示点1がありません（OKは無効）"},
      {"read-only", "hq\r\nhp1 1 2\r\nch 0 0 1 0 \"a\r\n", true, true, u"保存失敗：読み取り専用のファイルです"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.how);
    testutil::TempDir dir;
    const std::filesystem::path temp = dir.FilePath("JWC_TEMP.TXT");
    testutil::WriteBytes(temp, r.bytes);
    if (r.readOnly) std::filesystem::permissions(temp, std::filesystem::perms::owner_read);
    Application->Reset();
    Application->Initialize();
    Application->CreateForm(Form1);
    Form1->Files.ExeName = dir.File("Tsurane.exe");
    Form1->Show();
    HWND h = FindWindowW(L"TsuraneForm", nullptr);
    if (h == nullptr) {
      Application->Reset();
      GTEST_SKIP() << "no window could be created (no display)";
    }
    HWND ok = OkButton(h);
    ASSERT_NE(nullptr, ok);
    EXPECT_EQ(r.okEnabled, IsWindowEnabled(ok) != 0);
    SendMessageW(ok, BM_CLICK, 0, 0);
    EXPECT_FALSE(Form1->Closed());
    EXPECT_EQ(r.label, Form1->LabelM->Caption());
    EXPECT_FALSE(IsWindowEnabled(ok));
    Form1->Button2->Click();
    EXPECT_TRUE(Form1->Closed());
    std::filesystem::permissions(temp, std::filesystem::perms::owner_all);
    EXPECT_EQ(r.bytes, testutil::ReadBytes(temp));
    Application->Reset();
    Form1 = nullptr;
  }
}

}  // namespace
