// The headless backend: no native side at all. Repaints are recorded so
// that tests can see what the window would have shown at that moment.
#include <deque>

#include "ui/Backend.h"
#include "ui/headless/Headless.h"

namespace {

std::deque<std::function<void()>>& Queue() {
  static std::deque<std::function<void()>> q;
  return q;
}

std::vector<std::u16string>& Log() {
  static std::vector<std::u16string> log;
  return log;
}

void LogLabels(const TControl& c) {
  if (dynamic_cast<const TLabel*>(&c) != nullptr) Log().push_back(c.Caption());
  for (const auto& child : c.Controls()) LogLabels(*child);
}

}  // namespace

namespace headless {

void Post(std::function<void()> action) { Queue().push_back(std::move(action)); }
const std::vector<std::u16string>& RepaintLog() { return Log(); }
void ClearRepaintLog() { Log().clear(); }

}  // namespace headless

namespace ui_backend {

void Initialize(TApplication&) {}
void Create(TForm&) {}
void Changed(TControl&) {}
bool Position(const TControl&, int32_t&, int32_t&) { return false; }
// Nothing is drawn, so every text fits the designed size.
const TTextMeasure* Measure(TForm&) { return nullptr; }
void Repaint(TControl& control) { LogLabels(control); }
void Show(TForm&) {}
void Hide(TForm&, bool) {}

void Run(TApplication& app) {
  while (!Queue().empty() && app.MainForm() != nullptr && !app.MainForm()->Closed()) {
    std::function<void()> action = std::move(Queue().front());
    Queue().pop_front();
    action();
  }
  Queue().clear();
}

}  // namespace ui_backend
