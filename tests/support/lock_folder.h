// A single-instance lock folder of a test's own: while it lives,
// XDG_RUNTIME_DIR names a fresh folder, so the test and the programs it
// starts take their instance locks there and never meet a running copy.
#pragma once

#include <stdlib.h>

#include <string>

#include "support/temp_folder.h"

namespace qv::test {

class LockFolder {
 public:
  LockFolder() {
    const char* old = ::getenv("XDG_RUNTIME_DIR");
    had_ = old != nullptr;
    saved_ = old ? old : "";
    ::setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
  }
  ~LockFolder() {
    if (had_)
      ::setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }
  LockFolder(const LockFolder&) = delete;
  LockFolder& operator=(const LockFolder&) = delete;

 private:
  TempFolder folder_;
  std::string saved_;
  bool had_ = false;
};

}  // namespace qv::test
