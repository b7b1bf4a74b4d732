#include "platform/files/held_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "platform/files/files.h"
#include "platform/last_error.h"

namespace qv {
namespace {

// Attempts at a new name when a tidier takes the fresh file for abandoned.
constexpr int kCreateAttempts = 100;
// The characters mkstemp puts in place of "XXXXXX".
constexpr std::size_t kUniqueChars = 6;

// Holds the file open at `fd` when no other process holds it and `path`
// still names it; the hold then lasts while `fd` is open.
bool hold_if_still_named(int fd, const std::string& path) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  struct stat by_fd, by_path;
  return ::fstat(fd, &by_fd) == 0 && ::lstat(path.c_str(), &by_path) == 0 && by_fd.st_dev == by_path.st_dev &&
         by_fd.st_ino == by_path.st_ino;
}

bool is_letter_or_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// True for `prefix` (the case aside) followed by six letters or digits.
bool is_reserved_name(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kUniqueChars) return false;
  if (!equals_ignoring_ascii_case(std::string_view(name).substr(0, prefix.size()), prefix)) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i)
    if (!is_letter_or_digit(name[i])) return false;
  return true;
}

// True when `name` belongs to the reserved file `owner`: the owner's name
// followed by ".", or "." and the owner's name and "." (a temporary file of
// a file named after the owner).
bool is_named_after(const std::string& name, const std::string& owner) {
  return name.starts_with(owner + ".") || name.starts_with("." + owner + ".");
}

// The reserved name (of `prefix`) that `name` is or is named after; "" for
// none.
std::string owner_of(const std::string& name, const std::string& prefix) {
  if (is_reserved_name(name, prefix)) return name;
  const std::size_t owner_size = prefix.size() + kUniqueChars;
  for (const std::size_t start : {std::size_t{0}, std::size_t{1}}) {
    if (start == 1 && !name.starts_with(".")) break;
    const std::string owner = name.substr(start, owner_size);
    if (name.size() > start + owner_size && name[start + owner_size] == '.' && is_reserved_name(owner, prefix))
      return owner;
  }
  return std::string();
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

std::string reserved_prefix(const std::string& target) { return "." + split_path(target).second + "."; }

void remove_abandoned_files(const std::string& target) {
  const std::string folder = split_path(target).first;
  const std::string where = folder.empty() ? "." : folder;
  const std::string prefix = reserved_prefix(target);
  const auto entries = list_folder(where);
  if (!entries) return;
  std::set<std::string> owners;
  for (const FolderEntry& entry : *entries)
    if (std::string owner = owner_of(entry.name, prefix); !owner.empty()) owners.insert(std::move(owner));
  for (const std::string& owner : owners) {
    const std::string path = join_path(where, owner);
    // An owner deleted by hand leaves its files to nobody: the name is
    // taken here, so that no new writer can make it while they go.
    HeldFile abandoned = HeldFile::take(path);
    if (!abandoned.is_open() && last_error_number() == ENOENT) abandoned = HeldFile::claim(path);
    if (!abandoned.is_open()) continue;
    for (const FolderEntry& other : *entries)
      if (is_named_after(other.name, owner)) remove_file(join_path(where, other.name));
    ::unlink(path.c_str());
  }
}

}  // namespace qv
