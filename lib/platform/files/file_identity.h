// Whether two paths reach the same file, or the same file system: copies
// refuse to overwrite their own source, and a move between file systems
// (where a rename cannot work) falls back to copy and delete.
#pragma once

#include <string>

namespace qv {

// True when both paths exist and name one file (same device and inode).
bool same_file(const std::string& a, const std::string& b);

// True when an existing path and the folder that will hold `target` lie on
// one file system; false when either cannot be reached.
bool same_file_system(const std::string& path, const std::string& target);

}  // namespace qv
