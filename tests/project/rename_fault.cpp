/*
 * Replaces the C library's rename() in this test binary: while a RenameFault is alive, any rename
 * whose target path ends with its suffix fails with EIO, and every other rename goes to the next
 * rename found by dlsym.
 */
#include "support/rename_fault.h"

#include <dlfcn.h>

#include <cerrno>
#include <string_view>

namespace {

std::string g_failing_suffix;

}  // namespace

qv::test::RenameFault::RenameFault(std::string suffix) { g_failing_suffix = std::move(suffix); }
qv::test::RenameFault::~RenameFault() { g_failing_suffix.clear(); }

// Takes the place of the C library's rename() in this test binary.
extern "C" int rename(const char* from, const char* to) {
  using RenameFunction = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<RenameFunction>(::dlsym(RTLD_NEXT, "rename"));
  if (!g_failing_suffix.empty() && std::string_view(to).ends_with(g_failing_suffix)) {
    errno = EIO;
    return -1;
  }
  return real(from, to);
}
