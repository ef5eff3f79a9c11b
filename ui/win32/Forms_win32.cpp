// The Win32 backend: real windows, and the message loop with the dialog
// manager (IsDialogMessageW) so that Enter, Escape, Tab, the arrow keys and
// the Alt+letter accelerators behave as in any Windows dialog.
//
// Forms and panels are windows of our own classes; the controls are the
// system's BUTTON and STATIC classes, styled by common controls v6 through
// the program's manifest. Every window keeps its TControl in GWLP_USERDATA
// (see Bind), and command messages are routed back to the control that sent
// them.
#include <windows.h>
// after windows.h, whose types it uses
#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "ui/Backend.h"

namespace {

constexpr wchar_t kFormClass[] = L"TsuraneForm";
constexpr wchar_t kPanelClass[] = L"TsuranePanel";
constexpr int kFirstItemId = 1000;
constexpr int kFirstButtonId = 100;

// The texts' sizes in the fonts the window is drawn with: the controls'
// font for what is inside, the system's caption font for the title.
class TGdiMeasure : public TTextMeasure {
 public:
  explicit TGdiMeasure(HFONT font) : font_(font) {
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof ncm;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
      captionFont_ = CreateFontIndirectW(&ncm.lfCaptionFont);
  }
  ~TGdiMeasure() override {
    if (captionFont_ != nullptr) DeleteObject(captionFont_);
  }
  TGdiMeasure(const TGdiMeasure&) = delete;
  TGdiMeasure& operator=(const TGdiMeasure&) = delete;

  TSize Needed(const TControl& c) const override;

 private:
  // One line of text as the controls draw it ("&" marks the accelerator),
  // at least one line high.
  TSize Line(const std::u16string& text, HFONT font) const;
  TSize Title(const TForm& f) const;
  static int ReportedBoxes(const TForm& f);
  HFONT font_;
  HFONT captionFont_ = nullptr;
};

struct TWin : TNativeControl {
  HWND hwnd = nullptr;
  HWND groupBox = nullptr;               // radio group: the frame with the caption
  std::vector<HWND> items;               // radio group: one button per item
  HBRUSH brush = nullptr;                // background
  HFONT font = nullptr;                  // form: the font every control uses
  HWND lastFocus = nullptr;              // form: focus to restore on activation
  bool ownsWindow = false;               // form: destroys the window tree
  std::unique_ptr<TGdiMeasure> measure;  // form: its texts' sizes

  ~TWin() override {
    if (ownsWindow && hwnd != nullptr) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);  // the form is going: its last messages find no control
      DestroyWindow(hwnd);
    }
    if (brush != nullptr) DeleteObject(brush);
    if (font != nullptr) DeleteObject(font);
  }
};

TWin* Win(const TControl& c) { return static_cast<TWin*>(c.Native()); }

std::wstring W(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

COLORREF ColorRef(TColor c) {
  if (c == clWindowText) return GetSysColor(COLOR_WINDOWTEXT);
  if (c == clBtnFace) return GetSysColor(COLOR_BTNFACE);
  return static_cast<COLORREF>(c);
}

TControl* ControlOf(HWND h) {
  return h == nullptr ? nullptr : reinterpret_cast<TControl*>(GetWindowLongPtrW(h, GWLP_USERDATA));
}

// Ties a window to its control, once per window: a form or panel window at
// WM_NCCREATE (its first message) from its creation parameter, a BUTTON or
// STATIC window (a button, a label, a radio group's frame and items) as
// soon as it is created.
void Bind(HWND h, TControl* c) { SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(c)); }

void BindAtCreation(HWND h, UINT msg, LPARAM lParam) {
  if (msg == WM_NCCREATE) Bind(h, static_cast<TControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
}

// The accelerator letter of a caption ("&A" gives 'a'); 0 when it has none.
wchar_t Accelerator(const std::u16string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] == u'&') {
      ++i;
      continue;
    }
    return static_cast<wchar_t>(towlower(static_cast<wint_t>(caption[i + 1])));
  }
  return 0;
}

// A 64-bit rectangle as the system's, each side held within LONG.
RECT ToRect(const TScreenRect& s) {
  auto c = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, LONG_MIN, LONG_MAX)); };
  return RECT{c(s.left), c(s.top), c(s.right), c(s.bottom)};
}

