/*
 * Wraps one POSIX descriptor that is read and written with pread and pwrite at explicit offsets,
 * so calls share no file position. Each transfer loops until every byte has moved, retries on
 * EINTR, and stores the reason for a failure as the thread's last error. Moves hand the descriptor
 * over and leave -1 behind, so only one object ever closes it.
 */
#include "platform/files/positioned_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/last_error.h"

namespace qv {
namespace {

// The create mode empties an existing file through O_TRUNC; update neither creates nor truncates.
int open_flags(PositionedFile::Access access) {
  switch (access) {
    case PositionedFile::Access::read: return O_RDONLY;
    case PositionedFile::Access::update: return O_RDWR;
    case PositionedFile::Access::create: return O_WRONLY | O_CREAT | O_TRUNC;
  }
  // Reached only for a value outside the three enumerators, which then opens read only.
  return O_RDONLY;
}

}  // namespace

PositionedFile::PositionedFile(const std::string& path, Access access) : path_(path) {
  // O_CLOEXEC keeps the descriptor out of programs this process starts; the mode 0666, reduced by
  // the umask, applies only when create makes the file.
  fd_ = ::open(path.c_str(), open_flags(access) | O_CLOEXEC, 0666);
  if (fd_ < 0) set_last_error_from_errno("cannot open " + path);
}

PositionedFile::~PositionedFile() {
  if (fd_ >= 0) ::close(fd_);
}

PositionedFile::PositionedFile(PositionedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

PositionedFile& PositionedFile::operator=(PositionedFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

bool PositionedFile::read_at(int64_t offset, void* data, std::size_t bytes) {
  auto* cursor = static_cast<char*>(data);
  // With 0 bytes the loop never runs, and the result is true if the file is open and the offset is
  // not negative.
  while (fd_ >= 0 && offset >= 0 && bytes > 0) {
    const ssize_t moved = ::pread(fd_, cursor, bytes, static_cast<off_t>(offset));
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) {
      // A result of 0 means the file ended inside the range: 100 bytes asked at offset 950 of a
      // 1000-byte file bring 50, then 0.
      set_last_error(moved == 0 ? path_ + " ends early" : "cannot read " + path_);
      return false;
    }
    cursor += moved;
    offset += moved;
    bytes -= static_cast<std::size_t>(moved);
  }
  return fd_ >= 0 && offset >= 0;
}

bool PositionedFile::write_at(int64_t offset, const void* data, std::size_t bytes) {
  const auto* cursor = static_cast<const char*>(data);
  while (fd_ >= 0 && offset >= 0 && bytes > 0) {
    const ssize_t moved = ::pwrite(fd_, cursor, bytes, static_cast<off_t>(offset));
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) {
      set_last_error_from_errno("cannot write " + path_);
      return false;
    }
    cursor += moved;
    offset += moved;
    bytes -= static_cast<std::size_t>(moved);
  }
  return fd_ >= 0 && offset >= 0;
}

bool PositionedFile::close() {
  if (fd_ < 0) return false;
  const bool closed = ::close(fd_) == 0;
  // The descriptor is forgotten even when close fails, so the destructor never closes it a second
  // time.
  fd_ = -1;
  if (!closed) set_last_error_from_errno("cannot close " + path_);
  return closed;
}

}  // namespace qv
