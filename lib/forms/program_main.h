// What every program's main() does around its main form.
#pragma once

#include <QString>

#include <functional>

namespace qv {

// Calls `run`, which makes the main form, shows it and runs the event loop,
// and shows whatever it throws in a message box titled `title`, so that a
// failure reaches the user instead of ending the program silently.
// Returns the program's exit code, 0.
int run_main_form(const QString& title, const std::function<void()>& run);

}  // namespace qv
