// What every program's main() does around its main form.
#pragma once

#include <functional>

namespace qv {

// Calls `run`, which makes the main form, shows it and runs the event loop,
// and shows whatever it throws in an error box titled with the program's
// name, so that a failure reaches the user instead of ending the program
// silently. Returns the program's exit code, 0.
int run_main_form(const std::function<void()>& run);

}  // namespace qv
