// Headless: the form layer without any window, for the unit tests and the
// command line. Forms keep their state as usual; what a user would do is
// either done directly on the controls (Button1->Click(), SetItemIndex, a
// form's Close() for the close box) or queued with Post and carried out by
// Application->Run() once the main form is shown.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/Forms.h"

namespace headless {

// Queues one user action; Run carries the queue out in order and returns
// when it is empty or the main form has closed.
void Post(std::function<void()> action);

// The captions of every label at each repaint, in order: what the user
// would have seen on the screen while the handlers ran.
const std::vector<std::u16string>& RepaintLog();
void ClearRepaintLog();

}  // namespace headless
