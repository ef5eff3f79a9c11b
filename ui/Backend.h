// Backend: what a backend of the form layer provides. Exactly one of
// ui/win32/ and ui/headless/ is linked into a program; Forms.cpp calls these.
#pragma once

#include <cstdint>

#include "ui/Forms.h"

namespace ui_backend {

// The application object is being initialised.
void Initialize(TApplication& app);
// The form is about to be shown for the first time: create its native side
// and that of its controls, hidden.
void Create(TForm& form);
// A caption, the bounds or the selection of a control changed.
void Changed(TControl& control);
// The position the native side holds now (a form the user moved); false when
// the control's own fields are current.
bool Position(const TControl& control, int32_t& left, int32_t& top);
// The measure of the form's texts in the font it is drawn with; nullptr when
// nothing is drawn (the form then keeps its designed size).
const TTextMeasure* Measure(TForm& form);
// Paints the control and its children synchronously.
void Repaint(TControl& control);
// Makes the form visible.
void Show(TForm& form);
// Takes the closed form off the screen; for the main form also ends Run.
void Hide(TForm& form, bool isMainForm);
// Runs the message loop until the main form has closed.
void Run(TApplication& app);

}  // namespace ui_backend
