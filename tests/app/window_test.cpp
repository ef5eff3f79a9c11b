// The real window on Windows (under Wine in the tests): a stored place off
// every screen opens on the nearest work area, and that place is what the
// settings file then records.
#include <gtest/gtest.h>
#include <windows.h>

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

}  // namespace
