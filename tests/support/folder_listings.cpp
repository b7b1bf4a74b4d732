#include "support/folder_listings.h"

#include <dirent.h>
#include <dlfcn.h>

#include <atomic>

namespace {

std::atomic<bool> g_counting = false;
std::atomic<int> g_listings = 0;

}  // namespace

qv::test::FolderListings::FolderListings() {
  g_listings = 0;
  g_counting = true;
}
qv::test::FolderListings::~FolderListings() { g_counting = false; }
int qv::test::FolderListings::count() const { return g_listings; }

// Takes the place of the C library's function in this test binary.
extern "C" DIR* opendir(const char* name) {
  using OpenFunction = DIR* (*)(const char*);
  static const auto real = reinterpret_cast<OpenFunction>(::dlsym(RTLD_NEXT, "opendir"));
  if (g_counting) ++g_listings;
  return real(name);
}
