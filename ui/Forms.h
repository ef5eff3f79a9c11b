// Forms: the small form layer the tool's window is written against.
//
// It offers what one fixed-size dialog-like window needs and nothing more:
// a form, panels, a two-column radio group, a label, push buttons and the
// application object that creates the main form and runs it. The classes
// hold their state (bounds, captions, colours, selection) themselves; a
// backend gives them a native face. Two backends exist and exactly one is
// linked into a program:
//   ui/win32/    real windows and the Windows message loop (Tsurane.exe);
//   ui/headless/ no window at all (unit tests, tsurane-cli), driven through
//                ui/headless/Headless.h.
// Nothing here includes <windows.h>, so the application above stays portable.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A colour as red + green * 256 + blue * 65536.
using TColor = int32_t;
constexpr TColor RGBColor(int32_t r, int32_t g, int32_t b) { return r + g * 256 + b * 65536; }
// The system's window-text colour, resolved by the backend when it paints.
inline constexpr TColor clWindowText = -1;
// The system's dialog face colour.
inline constexpr TColor clBtnFace = -2;

struct TFont {
  std::u16string Name = u"Tahoma";
  int32_t Height = 13;  // character height in pixels
  TColor Color = clWindowText;
};

enum class TAlign { alNone, alTop, alBottom, alClient };
enum class TAlignment { taLeftJustify, taCenter };
enum class TFormBorderStyle { bsSizeable, bsSingle };
enum class TCloseAction { caNone, caHide, caFree };

// Title-bar buttons of a form.
struct TBorderIcons {
  bool SystemMenu = true;
  bool Minimize = true;
  bool Maximize = true;
};

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

class TForm;
class TControl;

// A size in pixels.
struct TSize {
  int32_t width = 0, height = 0;
};

// What the font in use makes of a control's texts: the smallest size at
// which a control shows its caption (and items) whole, as the backend draws
// it; for a form, the client width at which its title is whole (height 0).
// Containers need nothing of their own.
struct TTextMeasure {
  virtual ~TTextMeasure() = default;
  virtual TSize Needed(const TControl& c) const = 0;
};

// The backend's side of a control (a window handle and what goes with it).
struct TNativeControl {
  virtual ~TNativeControl() = default;
};

// Any control: a place in its parent's client area and a caption. Children
// are created with Add, owned by their parent and kept in creation order;
// the keyboard visits siblings by TabOrder.
class TControl : public TObject {
 public:
  explicit TControl(TControl* parent);
  ~TControl() override;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  // Bounds relative to the parent's client area (for a form: the screen).
  // A form's Width and Height are those of its client area.
  int32_t Left() const;
  int32_t Top() const;
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  void SetLeft(int32_t v) { SetBounds(v, Top(), width_, height_); }
  void SetTop(int32_t v) { SetBounds(Left(), v, width_, height_); }
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  // The position last set through this layer, whatever the native side holds.
  int32_t StoredLeft() const { return left_; }
  int32_t StoredTop() const { return top_; }

  // Docking: an aligned control takes its parent's full width at the top or
  // bottom edge (its height stays), or the whole client area left over.
  TAlign Align = TAlign::alNone;

  const std::u16string& Caption() const { return caption_; }
  void SetCaption(const std::u16string& s);

  TColor Color = clBtnFace;
  int32_t TabOrder = 0;

  // A disabled control takes no input (a button cannot be pressed); the
  // keyboard passes it by.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // Paints the control and its children now, without waiting for the
  // message loop (the work after it may keep the loop from running).
  void Repaint();

  TControl* Parent() const { return parent_; }
  // The children in creation order.
  const std::vector<std::unique_ptr<TControl>>& Controls() const { return children_; }
  // The children in the order the keyboard visits them: by TabOrder, equal
  // ones in creation order.
  std::vector<TControl*> InTabOrder() const;
  TForm* OwnerForm();

  // Creates the child in place; the parent owns it.
  template <class T, class... A>
  T* Add(A&&... a) {
    children_.push_back(std::make_unique<T>(this, std::forward<A>(a)...));
    return static_cast<T*>(children_.back().get());
  }

  // Lays the aligned children out inside this control, recursively.
  void Realign();
  // The inner edge that aligned children keep from this control's border.
  virtual int32_t AlignInset() const { return 0; }

  // Grows the control, its children first, until every text fits: a control
  // never gets smaller than it is. A child that grows pushes the children
  // beside it (to its right or below) along; the container grows only as far
  // as its free children need to keep the smallest margin they had on any
  // side (from its edges, or from the docked children below them), so the
  // window stays as small as its texts allow.
  // True when anything grew.
  bool GrowToFit(const TTextMeasure& m);

