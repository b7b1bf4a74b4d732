// A single-instance lock folder of a test's own: while it lives,
// XDG_RUNTIME_DIR names a fresh folder, so the test and the programs it
// starts take their instance locks there and never meet a running copy.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/child_process.h"
#include "platform/single_instance.h"
#include "platform/system.h"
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

// True when some process holds an flock on the instance lock of `name`.
// Read from /proc/locks, so looking never takes the lock itself: a probe that
// did could make a starting program find it taken and end.
inline bool instance_lock_held(const std::string& name) {
  struct stat st;
  if (::stat(SingleInstanceLock::lock_file_path(name).c_str(), &st) != 0) return false;
  std::ostringstream id;
  id << std::hex;
  id.fill('0');
  id.width(2);
  id << major(st.st_dev) << ':';
  id.width(2);
  id << minor(st.st_dev) << ':' << std::dec << st.st_ino;
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);)
    if (line.find("FLOCK") != std::string::npos && line.find(" " + id.str() + " ") != std::string::npos)
      return true;
  return false;
}

// Waits up to 60 s while `program` runs for it to hold the lock of `name`.
inline bool wait_for_instance_lock(const std::string& name, ChildProcess& program) {
  for (int i = 0; i < 6000 && program.running(); ++i) {
    if (instance_lock_held(name)) return true;
    sleep_ms(10);
  }
  return false;
}

}  // namespace qv::test
