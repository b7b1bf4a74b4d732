// A folder a fuzz target lays out for a step that may change files, and
// what it reads back from it afterwards: the files with their bytes, to tell
// what was touched.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace qv::fuzz {

using FolderFiles = std::map<std::string, std::string>;

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every entry under `folder`, by its path below it: a file with its bytes,
// anything else but a folder as "(not a file)".
inline FolderFiles files_under(const std::filesystem::path& folder) {
  FolderFiles all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_directory() && !entry.is_symlink()) continue;
    all[std::filesystem::relative(entry.path(), folder).string()] =
        entry.is_regular_file() ? read_bytes(entry.path()) : "(not a file)";
  }
  return all;
}

// A scratch root of this process holding the folder `folder()` and, beside
// it, a file no step on the folder may touch.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name)
      : root_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(folder());
    std::ofstream(root_ / "victim") << "victim";
  }
  ~ScratchFolder() { std::filesystem::remove_all(root_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::filesystem::path folder() const { return root_ / "p"; }

  // True when nothing outside the folder was touched.
  bool outside_untouched() const {
    return read_bytes(root_ / "victim") == "victim" &&
           std::distance(std::filesystem::directory_iterator(root_), {}) == 2;
  }

 private:
  std::filesystem::path root_;
};

// True when every file of `after` holds the bytes of a file of `before`:
// files may have moved, but no bytes were made up or cut.
inline bool holds_only_bytes_of(const FolderFiles& before, const FolderFiles& after) {
  std::set<std::string> contents;
  for (const auto& [name, bytes] : before) contents.insert(bytes);
  for (const auto& [name, bytes] : after)
    if (!contents.count(bytes)) return false;
  return true;
}

}  // namespace qv::fuzz
