// The backend-independent half of the form layer: state, layout and the
// order of events. The native half lives in ui/win32/ or ui/headless/.
#include "ui/Forms.h"

#include <algorithm>
#include <climits>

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
  if (native_ == nullptr) return;
  ui_backend::Changed(*this);
  if (TForm* f = OwnerForm(); f != nullptr && f->Visible()) f->FitToText();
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

namespace {

// The edges of a child as they were before anything grew.
struct TEdges {
  int32_t left, top, right, bottom;
};

bool Overlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1) { return a0 < b1 && b0 < a1; }

}  // namespace

bool TControl::GrowToFit(const TTextMeasure& m) {
  const int32_t inset = AlignInset();
  // The designed layout: every child's edges, the docked heights, and the
  // smallest margin that the free children keep from the right and from
  // the docked ones below (or the bottom edge).
  std::vector<TEdges> was;
  int32_t bottomDocked = 0;
  for (const auto& c : children_) {
    was.push_back(TEdges{c->left_, c->top_, c->left_ + c->width_, c->top_ + c->height_});
    if (c->Align == TAlign::alBottom) bottomDocked += c->height_;
  }
  int32_t marginRight = INT32_MAX, marginBottom = INT32_MAX;
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i]->Align != TAlign::alNone) continue;
    marginRight = std::min(marginRight, width_ - inset - was[i].right);
    marginBottom = std::min(marginBottom, height_ - inset - bottomDocked - was[i].bottom);
  }
  // A margin wider than the one on the other side is room to grow into.
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i]->Align != TAlign::alNone) continue;
    marginRight = std::min(marginRight, was[i].left - inset);
    marginBottom = std::min(marginBottom, was[i].top - inset);
  }
  marginRight = std::max(marginRight, 0);
  marginBottom = std::max(marginBottom, 0);

  bool grew = false;
  for (const auto& c : children_) grew = c->GrowToFit(m) || grew;

  // A free child moves by as much as a free child wholly before it (to its
  // left and beside it, or above it and in its column) grew and moved; the
  // pass repeats until nothing changes, so that a push travels along a row.
  const size_t n = children_.size();
  std::vector<int32_t> dx(n, 0), dy(n, 0);
  auto isFree = [this](size_t i) { return children_[i]->Align == TAlign::alNone; };
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = 0; j < n; ++j) {
        if (j == i || !isFree(i) || !isFree(j)) continue;
        const TControl& o = *children_[j];
        const int32_t pushX = dx[j] + o.width_ - (was[j].right - was[j].left);
        const int32_t pushY = dy[j] + o.height_ - (was[j].bottom - was[j].top);
        if (was[j].right <= was[i].left && Overlap(was[i].top, was[i].bottom, was[j].top, was[j].bottom) &&
            pushX > dx[i]) {
          dx[i] = pushX;
          changed = true;
        }
        if (was[j].bottom <= was[i].top && Overlap(was[i].left, was[i].right, was[j].left, was[j].right) &&
            pushY > dy[i]) {
          dy[i] = pushY;
          changed = true;
        }
      }
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (dx[i] == 0 && dy[i] == 0) continue;
    children_[i]->left_ += dx[i];
    children_[i]->top_ += dy[i];
    grew = true;
  }

  const TSize own = m.Needed(*this);
  int32_t w = std::max(width_, own.width), h = std::max(height_, own.height);
  int32_t docked = 0, dockedBottom = 0;
  for (const auto& c : children_) {
    if (c->Align == TAlign::alNone) continue;
    w = std::max(w, c->width_ + 2 * inset);
    docked += c->height_;
    if (c->Align == TAlign::alBottom) dockedBottom += c->height_;
  }
  if (docked > 0) h = std::max(h, docked + 2 * inset);
  for (const auto& c : children_) {
    if (c->Align != TAlign::alNone) continue;
    w = std::max(w, c->left_ + c->width_ + marginRight + inset);
    h = std::max(h, c->top_ + c->height_ + marginBottom + dockedBottom + inset);
  }
  if (w != width_ || h != height_) grew = true;
  width_ = w;
  height_ = h;
  Realign();
  return grew;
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
  FitToText();
  visible_ = true;
  ui_backend::Show(*this);
}

void TForm::FitToText() {
  const TTextMeasure* m = Native() == nullptr ? nullptr : ui_backend::Measure(*this);
  if (m == nullptr || !GrowToFit(*m)) return;
  // Realign has told every child; the form's own size is left.
  ui_backend::Changed(*this);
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
