#include "support/sync_fault.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

bool g_watching = false;
std::vector<std::string> g_synced;
std::string g_failing_path;
bool g_failing_any = false;  // the nth sync fails whatever its path
int g_failing_nth = 0;
int g_counted_syncs = 0;

// The path the descriptor was opened with, as the system keeps it.
std::string path_of(int fd) {
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t size = ::readlink(link, path, sizeof path);
  return size > 0 ? std::string(path, static_cast<std::size_t>(size)) : std::string();
}

}  // namespace

qv::test::SyncFault::SyncFault() {
  g_watching = true;
  g_synced.clear();
}
qv::test::SyncFault::SyncFault(std::string path, int nth) : SyncFault() {
  g_failing_path = std::move(path);
  g_failing_nth = nth;
  g_counted_syncs = 0;
}
qv::test::SyncFault::SyncFault(int nth) : SyncFault() {
  g_failing_any = true;
  g_failing_nth = nth;
  g_counted_syncs = 0;
}
qv::test::SyncFault::~SyncFault() {
  g_watching = false;
  g_failing_path.clear();
  g_failing_any = false;
}
const std::vector<std::string>& qv::test::SyncFault::synced() const { return g_synced; }

// Takes the place of the C library's function in this test binary.
extern "C" int fsync(int fd) {
  using SyncFunction = int (*)(int);
  static const auto real = reinterpret_cast<SyncFunction>(::dlsym(RTLD_NEXT, "fsync"));
  if (g_watching) {
    const int saved = errno;
    const std::string path = path_of(fd);
    errno = saved;
    g_synced.push_back(path);
    if ((g_failing_any || (!g_failing_path.empty() && path == g_failing_path)) && ++g_counted_syncs == g_failing_nth) {
      errno = EIO;
      return -1;
    }
  }
  return real(fd);
}
