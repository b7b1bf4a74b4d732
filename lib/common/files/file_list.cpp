/*
 * Fills a FolderListData from the platform's folder listing, keeping only plain file names in the
 * order the system gives them. Every listing starts by emptying the record, so a failed read
 * leaves it empty.
 */
#include "common/files/file_list.h"

#include "platform/files/files.h"

namespace qv {

void init_file_list(FolderListData& list) {
  list.count = 0;
  list.folder.clear();
  list.names.clear();
}

void free_file_list(FolderListData& list) {
  std::vector<std::string>().swap(list.names);  // gives the memory back
  init_file_list(list);
}

int list_folder_files(const std::string& folder, FolderListData& list) {
  init_file_list(list);
  auto entries = list_folder(folder);
  if (!entries) return -1;
  list.folder = folder;
  for (const FolderEntry& entry : *entries) {
    if (entry.hidden || entry.system || entry.is_folder) continue;
    list.names.push_back(entry.name);
    // The limit is tested after the push, so exactly kMaxListedFiles names are kept and later
    // entries are never looked at.
    if (static_cast<int>(list.names.size()) == kMaxListedFiles) break;
  }
  list.count = static_cast<int32_t>(list.names.size());
  return 1;
}

}  // namespace qv
