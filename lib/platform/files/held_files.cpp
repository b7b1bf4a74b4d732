#include "platform/files/held_files.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/group_names.h"
#include "platform/last_error.h"

namespace qv {
namespace {

// Attempts at a new name when a tidier takes the fresh file for abandoned.
constexpr int kCreateAttempts = 100;

// Holds the file open at `fd` when no other process holds it and `path`
// still names it; the hold then lasts while `fd` is open.
bool hold_if_still_named(int fd, const std::string& path) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  struct stat by_fd, by_path;
  return ::fstat(fd, &by_fd) == 0 && ::lstat(path.c_str(), &by_path) == 0 && by_fd.st_dev == by_path.st_dev &&
         by_fd.st_ino == by_path.st_ino;
}

// Removes the regular file `path` unless another process holds it.
void remove_unless_held(const std::string& path) {
  const HeldFile unused = HeldFile::take(path);
  if (unused.is_open()) remove_file(path);
}

}  // namespace

HeldFile::HeldFile(const std::string& folder, const std::string& prefix)
    : path_(join_path(folder.empty() ? "." : folder, prefix + "XXXXXX")) {
  // The name is made in place: once the file exists nothing is allocated,
  // so running out of memory never leaves a file held by nobody's object.
  const std::string pattern = path_;
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    std::copy(pattern.begin(), pattern.end(), path_.begin());
    const int fd = ::mkostemp(path_.data(), O_CLOEXEC);
    if (fd < 0) {
      path_.clear();
      set_last_error_from_errno("cannot create a file in " + folder);
      return;
    }
    if (hold_if_still_named(fd, path_)) {
      fd_ = fd;
      return;
    }
    // A tidier holds the new file or has removed it already: it is the
    // tidier's to remove.
    ::close(fd);
  }
  path_.clear();
  set_last_error("cannot create a file in " + folder + ": every new name was taken away");
}

HeldFile HeldFile::take(const std::string& path) {
  HeldFile held;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    set_last_error_from_errno("cannot open " + path);
    return held;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    set_last_error(path + " is not a regular file");
  } else if (!hold_if_still_named(fd, path)) {
    set_last_error(path + " is in use", EWOULDBLOCK);
  } else {
    held.fd_ = fd;
    held.path_ = path;
    return held;
  }
  ::close(fd);
  return held;
}

HeldFile HeldFile::claim(const std::string& path) {
  HeldFile held;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    set_last_error_from_errno("cannot create " + path);
    return held;
  }
  if (hold_if_still_named(fd, path)) {
    held.fd_ = fd;
    held.path_ = path;
  } else {
    // A tidier took the new file for abandoned: it is the tidier's to remove.
    set_last_error(path + " is in use", EWOULDBLOCK);
    ::close(fd);
  }
  return held;
}

HeldFile::~HeldFile() { release(); }

HeldFile::HeldFile(HeldFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

void HeldFile::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

HeldFolder HeldFolder::create(const std::string& path) {
  HeldFolder held;
  if (::mkdir(path.c_str(), 0777) != 0) {
    set_last_error_from_errno("cannot create folder " + path);
    return held;
  }
  held = take(path);
  // A tidier took the new folder for abandoned: it is the tidier's to remove.
  if (!held.is_open()) set_last_error("cannot create folder " + path + ": it was taken away", EEXIST);
  return held;
}

HeldFolder HeldFolder::take(const std::string& path) {
  HeldFolder held;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    set_last_error_from_errno("cannot open folder " + path);
    return held;
  }
  if (hold_if_still_named(fd, path)) {
    held.fd_ = fd;
  } else {
    set_last_error(path + " is in use", EWOULDBLOCK);
    ::close(fd);
  }
  return held;
}

HeldFolder::~HeldFolder() { release(); }

HeldFolder::HeldFolder(HeldFolder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void HeldFolder::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::string reserved_prefix(const std::string& target) {
  return "." + split_path(target).second + "." + std::string(kReservedMark);
}

void remove_abandoned_files(const std::string& target) {
  remove_abandoned_files(target, FolderNames(split_path(target).first));
}

void remove_abandoned_files(const std::string& target, const FolderNames& folder) {
  if (!folder.entries()) return;
  const std::string anchor_name = split_path(target).second;
  // The files to remove, by the reserved name each is or is named after.
  std::map<std::string, std::vector<std::string>> abandoned;
  for (const FolderEntry& entry : *folder.entries()) {
    const std::string_view owner = group_owner(entry.name, anchor_name);
    if (!owner.empty() && !another_group_may_own(entry.name, anchor_name, owner, folder))
      abandoned[std::string(owner)].push_back(entry.name);
  }
  for (const auto& [owner, names] : abandoned) {
    const std::string path = join_path(folder.folder(), owner);
    // An owner deleted by hand leaves its files to nobody: the name is
    // taken here, so that no new writer can make it while they go.
    HeldFile held = HeldFile::take(path);
    bool made = false;
    if (!held.is_open() && last_error_number() == ENOENT) {
      held = HeldFile::claim(path);
      made = held.is_open();
    }
    if (!held.is_open()) continue;
    for (const std::string& name : names)
      if (name != owner) remove_unless_held(join_path(folder.folder(), name));
    if (made || std::find(names.begin(), names.end(), owner) != names.end()) ::unlink(path.c_str());
  }
}

}  // namespace qv
