// What a fuzz target that lays out a folder reads back from it afterwards:
// the files with their bytes, to tell what was touched.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

}  // namespace qv::fuzz
