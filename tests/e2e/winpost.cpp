// winpost: what the window tests do that keys cannot, from inside Wine.
//   winpost close    posts the close box's command (WM_SYSCOMMAND SC_CLOSE)
//                    to the tool's window, as a click on the close box does
//   winpost wait     waits until the tool's window exists
//   winpost size     prints the width and height of the window's client area
//   winpost at X Y   prints the screen position of the window's client point
//                    (X, Y), for a mouse click on a control
//   winpost label    prints the status label's text (UTF-8)
//   winpost ok       prints "enabled" or "disabled": the state of OK
// Exit status 0 on success, 1 when the window did not appear within 20 s.
#include <windows.h>

#include <cwchar>
#include <iostream>
#include <string>

namespace {

HWND FindToolWindow() {
  for (int i = 0; i < 200; ++i) {
    HWND h = FindWindowW(L"TsuraneForm", nullptr);
    if (h != nullptr && IsWindowVisible(h)) return h;
    Sleep(100);
  }
  return nullptr;
}

// The first child window (at any depth) of that class, or with that id.
struct TFind {
  const wchar_t* className;
  int id;
  HWND found;
};

BOOL CALLBACK FindChild(HWND h, LPARAM p) {
  auto* f = reinterpret_cast<TFind*>(p);
  wchar_t name[64] = {};
  GetClassNameW(h, name, 64);
  const bool byClass = f->className != nullptr && _wcsicmp(name, f->className) == 0;
  const bool byId = f->className == nullptr && GetDlgCtrlID(h) == f->id && _wcsicmp(name, L"Button") == 0;
  if (!byClass && !byId) return TRUE;
  f->found = h;
  return FALSE;
}

HWND Child(HWND top, const wchar_t* className, int id) {
  TFind f{className, id, nullptr};
  EnumChildWindows(top, FindChild, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

void PrintUtf8(const std::wstring& w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), bytes.data(), n, nullptr, nullptr);
  std::cout << bytes << std::endl;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  HWND h = FindToolWindow();
  if (h == nullptr) return 1;
  if (std::wcscmp(argv[1], L"close") == 0) return PostMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
  if (std::wcscmp(argv[1], L"at") == 0 && argc == 4) {
    POINT p{static_cast<LONG>(std::wcstol(argv[2], nullptr, 10)), static_cast<LONG>(std::wcstol(argv[3], nullptr, 10))};
    if (!ClientToScreen(h, &p)) return 1;
    std::cout << p.x << " " << p.y << std::endl;
    return 0;
  }
  if (std::wcscmp(argv[1], L"size") == 0) {
    RECT r{};
    if (!GetClientRect(h, &r)) return 1;
    std::cout << r.right - r.left << " " << r.bottom - r.top << std::endl;
    return 0;
  }
  if (std::wcscmp(argv[1], L"label") == 0) {
    HWND label = Child(h, L"Static", 0);
    if (label == nullptr) return 1;
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(label)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(label, text.data(), static_cast<int>(text.size()))));
    PrintUtf8(text);
    return 0;
  }
  if (std::wcscmp(argv[1], L"ok") == 0) {
    HWND ok = Child(h, nullptr, IDOK);
    if (ok == nullptr) return 1;
    std::cout << (IsWindowEnabled(ok) ? "enabled" : "disabled") << std::endl;
    return 0;
  }
  return std::wcscmp(argv[1], L"wait") == 0 ? 0 : 2;
}
