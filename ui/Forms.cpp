// The backend-independent half of the form layer: state, layout and the
// order of events. The native half lives in ui/win32/ or ui/headless/.
#include "ui/Forms.h"

#include <algorithm>

#include "ui/Backend.h"

namespace {
TApplication gApplication;
}  // namespace

TApplication* Application = &gApplication;

// ---- TControl ------------------------------------------------------------------

TControl::TControl(TControl* parent) : parent_(parent) {}

TControl::~TControl() = default;

int32_t TControl::Left() const {
  int32_t l = left_, t = top_;
  if (native_ != nullptr && ui_backend::Position(*this, l, t)) return l;
  return left_;
}

int32_t TControl::Top() const {
  int32_t l = left_, t = top_;
  if (native_ != nullptr && ui_backend::Position(*this, l, t)) return t;
  return top_;
}

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Realign();
  if (native_ != nullptr) ui_backend::Changed(*this);
}

void TControl::SetCaption(const std::u16string& s) {
  caption_ = s;
  if (native_ != nullptr) ui_backend::Changed(*this);
}

void TControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (native_ != nullptr) ui_backend::Changed(*this);
}

void TControl::Repaint() {
  if (TForm* f = OwnerForm(); f != nullptr && f->Visible()) ui_backend::Repaint(*this);
}

std::vector<TControl*> TControl::InTabOrder() const {
  std::vector<TControl*> kids;
  kids.reserve(children_.size());
  for (const auto& c : children_) kids.push_back(c.get());
  std::stable_sort(kids.begin(), kids.end(),
                   [](const TControl* a, const TControl* b) { return a->TabOrder < b->TabOrder; });
  return kids;
}

TForm* TControl::OwnerForm() {
  TControl* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  return dynamic_cast<TForm*>(c);
}

// Top-aligned children first, then bottom-aligned, then the one that takes
// the rest: the order in which a docking layout is resolved.
void TControl::Realign() {
  const int32_t inset = AlignInset();
  int32_t x = inset, y = inset;
  int32_t w = width_ - 2 * inset, h = height_ - 2 * inset;
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  for (const auto& c : children_) {
    if (c->Align != TAlign::alTop) continue;
    c->left_ = x;
    c->top_ = y;
    c->width_ = w;
    y += c->height_;
    h -= c->height_;
  }
  for (const auto& c : children_) {
    if (c->Align != TAlign::alBottom) continue;
    h -= c->height_;
    c->left_ = x;
    c->top_ = y + h;
    c->width_ = w;
  }
  for (const auto& c : children_) {
    if (c->Align != TAlign::alClient) continue;
    c->left_ = x;
    c->top_ = y;
    c->width_ = w;
    c->height_ = h < 0 ? 0 : h;
  }
  for (const auto& c : children_) {
    c->Realign();
    if (c->native_ != nullptr) ui_backend::Changed(*c);
  }
}

// ---- controls --------------------------------------------------------------------

void TButton::Click() {
  if (Enabled() && OnClick) OnClick(this);
}

void TRadioGroup::SetItemIndex(int32_t i) {
  const int32_t last = static_cast<int32_t>(Items.size()) - 1;
  if (i > last) i = last;
  if (i < -1) i = -1;
  itemIndex_ = i;
  if (Native() != nullptr) ui_backend::Changed(*this);
}

// ---- TForm -----------------------------------------------------------------------

TForm::TForm() : TControl(nullptr) {}

TForm::~TForm() = default;

void TForm::Show() {
  if (visible_ || closed_) return;
  Realign();
  if (Native() == nullptr) ui_backend::Create(*this);
  if (OnShow) OnShow(this);
  visible_ = true;
  ui_backend::Show(*this);
}

void TForm::Close() {
  if (closed_) return;
  TCloseAction action = TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caNone) return;
  closed_ = true;
  visible_ = false;
  ui_backend::Hide(*this, Application->MainForm() == this);
}

namespace {
TButton* FindButton(const TControl& c, bool wantDefault) {
  for (const auto& child : c.Controls()) {
    if (auto* b = dynamic_cast<TButton*>(child.get()); b != nullptr && (wantDefault ? b->Default : b->Cancel)) return b;
    if (TButton* b = FindButton(*child, wantDefault)) return b;
  }
  return nullptr;
}
}  // namespace

TButton* TForm::DefaultButton() { return FindButton(*this, true); }
TButton* TForm::CancelButton() { return FindButton(*this, false); }

// ---- TApplication ----------------------------------------------------------------

void TApplication::Initialize() { ui_backend::Initialize(*this); }

void TApplication::Adopt(std::unique_ptr<TForm> f) {
  if (mainForm_ == nullptr) mainForm_ = f.get();
  forms_.push_back(std::move(f));
}

void TApplication::Run() {
  if (mainForm_ == nullptr) return;
  mainForm_->Show();
  ui_backend::Run(*this);
}

void TApplication::Reset() {
  mainForm_ = nullptr;
  forms_.clear();
  MainFormOnTaskBar = false;
}

// ---- placing a window on the screen ---------------------------------------------

TScreenRect WindowRectAt(int32_t left, int32_t top, int32_t width, int32_t height) noexcept {
  return TScreenRect{left, top, int64_t{left} + width, int64_t{top} + height};
}

bool Touches(const TScreenRect& a, const TScreenRect& b) noexcept {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

namespace {

// v brought into [lo, hi - size], or lo when the size does not fit.
int32_t Into(int64_t v, int64_t size, int64_t lo, int64_t hi) noexcept {
  if (v > hi - size) v = hi - size;
  if (v < lo) v = lo;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

void PlaceOnWorkArea(int32_t& left, int32_t& top, int32_t width, int32_t height, const std::vector<TScreenRect>& areas,
                     const TScreenRect& nearest) noexcept {
  const TScreenRect r = WindowRectAt(left, top, width, height);
  for (const TScreenRect& a : areas) {
    if (Touches(r, a)) return;
  }
  if (nearest.right <= nearest.left || nearest.bottom <= nearest.top) return;  // no screen known
  left = Into(left, width, nearest.left, nearest.right);
  top = Into(top, height, nearest.top, nearest.bottom);
}
