// winpost: what the window tests do that keys cannot, from inside Wine.
//   winpost close    posts the close box's command (WM_SYSCOMMAND SC_CLOSE)
//                    to the tool's window, as a click on the close box does
//   winpost wait     waits until the tool's window exists
//   winpost size     prints the width and height of the window's client area
//   winpost at X Y   prints the screen position of the window's client point
//                    (X, Y), for a mouse click on a control
// Exit status 0 on success, 1 when the window did not appear within 20 s.
#include <windows.h>

#include <cwchar>
#include <iostream>

namespace {

HWND FindToolWindow() {
  for (int i = 0; i < 200; ++i) {
    HWND h = FindWindowW(L"TsuraneForm", nullptr);
    if (h != nullptr && IsWindowVisible(h)) return h;
    Sleep(100);
  }
  return nullptr;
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
  return std::wcscmp(argv[1], L"wait") == 0 ? 0 : 2;
}
