// What a keep of results left in a project's folder (common/files/
// kept_results.h), read back plainly for tests: the kept folders and the
// files in each, without the record and its mark.
#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "project/kept/kept_record.h"
#include "support/temp_folder.h"

namespace qv::test {

using FileBytes = std::map<std::string, std::string>;

// The regular files of `folder` with their bytes.
inline FileBytes regular_files_in(const std::string& folder) {
  FileBytes all;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) all[entry.path().filename().string()] = read_bytes(entry.path().string());
  return all;
}

// The kept folders in `project_folder`, by name: the visible ones (a set
// is made and given up under a hidden name).
inline std::vector<std::string> kept_folders(const std::string& project_folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(project_folder))
    if (entry.is_directory() && entry.path().filename().string().find("_kept_") != std::string::npos &&
        entry.path().filename().string().front() != '.')
      found.push_back(entry.path().string());
  std::sort(found.begin(), found.end());
  return found;
}

// The results in a kept folder with their bytes: every regular file but
// the record and the mark that the set was told.
inline FileBytes kept_results_in(const std::string& kept_folder) {
  FileBytes files = regular_files_in(kept_folder);
  files.erase(std::string(kKeptRecordName));
  files.erase(std::string(kKeptToldName));
  return files;
}

}  // namespace qv::test
