#include "platform/files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <vector>

#include "platform/files/files.h"
#include "platform/last_error.h"

namespace qv {
namespace {

// Permissions of a new file as open(2) would give them under the current umask.
mode_t default_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {
  auto [folder, name] = split_path(target_);
  std::string pattern = join_path(folder.empty() ? "." : folder, "." + name + ".XXXXXX");
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  int fd = ::mkstemp(buffer.data());
  if (fd < 0) {
    set_last_error_from_errno("cannot create a file in the folder of " + target_);
    return;
  }
  temp_path_ = buffer.data();
  struct stat st;
  ::fchmod(fd, ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : default_file_mode());
  stream_ = ::fdopen(fd, "wb");
  if (!stream_) {
    ::close(fd);
    discard();
  }
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temp_path_.empty()) {
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
}

bool AtomicFile::make_durable() {
  if (durable_) return true;
  if (!stream_) return false;
  bool ok = !std::ferror(stream_) && std::fflush(stream_) == 0 && ::fsync(::fileno(stream_)) == 0;
  if (!ok) set_last_error_from_errno("cannot write " + target_);
  ok = (std::fclose(stream_) == 0) && ok;
  stream_ = nullptr;
  if (!ok) {
    set_last_error("cannot write " + target_);
    discard();
    return false;
  }
  durable_ = true;
  return true;
}

bool AtomicFile::commit() {
  if (!make_durable()) return false;
  if (!rename_replace(temp_path_, target_)) {
    set_last_error("cannot write " + target_);
    discard();
    return false;
  }
  temp_path_.clear();
  return true;
}

int write_file_atomically(const std::string& target, const std::function<bool(std::FILE*)>& fill) {
  try {
    AtomicFile file(target);
    if (!file.is_open()) return 0;
    if (!fill(file.stream())) {
      set_last_error("cannot write " + target);
      return -1;
    }
    return file.commit() ? 1 : -1;
  } catch (const std::bad_alloc&) {
    set_last_error("out of memory writing " + target);
    return -1;
  }
}

void start_writeback(std::FILE* stream) {
  if (std::fflush(stream) != 0) return;
  const int fd = ::fileno(stream);
  // Only a hint: where the file system cannot start it, the sync does it all.
  if (fd >= 0) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool replace_file(const std::string& target, const std::function<bool(std::FILE*)>& fill) {
  return write_file_atomically(target, fill) == 1;
}

}  // namespace qv
