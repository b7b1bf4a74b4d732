/*
 * Replaces opendir in this test binary so that, while a FolderListings lives, each folder opening
 * is counted and can fail with a chosen errno. The state is process-wide atomics, so openings on
 * any thread count.
 */
#include "support/folder_listings.h"

#include <dirent.h>
#include <dlfcn.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<bool> g_counting = false;
std::atomic<int> g_listings = 0;
std::atomic<int> g_error = 0;

}  // namespace

qv::test::FolderListings::FolderListings() : FolderListings(0) {}
// The count is reset before counting is switched on.
qv::test::FolderListings::FolderListings(int error) {
  g_listings = 0;
  g_error = error;
  g_counting = true;
}
qv::test::FolderListings::~FolderListings() {
  g_counting = false;
  g_error = 0;
}
int qv::test::FolderListings::count() const { return g_listings; }

// Takes the place of the C library's function in this test binary.
extern "C" DIR* opendir(const char* name) {
  using OpenFunction = DIR* (*)(const char*);
  static const auto real = reinterpret_cast<OpenFunction>(::dlsym(RTLD_NEXT, "opendir"));
  if (g_counting) ++g_listings;
  // Zero passes the call to the C library's opendir; any other error fails it after it is counted.
  if (const int error = g_error) {
    errno = error;
    return nullptr;
  }
  return real(name);
}
