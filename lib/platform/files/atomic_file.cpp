/*
 * AtomicFile creates a held temporary file beside the target and gives it the target's permissions
 * or the umask default. It writes through a stdio stream on a duplicated descriptor. make_durable
 * flushes, optionally fsyncs and closes that stream. commit_by then renames with a replacing or
 * non-replacing rename. Every failure path goes through discard.
 */
#include "platform/files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/files/files.h"
#include "platform/last_error.h"

namespace qv {
namespace {

// Permissions of a new file as open(2) would give them under the current umask.
mode_t default_file_mode() {
  // The umask can only be read by setting it, so it is set to 0 and restored at once. For example,
  // mask 022 gives 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

AtomicFile::AtomicFile(std::string target, ReplaceSync sync)
    : target_(std::move(target)), temp_(split_path(target_).first, reserved_prefix(target_)), sync_(sync) {
  if (!temp_.is_open()) return;
  temp_path_ = temp_.path();
  struct stat st;
  ::fchmod(temp_.fd(), ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : default_file_mode());
  // The stream has a descriptor of its own: closing it keeps the hold.
  const int fd = ::dup(temp_.fd());
  stream_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!stream_) {
    set_last_error_from_errno("cannot write " + target_);
    // fdopen failed, so no stream owns the duplicate and it is closed here.
    if (fd >= 0) ::close(fd);
    discard();
  }
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  // temp_path_ is cleared after a successful rename, so the destructor never unlinks a committed
  // file.
  if (!temp_path_.empty()) {
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
  temp_.release();
}

bool AtomicFile::make_durable() {
  // Once durable, later calls return true without touching the stream, so commit after an explicit
  // make_durable still renames.
  if (durable_) return true;
  if (!stream_) return false;
  bool ok = !std::ferror(stream_) && std::fflush(stream_) == 0 &&
            (sync_ == ReplaceSync::unsynced || ::fsync(::fileno(stream_)) == 0);
  if (!ok) set_last_error_from_errno("cannot write " + target_);
  // fclose runs even after a failed flush so the descriptor is released. Its error is recorded
  // only when nothing failed before, which keeps the first message.
  if (std::fclose(stream_) != 0 && ok) {
    set_last_error_from_errno("cannot write " + target_);
    ok = false;
  }
  stream_ = nullptr;
  if (!ok) {
    discard();
    return false;
  }
  durable_ = true;
  return true;
}

bool AtomicFile::commit() { return commit_by(rename_replace); }

bool AtomicFile::commit_new() { return commit_by(rename_no_replace); }

bool AtomicFile::commit_by(bool (*rename)(const std::string& from, const std::string& to)) {
  if (!make_durable()) return false;
  if (!rename(temp_path_, target_)) {
    discard();
    return false;
  }
  // The file now lives under the target's name, so discard must not unlink it.
  temp_path_.clear();
  temp_.release();
  return true;
}

namespace {

int write_atomically(const std::string& target, const std::function<bool(std::FILE*)>& fill, ReplaceSync sync,
                     bool new_name) {
  try {
    AtomicFile file(target, sync);
    if (!file.is_open()) return 0;
    // Cleared first, errno then holds the number of the write that failed.
    errno = 0;
    if (!fill(file.stream())) {
      // fill can return false without a stream error. errno then says nothing of the cause, so a
      // plain message is set.
      if (std::ferror(file.stream()) && errno != 0)
        set_last_error_from_errno("cannot write " + target);
      else
        set_last_error("cannot write " + target);
      return -1;
    }
    return (new_name ? file.commit_new() : file.commit()) ? 1 : -1;
  } catch (const std::bad_alloc&) {
    set_last_error("out of memory writing " + target, ENOMEM);
    return -1;
  }
}

}  // namespace

int write_file_atomically(const std::string& target, const std::function<bool(std::FILE*)>& fill,
                          ReplaceSync sync) {
  return write_atomically(target, fill, sync, false);
}

int write_new_file_atomically(const std::string& target, const std::function<bool(std::FILE*)>& fill) {
  return write_atomically(target, fill, ReplaceSync::synced, true);
}

void start_writeback(std::FILE* stream) {
  if (std::fflush(stream) != 0) return;
  const int fd = ::fileno(stream);
  // Only a hint: where the file system cannot start it, the sync does it all.
  if (fd >= 0) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool replace_file(const std::string& target, const std::function<bool(std::FILE*)>& fill, ReplaceSync sync) {
  return write_file_atomically(target, fill, sync) == 1;
}

}  // namespace qv
