// Whether two paths reach the same file, or the same file system: copies
// refuse to overwrite their own source, and a move between file systems
// (where a rename cannot work) falls back to copy and delete. And what
// tells a file from a later one under the same name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qv {

// One file as it is now: the device and inode it lives on, its size and its
// last modification to the nanosecond. A file put in place by a rename has
// another inode than the one it replaced; one rewritten in place another
// size or modification time.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modified_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of what `path` names (links followed); nullopt when nothing
// can be found under it.
std::optional<FileIdentity> file_identity(const std::string& path);

// True when both paths exist and name one file (same device and inode).
bool same_file(const std::string& a, const std::string& b);

// True when an existing path and the folder that will hold `target` lie on
// one file system; false when either cannot be reached.
bool same_file_system(const std::string& path, const std::string& target);

}  // namespace qv
