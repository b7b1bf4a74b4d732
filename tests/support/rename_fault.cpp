#include "support/rename_fault.h"

#include <dlfcn.h>
#include <signal.h>

#include <cerrno>
#include <string_view>

namespace {

std::string g_failing_suffix;
int g_renames = 0;
int g_nth = 0;
qv::test::RenameFault::Effect g_effect = qv::test::RenameFault::Effect::fail;
std::function<void()> g_action;
std::function<void(int)> g_before_each;

// Counts a rename onto `to`: true when it is to fail; the end of the
// process when it is to be killed in its place.
bool rename_fails(const char* to) {
  ++g_renames;
  if (g_before_each) g_before_each(g_renames);
  if (!g_failing_suffix.empty() && std::string_view(to).ends_with(g_failing_suffix)) return true;
  if (g_renames != g_nth) return false;
  if (g_action) {
    g_action();
    return false;
  }
  if (g_effect == qv::test::RenameFault::Effect::kill_before) ::raise(SIGKILL);
  return g_effect == qv::test::RenameFault::Effect::fail;
}

// Made the rename: the end of the process when that was asked for.
int after_rename(int result) {
  if (result == 0 && g_renames == g_nth && g_effect == qv::test::RenameFault::Effect::kill) ::raise(SIGKILL);
  return result;
}

}  // namespace

qv::test::RenameFault::RenameFault(std::string suffix) {
  g_failing_suffix = std::move(suffix);
  g_renames = 0;
}
qv::test::RenameFault::RenameFault(int nth, Effect effect) {
  g_nth = nth;
  g_effect = effect;
  g_renames = 0;
}
qv::test::RenameFault::RenameFault(int nth, std::function<void()> action) {
  g_nth = nth;
  g_effect = Effect::fail;
  g_action = std::move(action);
  g_renames = 0;
}
qv::test::RenameFault::RenameFault(std::function<void(int)> before_each) {
  g_before_each = std::move(before_each);
  g_renames = 0;
}
qv::test::RenameFault::~RenameFault() {
  g_failing_suffix.clear();
  g_nth = 0;
  g_action = nullptr;
  g_before_each = nullptr;
}
int qv::test::RenameFault::renames() const { return g_renames; }

// Take the place of the C library's functions in this test binary.
extern "C" int rename(const char* from, const char* to) {
  using RenameFunction = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<RenameFunction>(::dlsym(RTLD_NEXT, "rename"));
  if (rename_fails(to)) {
    errno = EIO;
    return -1;
  }
  return after_rename(real(from, to));
}

extern "C" int renameat2(int from_folder, const char* from, int to_folder, const char* to, unsigned int flags) {
  using RenameFunction = int (*)(int, const char*, int, const char*, unsigned int);
  static const auto real = reinterpret_cast<RenameFunction>(::dlsym(RTLD_NEXT, "renameat2"));
  if (rename_fails(to)) {
    errno = EIO;
    return -1;
  }
  return after_rename(real(from_folder, from, to_folder, to, flags));
}
