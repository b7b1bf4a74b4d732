// One running instance per name: an exclusive flock on a lock file named after
// the name in $XDG_RUNTIME_DIR (else the temporary folder). The kernel drops
// the lock when the holder ends, however it ends.
#pragma once

#include <memory>
#include <string>

namespace qv {

class SingleInstanceLock {
 public:
  // The held lock, or null when another process holds it (or no lock file
  // can be made).
  static std::unique_ptr<SingleInstanceLock> acquire(const std::string& name);
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  // Where the lock file of `name` lives.
  static std::string lock_file_path(const std::string& name);

 private:
  explicit SingleInstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace qv