// The form's outer size for its client size.
SIZE OuterSize(const TForm& f, DWORD style, DWORD exStyle) {
  RECT r{0, 0, f.Width(), f.Height()};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// The form's outer rectangle at its Left and Top; near the ends of the
// range the far sides are held within LONG instead of overflowing.
RECT OuterRect(const TForm& f, DWORD style, DWORD exStyle) {
  const SIZE s = OuterSize(f, style, exStyle);
  // The fields, not the window: this runs while the window is being placed.
  return ToRect(WindowRectAt(f.StoredLeft(), f.StoredTop(), s.cx, s.cy));
}

TScreenRect FromRect(const RECT& r) { return TScreenRect{r.left, r.top, r.right, r.bottom}; }

BOOL CALLBACK AddWorkArea(HMONITOR m, HDC, LPRECT, LPARAM list) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (GetMonitorInfoW(m, &mi)) reinterpret_cast<std::vector<TScreenRect>*>(list)->push_back(FromRect(mi.rcWork));
  return TRUE;
}

// Moves a form whose stored place lies on no monitor's work area onto the
// nearest one, before it first appears.
void KeepOnScreen(TForm& form, HWND h) {
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE));
  const SIZE s = OuterSize(form, style, exStyle);
  std::vector<TScreenRect> areas;
  EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
  const RECT r = OuterRect(form, style, exStyle);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi)) return;
  int32_t left = form.StoredLeft(), top = form.StoredTop();
  PlaceOnWorkArea(left, top, s.cx, s.cy, areas, FromRect(mi.rcWork));
  if (left != form.StoredLeft() || top != form.StoredTop()) form.SetBounds(left, top, form.Width(), form.Height());
}

// ---- fitting the texts -----------------------------------------------------------

// What a push button keeps around its caption: its edge, the focus
// rectangle and a pixel of air each side.
constexpr int kButtonPadX = 6, kButtonPadY = 4;
// The gap between a radio button's circle and its text.
constexpr int kRadioGap = 6;
// The radio group's caption stands this far in from the frame's left edge.
constexpr int kGroupCaptionInset = 8;

TSize TGdiMeasure::Line(const std::u16string& text, HFONT font) const {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  RECT r{0, 0, 0, 0};
  const std::wstring w = W(text);
  if (!w.empty()) DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return TSize{r.right - r.left, std::max<int32_t>(r.bottom - r.top, tm.tmHeight)};
}

// The client width at which the title is whole: its text in the caption
// font between the small icon and the caption buttons (the frame lies
// outside the client area on both sides).
TSize TGdiMeasure::Title(const TForm& f) const {
  if (captionFont_ == nullptr) return TSize{};
  const int text = Line(f.Caption(), captionFont_).width;
  const int icon = f.BorderIcons.SystemMenu ? GetSystemMetrics(SM_CXSMICON) + 4 : 0;
  // The close box, and both the minimise and maximise boxes when either is on.
  const int boxes = (f.BorderIcons.SystemMenu ? 1 : 0) + (f.BorderIcons.Minimize || f.BorderIcons.Maximize ? 2 : 0);
  return TSize{icon + text + 8 + std::max(boxes * GetSystemMetrics(SM_CXSIZE), ReportedBoxes(f)), 0};
}

// The width that the caption buttons take from the client area's right
// end, where the window reports their places (WM_GETTITLEBARINFOEX, from
// Vista on: the composited frame draws wider buttons than the system
// metrics say); 0 where it reports none (Wine).
int TGdiMeasure::ReportedBoxes(const TForm& f) {
  const TWin* w = Win(f);
  if (w == nullptr || w->hwnd == nullptr) return 0;
  TITLEBARINFOEX tb{};
  tb.cbSize = sizeof tb;
  SendMessageW(w->hwnd, WM_GETTITLEBARINFOEX, 0, reinterpret_cast<LPARAM>(&tb));
  RECT window{}, client{};
  if (!GetWindowRect(w->hwnd, &window) || !GetClientRect(w->hwnd, &client)) return 0;
  LONG first = window.right;
  for (int i = 2; i <= 5; ++i) {
    const RECT& b = tb.rgrect[i];
    if ((tb.rgstate[i] & STATE_SYSTEM_INVISIBLE) == 0 && b.right > b.left) first = std::min(first, b.left);
  }
  const LONG frame = (window.right - window.left - client.right) / 2;
  return first < window.right ? static_cast<int>(window.right - frame - first) : 0;
}

