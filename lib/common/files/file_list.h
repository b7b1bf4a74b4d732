// A listing of the plain files of one folder, for choosing files to import.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The most names a listing holds.
inline constexpr int kMaxListedFiles = 5000;

// A folder listing: the caller owns the record, the record owns the names.
struct FolderListData {
  int32_t count = 0;               // names held, 0 to kMaxListedFiles
  std::string folder;              // the folder that was listed
  std::vector<std::string> names;  // count names, in the order the system gave them
};

// Empties the listing (count 0, no folder, no names).
void init_file_list(FolderListData& list);

// Releases the names and empties the listing.
void free_file_list(FolderListData& list);

// Lists the folder's plain files (no folders, hidden or special files), at
// most kMaxListedFiles of them. 1 (also for an empty folder), or -1 when the
// folder cannot be read (the listing then stays empty).
int list_folder_files(const std::string& folder, FolderListData& list);

}  // namespace qv
