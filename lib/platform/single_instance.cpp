/*
 * Holds an exclusive flock on a lock file for each name for as long as the returned object lives;
 * the destructor's close drops the lock.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files/files.h"
#include "platform/system.h"

namespace qv {

std::string SingleInstanceLock::lock_file_path(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // XDG_RUNTIME_DIR is used only when it is set, not empty, and an existing folder.
  std::string folder = runtime && *runtime && is_folder(runtime) ? runtime : temp_folder();
  return join_path(folder, name + ".lock");
}

std::unique_ptr<SingleInstanceLock> SingleInstanceLock::acquire(const std::string& name) {
  int fd = ::open(lock_file_path(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  // LOCK_NB makes this call fail at once when another process holds the lock.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<SingleInstanceLock>(new SingleInstanceLock(fd));
}

SingleInstanceLock::~SingleInstanceLock() { ::close(fd_); }

}  // namespace qv