TSize TGdiMeasure::Needed(const TControl& c) const {
  if (dynamic_cast<const TLabel*>(&c) != nullptr) return Line(c.Caption(), font_);
  if (dynamic_cast<const TButton*>(&c) != nullptr) {
    const TSize t = Line(c.Caption(), font_);
    return TSize{t.width + 2 * kButtonPadX, t.height + 2 * kButtonPadY};
  }
  if (const auto* g = dynamic_cast<const TRadioGroup*>(&c)) {
    // As LayoutItems places them: the caption's line, then rows of items
    // in columns, 10 pixels of frame across and 5 down.
    const TSize caption = Line(g->Caption(), font_);
    int itemWidth = 0, itemHeight = GetSystemMetrics(SM_CYMENUCHECK);
    for (const std::u16string& item : g->Items) {
      const TSize t = Line(item, font_);
      itemWidth = std::max(itemWidth, GetSystemMetrics(SM_CXMENUCHECK) + kRadioGap + t.width);
      itemHeight = std::max(itemHeight, t.height);
    }
    const int n = static_cast<int>(g->Items.size());
    const int cols = std::max(1, std::min(g->Columns, n));
    const int perCol = n == 0 ? 0 : (n + cols - 1) / cols;
    return TSize{std::max(caption.width + 2 * kGroupCaptionInset, cols * itemWidth + 10),
                 caption.height + 5 + perCol * itemHeight};
  }
  if (const auto* f = dynamic_cast<const TForm*>(&c)) return Title(*f);
  return TSize{};
}

// ---- command routing -----------------------------------------------------------

void SelectItem(TRadioGroup& g, int index);

// A command from a child window: a button was pressed (by mouse, Space, its
// accelerator, or by the dialog manager for Enter and Escape), or a radio
// item was chosen.
bool Command(HWND from, WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  HWND child = reinterpret_cast<HWND>(lParam);
  TControl* c = ControlOf(child);
  if (c != nullptr && code == BN_CLICKED) {
    if (auto* b = dynamic_cast<TButton*>(c)) {
      b->Click();
      return true;
    }
    if (auto* g = dynamic_cast<TRadioGroup*>(c); g != nullptr && id >= kFirstItemId) {
      SelectItem(*g, id - kFirstItemId);
      return true;
    }
  }
  // Enter and Escape: the dialog manager names the default or cancel button
  // by its id; it may not find the window itself, as it sits in a panel.
  if (id == IDOK || id == IDCANCEL) {
    TForm* f = ControlOf(from) != nullptr ? ControlOf(from)->OwnerForm() : nullptr;
    TButton* b = f == nullptr ? nullptr : (id == IDOK ? f->DefaultButton() : f->CancelButton());
    if (b != nullptr && IsWindowEnabled(Win(*b)->hwnd)) b->Click();
    return true;
  }
  return false;
}

