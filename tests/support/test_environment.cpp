// Settings every test binary runs with, however it is started (ctest, a
// shell, a debugger): Qt without a display, LeakSanitizer told about the
// known leaks inside third-party libraries (never our own frames), and an
// allocation the memory cannot hold failing as it does without the
// sanitizer (null, which the code under test reports) rather than ending
// the test.
#include <cstdlib>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6\n"
         "leak:libfontconfig\n"
         "leak:libdbus\n";
}

extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {
const bool kOffscreen = (::setenv("QT_QPA_PLATFORM", "offscreen", 0), true);
}  // namespace