  TNativeControl* Native() const { return native_.get(); }
  void SetNative(std::unique_ptr<TNativeControl> n) { native_ = std::move(n); }

 protected:
  int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;

 private:
  TControl* parent_;
  bool enabled_ = true;
  std::u16string caption_;
  std::vector<std::unique_ptr<TControl>> children_;
  std::unique_ptr<TNativeControl> native_;
};

// A plain container with a raised bevel of BevelWidth pixels.
class TPanel : public TControl {
 public:
  using TControl::TControl;
  int32_t BevelWidth = 1;
  int32_t AlignInset() const override { return BevelWidth; }
};

class TLabel : public TControl {
 public:
  using TControl::TControl;
  TAlignment Alignment = TAlignment::taLeftJustify;
};

class TButton : public TControl {
 public:
  using TControl::TControl;
  bool Default = false;  // Enter presses it
  bool Cancel = false;   // Escape presses it
  TNotifyEvent OnClick;
  // What a press of the button does: its click handler (nothing while the
  // button is disabled).
  void Click();
};

// A captioned group of radio items; ItemIndex -1 means none is selected.
class TRadioGroup : public TControl {
 public:
  using TControl::TControl;
  std::vector<std::u16string> Items;
  int32_t Columns = 1;
  int32_t ItemIndex() const { return itemIndex_; }
  // Keeps the selection within the items: below -1 gives -1, past the last
  // item gives the last.
  void SetItemIndex(int32_t i);
  // The backend reports a selection the user made with mouse or keys.
  void UserSelected(int32_t i) { itemIndex_ = i; }

 private:
  int32_t itemIndex_ = -1;
};

class TForm : public TControl {
 public:
  TForm();
  ~TForm() override;

  TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
  TBorderIcons BorderIcons;
  TFont Font;
  TNotifyEvent OnShow;
  TCloseEvent OnClose;

  // Shows the form: OnShow runs first, so what it sets (position, texts)
  // is in place before the window is first painted.
  void Show();
  // Every way of closing ends here: OnClose runs, then, unless it answered
  // caNone, the window goes and a main form ends the message loop.
  void Close();
  bool Visible() const { return visible_; }
  bool Closed() const { return closed_; }

  // Grows the form so that its title and every text in it are whole in the
  // font in use (nothing to do without a native side that measures); runs
  // before the form first appears and whenever a caption changes.
  void FitToText();

  // The buttons that Enter and Escape press.
  TButton* DefaultButton();
  TButton* CancelButton();

 private:
  bool visible_ = false;
  bool closed_ = false;
};

class TApplication {
 public:
  void Initialize();
  // The main form owns the taskbar button (no hidden application window).
  bool MainFormOnTaskBar = false;

  // Creates a form; the first one created is the main form. The application
  // owns it; ref is set before the form's native window exists.
  template <class T>
  void CreateForm(T*& ref) {
    auto f = std::make_unique<T>();
    ref = f.get();
    Adopt(std::move(f));
  }
  // Shows the main form and runs the message loop until it has closed.
  void Run();

  TForm* MainForm() const { return mainForm_; }
  // Releases every form (tests create one application per case).
  void Reset();

 private:
  void Adopt(std::unique_ptr<TForm> f);
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* mainForm_ = nullptr;
};

extern TApplication* Application;

// ---- placing a window on the screen ---------------------------------------------
// A rectangle of screen pixels, right and bottom exclusive, in 64 bits so that
// a stored place near the ends of the 32-bit range plus a size cannot
// overflow.
struct TScreenRect {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
};

// The outer rectangle of a window of outer size width x height at (left, top).
TScreenRect WindowRectAt(int32_t left, int32_t top, int32_t width, int32_t height) noexcept;

// The two rectangles share at least one pixel.
bool Touches(const TScreenRect& a, const TScreenRect& b) noexcept;

// Where a window stored at (left, top) opens: there, when its outer rectangle
// touches one of the work areas; otherwise moved onto `nearest` (the work
// area of the monitor nearest to it), as far inside as its size allows, its
// top-left corner first. An unplugged monitor, or a settings file holding
// 2147483647, must not put the window where nobody can reach it.
void PlaceOnWorkArea(int32_t& left, int32_t& top, int32_t width, int32_t height, const std::vector<TScreenRect>& areas,
                     const TScreenRect& nearest) noexcept;