LRESULT ColorMessage(HWND parent, HDC dc, HWND child) {
  TControl* p = ControlOf(parent);
  TControl* c = ControlOf(child);
  const TControl* painted = c != nullptr ? c : p;
  TForm* f = p != nullptr ? p->OwnerForm() : nullptr;
  SetTextColor(dc, ColorRef(f != nullptr ? f->Font.Color : clWindowText));
  SetBkColor(dc, ColorRef(painted != nullptr ? painted->Color : clBtnFace));
  if (painted != nullptr && Win(*painted) != nullptr && Win(*painted)->brush != nullptr)
    return reinterpret_cast<LRESULT>(Win(*painted)->brush);
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// What forms and panels share: background, bevel, colours of the controls
// inside, and commands passed on.
bool ContainerMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(h, &r);
      TControl* c = ControlOf(h);
      HBRUSH b = c != nullptr && Win(*c) != nullptr ? Win(*c)->brush : nullptr;
      FillRect(reinterpret_cast<HDC>(wParam), &r, b != nullptr ? b : GetSysColorBrush(COLOR_BTNFACE));
      if (auto* p = dynamic_cast<TPanel*>(c); p != nullptr && p->BevelWidth > 0)
        DrawEdge(reinterpret_cast<HDC>(wParam), &r, BDR_RAISEDINNER, BF_RECT);
      result = 1;
      return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      result = ColorMessage(h, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
      return true;
    case WM_COMMAND: {
      // Commands travel up to the form, which owns the routing.
      if (Command(h, wParam, lParam)) {
        result = 0;
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

LRESULT PanelMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  BindAtCreation(h, msg, lParam);
  LRESULT r = 0;
  if (ControlOf(h) != nullptr && ContainerMessage(h, msg, wParam, lParam, r)) return r;
  return DefWindowProcW(h, msg, wParam, lParam);
}

LRESULT FormMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  BindAtCreation(h, msg, lParam);
  auto* form = dynamic_cast<TForm*>(ControlOf(h));
  if (form == nullptr) return DefWindowProcW(h, msg, wParam, lParam);
  LRESULT r = 0;
  switch (msg) {
    case WM_CLOSE:
      // The close box, the system menu, Alt+F4: all go through Close.
      form->Close();
      return 0;
    case DM_GETDEFID:
      if (form->DefaultButton() != nullptr) return MAKELRESULT(IDOK, DC_HASDEFID);
      return 0;
    case WM_ACTIVATE:
      if (Win(*form) != nullptr) {
        if (LOWORD(wParam) == WA_INACTIVE) {
          HWND focus = GetFocus();
          if (focus != nullptr && IsChild(h, focus)) Win(*form)->lastFocus = focus;
        } else if (Win(*form)->lastFocus != nullptr && IsWindow(Win(*form)->lastFocus)) {
          SetFocus(Win(*form)->lastFocus);
          return 0;
        }
      }
      break;
    default:
      if (ContainerMessage(h, msg, wParam, lParam, r)) return r;
  }
  return DefWindowProcW(h, msg, wParam, lParam);
}

// No C++ exception may unwind through the system's code that called us; a
// handler that failed (memory) is left as it stands and the message is done.
LRESULT CALLBACK PanelProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  try {
    return PanelMessage(h, msg, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

LRESULT CALLBACK FormProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  try {
    return FormMessage(h, msg, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

void RegisterClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = FormProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = static_cast<HICON>(
      LoadImageW(inst, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  wc.hIconSm = static_cast<HICON>(LoadImageW(inst, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), 0));
  if (wc.hIcon == nullptr) wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  wc.lpszClassName = kFormClass;
  RegisterClassExW(&wc);
  wc.lpfnWndProc = PanelProc;
  wc.hIcon = wc.hIconSm = nullptr;
  wc.lpszClassName = kPanelClass;
  RegisterClassExW(&wc);
}

// ---- radio group -----------------------------------------------------------------

// Only the selected item is a tab stop, so Tab enters the group at the
// selection and the arrow keys move within it.
void UpdateItems(TRadioGroup& g) {
  TWin* w = Win(g);
  const int sel = g.ItemIndex();
  for (size_t i = 0; i < w->items.size(); ++i) {
    HWND item = w->items[i];
    SendMessageW(item, BM_SETCHECK, static_cast<int>(i) == sel ? BST_CHECKED : BST_UNCHECKED, 0);
    LONG_PTR style = GetWindowLongPtrW(item, GWL_STYLE);
    const bool stop = static_cast<int>(i) == (sel < 0 ? 0 : sel);
    style = stop ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    SetWindowLongPtrW(item, GWL_STYLE, style);
  }
}

void SelectItem(TRadioGroup& g, int index) {
  g.UserSelected(index);
  UpdateItems(g);
}

// Items in columns, filling each column from the top; the rows share the
// height below the caption.
void LayoutItems(TRadioGroup& g, HDC dc) {
  TWin* w = Win(g);
  if (w->items.empty()) return;
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int n = static_cast<int>(w->items.size());
  const int cols = std::max(1, std::min(g.Columns, n));
  const int perCol = (n + cols - 1) / cols;
  const int buttonWidth = (g.Width() - 10) / cols;
  const int space = g.Height() - tm.tmHeight - 5;
  const int buttonHeight = space / perCol;
  const int topMargin = tm.tmHeight + 1 + (space % perCol) / 2;
  for (int i = 0; i < n; ++i) {
    MoveWindow(w->items[static_cast<size_t>(i)], (i / perCol) * buttonWidth + 8,
               (i % perCol) * buttonHeight + topMargin, buttonWidth, buttonHeight, TRUE);
  }
}

// ---- creation --------------------------------------------------------------------

HMENU ChildId(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

// A window of the system's BUTTON or STATIC class that belongs to c.
HWND SystemWindow(const wchar_t* cls, const std::u16string& text, DWORD style, const RECT& r, HWND parent, int id,
                  TControl& c) {
  HWND h = CreateWindowExW(0, cls, W(text).c_str(), WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent, ChildId(id), GetModuleHandleW(nullptr), nullptr);
  Bind(h, &c);
  return h;
}

// A window of our panel class for c, at its bounds.
HWND PanelWindow(DWORD style, TControl& c, HWND parent, int id) {
  return CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"", WS_CHILD | WS_VISIBLE | style, c.Left(), c.Top(),
                         c.Width(), c.Height(), parent, ChildId(id), GetModuleHandleW(nullptr), &c);
}

RECT BoundsOf(const TControl& c) { return RECT{c.Left(), c.Top(), c.Left() + c.Width(), c.Top() + c.Height()}; }

void SetFont(HWND h, HFONT f) { SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE); }

// The group's own window holds the frame with the caption and one radio
// button per item, laid out in columns.
void CreateRadioGroup(TRadioGroup& g, TWin& win, HWND parent, HFONT font, int& nextId) {
  win.hwnd = PanelWindow(WS_CLIPSIBLINGS, g, parent, nextId++);
  win.groupBox = SystemWindow(L"BUTTON", g.Caption(), BS_GROUPBOX, RECT{0, 0, g.Width(), g.Height()}, win.hwnd, 0, g);
  SetFont(win.groupBox, font);
  for (size_t i = 0; i < g.Items.size(); ++i) {
    const DWORD style = BS_RADIOBUTTON | (i == 0 ? WS_GROUP : 0);
    HWND item =
        SystemWindow(L"BUTTON", g.Items[i], style, RECT{0, 0, 10, 10}, win.hwnd, kFirstItemId + static_cast<int>(i), g);
    SetFont(item, font);
    win.items.push_back(item);
  }
  HDC dc = GetDC(win.hwnd);
  HGDIOBJ old = SelectObject(dc, font);
  LayoutItems(g, dc);
  SelectObject(dc, old);
  ReleaseDC(win.hwnd, dc);
  UpdateItems(g);
}

void CreateTree(TControl& c, HWND parent, HFONT font, int& nextId);

// The native side takes the control's Enabled. A control that had the focus
// hands it on to the next one the keyboard reaches, so that Escape and the
// accelerators still find the window.
void Enable(const TControl& c, TWin& w) {
  if (w.hwnd == nullptr || dynamic_cast<const TForm*>(&c) != nullptr) return;
  const bool enable = c.Enabled();
  if ((IsWindowEnabled(w.hwnd) != FALSE) == enable) return;
  const HWND focus = GetFocus();
  const bool hadFocus = focus == w.hwnd || (focus != nullptr && IsChild(w.hwnd, focus));
  // A radio group's frame and items too: under a disabled parent alone they
  // would still be drawn as if they could be chosen.
  if (w.groupBox != nullptr) EnableWindow(w.groupBox, enable ? TRUE : FALSE);
  for (HWND item : w.items) EnableWindow(item, enable ? TRUE : FALSE);
  EnableWindow(w.hwnd, enable ? TRUE : FALSE);
  if (hadFocus && !enable) {
    HWND top = GetAncestor(w.hwnd, GA_ROOT);
    HWND next = GetNextDlgTabItem(top, w.hwnd, FALSE);
    SetFocus(next != nullptr ? next : top);
  }
}

// Window order is the order the dialog manager tabs through.
void CreateChildren(const TControl& c, HWND parent, HFONT font, int& nextId) {
  for (TControl* k : c.InTabOrder()) CreateTree(*k, parent, font, nextId);
}

void CreateTree(TControl& c, HWND parent, HFONT font, int& nextId) {
  auto w = std::make_unique<TWin>();
  TWin* win = w.get();
  c.SetNative(std::move(w));
  win->brush = CreateSolidBrush(ColorRef(c.Color));
  if (auto* b = dynamic_cast<TButton*>(&c)) {
    const int id = b->Default ? IDOK : b->Cancel ? IDCANCEL : nextId++;
    const DWORD style = WS_TABSTOP | (b->Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    win->hwnd = SystemWindow(L"BUTTON", c.Caption(), style, BoundsOf(c), parent, id, c);
  } else if (auto* l = dynamic_cast<TLabel*>(&c)) {
    const DWORD style = l->Alignment == TAlignment::taCenter ? SS_CENTER : SS_LEFT;
    win->hwnd = SystemWindow(L"STATIC", c.Caption(), style, BoundsOf(c), parent, -1, c);
  } else if (auto* g = dynamic_cast<TRadioGroup*>(&c)) {
    CreateRadioGroup(*g, *win, parent, font, nextId);
  } else {
    win->hwnd = PanelWindow(WS_CLIPSIBLINGS | WS_CLIPCHILDREN, c, parent, nextId++);
  }
  SetFont(win->hwnd, font);
  Enable(c, *win);
  CreateChildren(c, win->hwnd, font, nextId);
}

// Radio items are plain radio buttons that we check ourselves, as the
// selection belongs to the TRadioGroup; arrow keys in the group choose too.
void ArrowSelects(MSG& m) {
  if (m.message != WM_KEYDOWN) return;
  if (m.wParam != VK_UP && m.wParam != VK_DOWN && m.wParam != VK_LEFT && m.wParam != VK_RIGHT) return;
  auto* g = dynamic_cast<TRadioGroup*>(ControlOf(m.hwnd));
  if (g == nullptr) return;
  const int n = static_cast<int>(g->Items.size());
  int i = GetDlgCtrlID(m.hwnd) - kFirstItemId;
  if (i < 0 || i >= n) return;
  i = (m.wParam == VK_UP || m.wParam == VK_LEFT) ? (i + n - 1) % n : (i + 1) % n;
  SelectItem(*g, i);
  SetFocus(Win(*g)->items[static_cast<size_t>(i)]);
  m.message = WM_NULL;
}

// Alt+letter of a radio group's caption moves the focus to its selected item
// (the first one when none is selected), without changing the selection.
bool GroupAccelerator(TControl& c, wchar_t key) {
  if (auto* g = dynamic_cast<TRadioGroup*>(&c); g != nullptr && Accelerator(c.Caption()) == key) {
    TWin* w = Win(*g);
    if (!w->items.empty()) SetFocus(w->items[static_cast<size_t>(std::max(0, g->ItemIndex()))]);
    return true;
  }
  for (const auto& k : c.Controls())
    if (GroupAccelerator(*k, key)) return true;
  return false;
}

}  // namespace

namespace ui_backend {

void Initialize(TApplication&) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  RegisterClasses();
}

void Create(TForm& form) {
  RegisterClasses();
  auto w = std::make_unique<TWin>();
  TWin* win = w.get();
  form.SetNative(std::move(w));
  win->ownsWindow = true;
  win->brush = CreateSolidBrush(ColorRef(form.Color));
  win->font =
      CreateFontW(-form.Font.Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, W(form.Font.Name).c_str());
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
  if (form.BorderIcons.SystemMenu) style |= WS_SYSMENU;
  if (form.BorderIcons.Minimize) style |= WS_MINIMIZEBOX;
  if (form.BorderIcons.Maximize) style |= WS_MAXIMIZEBOX;
  if (form.BorderStyle == TFormBorderStyle::bsSizeable) style |= WS_THICKFRAME;
  const DWORD exStyle = WS_EX_CONTROLPARENT | (Application->MainFormOnTaskBar ? WS_EX_APPWINDOW : 0);
  const RECT r = OuterRect(form, style, exStyle);
  // Created hidden; the native side exists before its position is read.
  win->hwnd =
      CreateWindowExW(exStyle, kFormClass, W(form.Caption()).c_str(), style, r.left, r.top, r.right - r.left,
                      r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), static_cast<TControl*>(&form));
  SetFont(win->hwnd, win->font);
  win->measure = std::make_unique<TGdiMeasure>(win->font);
  int nextId = kFirstButtonId;
  CreateChildren(form, win->hwnd, win->font, nextId);
}

void Changed(TControl& c) {
  TWin* w = Win(c);
  if (w == nullptr || w->hwnd == nullptr) return;
  if (auto* f = dynamic_cast<TForm*>(&c)) {
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(w->hwnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(w->hwnd, GWL_EXSTYLE));
    const RECT r = OuterRect(*f, style, exStyle);
    SetWindowPos(w->hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    MoveWindow(w->hwnd, c.Left(), c.Top(), c.Width(), c.Height(), TRUE);
  }
  if (auto* g = dynamic_cast<TRadioGroup*>(&c)) {
    SetWindowTextW(w->groupBox, W(c.Caption()).c_str());
    MoveWindow(w->groupBox, 0, 0, c.Width(), c.Height(), TRUE);
    HDC dc = GetDC(w->hwnd);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(w->groupBox, WM_GETFONT, 0, 0)));
    LayoutItems(*g, dc);
    SelectObject(dc, old);
    ReleaseDC(w->hwnd, dc);
    UpdateItems(*g);
  } else if (dynamic_cast<TPanel*>(&c) == nullptr) {
    SetWindowTextW(w->hwnd, W(c.Caption()).c_str());
  }
  Enable(c, *w);
}

const TTextMeasure* Measure(TForm& form) {
  TWin* w = Win(form);
  return w == nullptr ? nullptr : w->measure.get();
}

bool Position(const TControl& c, int32_t& left, int32_t& top) {
  TWin* w = Win(c);
  if (w == nullptr || w->hwnd == nullptr || dynamic_cast<const TForm*>(&c) == nullptr) return false;
  if (!IsWindowVisible(w->hwnd)) return false;
  // A minimised window reports its place on the taskbar; the one to remember
  // is where it will come back, in screen coordinates.
  if (IsIconic(w->hwnd)) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (!GetWindowPlacement(w->hwnd, &wp)) return false;
    RECT work{};
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(MonitorFromRect(&wp.rcNormalPosition, MONITOR_DEFAULTTONEAREST), &mi)) work = mi.rcWork;
    RECT screen = mi.rcMonitor;
    left = wp.rcNormalPosition.left + (work.left - screen.left);
    top = wp.rcNormalPosition.top + (work.top - screen.top);
    return true;
  }
  RECT r;
  if (!GetWindowRect(w->hwnd, &r)) return false;
  left = r.left;
  top = r.top;
  return true;
}

void Repaint(TControl& c) {
  TWin* w = Win(c);
  if (w == nullptr || w->hwnd == nullptr) return;
  RedrawWindow(w->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void Show(TForm& form) {
  TWin* w = Win(form);
  if (w == nullptr) return;
  // The fields hold the place OnShow chose; move there before appearing,
  // onto the screen if that place is on none of it.
  KeepOnScreen(form, w->hwnd);
  Changed(form);
  ShowWindow(w->hwnd, SW_SHOWNORMAL);
  SetForegroundWindow(w->hwnd);
  HWND first = GetNextDlgTabItem(w->hwnd, nullptr, FALSE);
  if (first != nullptr) SetFocus(first);
  UpdateWindow(w->hwnd);
}

void Hide(TForm& form, bool isMainForm) {
  if (TWin* w = Win(form); w != nullptr && w->hwnd != nullptr) ShowWindow(w->hwnd, SW_HIDE);
  if (isMainForm) PostQuitMessage(0);
}

void Run(TApplication& app) {
  TForm* main = app.MainForm();
  if (main == nullptr || Win(*main) == nullptr) return;
  HWND form = Win(*main)->hwnd;
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (m.message == WM_SYSCHAR && (m.hwnd == form || IsChild(form, m.hwnd)) &&
        GroupAccelerator(*main, static_cast<wchar_t>(towlower(static_cast<wint_t>(m.wParam)))))
      continue;
    if (m.hwnd != nullptr && IsChild(form, m.hwnd)) ArrowSelects(m);
    if (m.message == WM_NULL) continue;
    if (IsDialogMessageW(form, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

}  // namespace ui_backend
