// Replace a file atomically: the new content goes to a temporary file in the
// target's folder, which is renamed over the target only when every write,
// the flush and the close succeeded. Anything short of commit() leaves the old
// file byte-identical and removes the temporary file. The temporary file is
// held (held_files.h) while it is in use, so that one a killed writer left
// behind can be told from one in use.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "platform/files/held_files.h"

namespace qv {

// Whether a replace waits for the disk. Either way the new file is whole
// under its name or not there after a kill of the writer; only a synced one
// is after a power cut too. A note rewritten as a long transfer goes on,
// that a later sync makes durable, need not wait.
enum class ReplaceSync { synced, unsynced };

class AtomicFile {
 public:
  explicit AtomicFile(std::string target, ReplaceSync sync = ReplaceSync::synced);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // False when the temporary file could not be created.
  bool is_open() const { return stream_ != nullptr; }
  std::FILE* stream() const { return stream_; }

  // Flushes, syncs (when synced) and closes the temporary file and renames
  // it over the target. False (and the target untouched) when any step failed or when a
  // write on stream() failed earlier.
  bool commit();
  // As commit(), but the file takes the target's name only where nothing
  // has it: false (last_error_number() EEXIST) when something has.
  bool commit_new();

  // The first half of commit(): flushes, syncs (when synced) and closes the
  // temporary file, leaving the rename to commit(). A writer of several files makes
  // them all durable before it renames any, so a failure leaves every
  // target as it was. False (and the temporary file gone) when a step
  // failed or a write failed earlier.
  bool make_durable();

 private:
  void discard();
  bool commit_by(bool (*rename)(const std::string& from, const std::string& to));

  std::string target_;
  HeldFile temp_;
  std::string temp_path_;  // "" once renamed or removed
  std::FILE* stream_ = nullptr;
  ReplaceSync sync_;
  bool durable_ = false;
};

// Writes `target` atomically through `fill(std::FILE*)`, which returns false
// when a write failed. 1 the new file is in place; 0 the file cannot be
// created; -1 a write, the close or the final rename failed, or memory ran
// out. On 0 and -1 the old file is as it was and no temporary file remains.
int write_file_atomically(const std::string& target, const std::function<bool(std::FILE*)>& fill,
                          ReplaceSync sync = ReplaceSync::synced);

// write_file_atomically for a name nothing may have yet: the file is never
// put over anything; -1 with last_error_number() EEXIST when the name is
// taken.
int write_new_file_atomically(const std::string& target, const std::function<bool(std::FILE*)>& fill);

// write_file_atomically reduced to: is the new file in place?
bool replace_file(const std::string& target, const std::function<bool(std::FILE*)>& fill,
                  ReplaceSync sync = ReplaceSync::synced);

// Hands what has been written to `stream` so far to the disk without
// waiting for it, so that the sync in AtomicFile::commit waits only for the
// rest: a writer of a large file calls it between long stretches of work.
// Flushes the stream; a failed flush shows in the stream's error state.
void start_writeback(std::FILE* stream);

}  // namespace qv
