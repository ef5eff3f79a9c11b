// winpost: what the window tests do that keys cannot, from inside Wine.
//   winpost close    posts the close box's command (WM_SYSCOMMAND SC_CLOSE)
//                    to the tool's window, as a click on the close box does
//   winpost wait     waits until the tool's window exists
//   winpost size     prints the width and height of the window's client area
//   winpost at X Y   prints the screen position of the window's client point
//                    (X, Y), for a mouse click on a control
//   winpost label    prints the status label's text (UTF-8)
//   winpost ok       prints "enabled" or "disabled": the state of OK
//   winpost fits     checks that no text of the window is cut: every
//                    control's text, measured in the control's own font,
//                    inside the control, and the title, in the caption font,
//                    between the icon and the caption buttons; prints each
//                    text with both sizes, exit status 1 when one is cut
// Exit status 0 on success, 1 when the window did not appear within 20 s.
#include <windows.h>

#include <algorithm>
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

void PrintUtf8(const std::wstring& w, bool endLine = true) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), bytes.data(), n, nullptr, nullptr);
  std::cout << bytes;
  if (endLine) std::cout << std::endl;
}

std::wstring TextOf(HWND h) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(h, text.data(), static_cast<int>(text.size()))));
  return text;
}

// One line of text in the font, as the controls draw it ("&" marks the
// accelerator); a line high even when empty.
SIZE Extent(const std::wstring& text, HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  RECT r{0, 0, 0, 0};
  if (!text.empty()) DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return SIZE{r.right - r.left, std::max(r.bottom - r.top, tm.tmHeight)};
}

struct TFits {
  bool ok = true;
  // The window's font, requested as the tool requests it: a font handle of
  // the tool's process means nothing in this one.
  HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
  ~TFits() { DeleteObject(font); }
  // Reports the text and whether it fits the room (width, height) it has.
  void Check(const char* what, const std::wstring& text, SIZE need, LONG roomX, LONG roomY) {
    const bool fits = need.cx <= roomX && need.cy <= roomY;
    ok = ok && fits;
    std::cout << "fits: " << what << " \"";
    std::cout.flush();
    PrintUtf8(text, false);
    std::cout << "\" needs " << need.cx << "x" << need.cy << ", has " << roomX << "x" << roomY
              << (fits ? "" : "  (CUT)") << std::endl;
  }
};

// The room a control's text has, by its kind: a push button keeps its edge
// and focus rectangle around it, a radio button its circle beside it, a
// group box's caption stands in from the frame's corner.
BOOL CALLBACK CheckChild(HWND h, LPARAM p) {
  auto* fits = reinterpret_cast<TFits*>(p);
  wchar_t name[64] = {};
  GetClassNameW(h, name, 64);
  RECT r{};
  GetClientRect(h, &r);
  const std::wstring text = TextOf(h);
  const SIZE t = Extent(text, fits->font);
  const LONG style = GetWindowLongW(h, GWL_STYLE);
  if (_wcsicmp(name, L"Static") == 0) {
    fits->Check("label", text, t, r.right, r.bottom);
  } else if (_wcsicmp(name, L"Button") == 0) {
    switch (style & BS_TYPEMASK) {
      case BS_GROUPBOX:
        fits->Check("group", text, t, r.right - 2 * 6, r.bottom);
        break;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        fits->Check("item", text, t, r.right - GetSystemMetrics(SM_CXMENUCHECK) - 4, r.bottom);
        break;
      default:
        fits->Check("button", text, t, r.right - 2 * 4, r.bottom - 2 * 3);
        break;
    }
  }
  return TRUE;
}

// The title: from after the small icon to the first caption button, as
// the window reports its title bar's parts (WM_GETTITLEBARINFOEX), or, where
// the system does not, as wide as the title bar less its caption buttons.
void CheckTitle(HWND h, TFits& fits) {
  TITLEBARINFOEX tb{};
  tb.cbSize = sizeof tb;
  SendMessageW(h, WM_GETTITLEBARINFOEX, 0, reinterpret_cast<LPARAM>(&tb));
  if (tb.rcTitleBar.right <= tb.rcTitleBar.left) {
    TITLEBARINFO plain{};
    plain.cbSize = sizeof plain;
    GetTitleBarInfo(h, &plain);
    tb.rcTitleBar = plain.rcTitleBar;
    std::copy(std::begin(plain.rgstate), std::end(plain.rgstate), std::begin(tb.rgstate));
  }
  LONG end = tb.rcTitleBar.right;
  int boxes = 0;
  bool anyRect = false;
  for (int i = 2; i <= 5; ++i) {
    if ((tb.rgstate[i] & STATE_SYSTEM_INVISIBLE) != 0) continue;
    ++boxes;
    const RECT& b = tb.rgrect[i];
    if (b.right > b.left) {
      end = std::min(end, b.left);
      anyRect = true;
    }
  }
  if (!anyRect) end -= boxes * GetSystemMetrics(SM_CXSIZE);
  RECT window{};
  GetWindowRect(h, &window);
  const LONG start =
      std::max(tb.rcTitleBar.left, window.left + GetSystemMetrics(SM_CXFIXEDFRAME) + GetSystemMetrics(SM_CXSMICON) + 2);
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  HFONT font = CreateFontIndirectW(&ncm.lfCaptionFont);
  const std::wstring text = TextOf(h);
  const SIZE t = Extent(text, font);
  DeleteObject(font);
  std::cout << "fits: title bar " << tb.rcTitleBar.left - window.left << ".." << tb.rcTitleBar.right - window.left
            << ", " << boxes << " caption buttons, " << (anyRect ? "their places reported" : "no places reported")
            << std::endl;
  fits.Check("title", text, SIZE{t.cx, 0}, end - start, 0);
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
  if (std::wcscmp(argv[1], L"fits") == 0) {
    TFits fits;
    CheckTitle(h, fits);
    EnumChildWindows(h, CheckChild, reinterpret_cast<LPARAM>(&fits));
    std::cout << (fits.ok ? "fits: every text whole" : "fits: a text is cut") << std::endl;
    return fits.ok ? 0 : 1;
  }
  return std::wcscmp(argv[1], L"wait") == 0 ? 0 : 2;
}
