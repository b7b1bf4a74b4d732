// Settings every test binary runs with, however it is started (ctest, a
// shell, a debugger): Qt without a display, and LeakSanitizer told about the
// known leaks inside third-party libraries (never our own frames).
#include <cstdlib>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6\n"
         "leak:libfontconfig\n"
         "leak:libdbus\n";
}

namespace {
const bool kOffscreen = (::setenv("QT_QPA_PLATFORM", "offscreen", 0), true);
}  // namespace
