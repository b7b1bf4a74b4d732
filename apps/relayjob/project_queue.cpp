/*
 * Decides whether a project file may join the queue, and keeps the queue itself in analysis order.
 * Each entry pairs a path with records that are loaded on first use. Indices outside the queue
 * make remove and swap_with_next do nothing.
 */
#include "relayjob/project_queue.h"

#include <cstring>

#include "common/component_names.h"
#include "common/files/paths.h"
#include "project/set_file.h"
#include "project/status_patterns.h"
#include "project/sys_file.h"
#include "relayjob/client_messages.h"

namespace qv::relayjob {

CanAddResult can_add_project(const std::string& sys_path) {
  CanAddResult result;
  // can_add starts true, and each failed check clears it. Only a header read failure or a wrong
  // magic adds a message.
  result.can_add = true;
  SysData header{};
  if (read_sys_file(sys_path, header) != 1) {
    result.messages.push_back(msg::kSysReadFailed);
    result.can_add = false;
  } else if (std::memcmp(header.magic, "SYS100", 6) != 0) {
    result.messages.push_back(msg::kSysOldVersion);
    result.can_add = false;
  } else {
    result.missing_components = missing_components_of(header, {&kAnalysisPattern, 1});
  }
  if (!fits_status_pattern(header, kAnalysisPattern)) result.can_add = false;
  std::string set_path;
  auto settings = std::make_unique<SetData>();
  // The settings file must both be found and read through the swapped extension, and must then
  // have ready_flag equal to 1.
  if (replace_extension(sys_path, kExtSet, set_path) != 1 || read_set_file(set_path, *settings) != 1)
    result.can_add = false;
  else if (settings->ready_flag != 1)
    result.can_add = false;
  return result;
}

std::vector<std::string> ProjectQueue::paths() const {
  std::vector<std::string> result;
  for (const QueueEntry& entry : entries_) result.push_back(entry.path);
  return result;
}

bool ProjectQueue::load(int32_t index) {
  QueueEntry& queued = entry(index);
  // Short-circuit: Load runs only when the records are not yet loaded, so repeated calls read the
  // file once.
  return queued.records->IsLoaded() || queued.records->Load(queued.path) == 1;
}

bool ProjectQueue::contains(const std::string& path) const {
  for (const QueueEntry& entry : entries_)
    if (entry.path == path) return true;
  return false;
}

void ProjectQueue::add(const std::string& path) {
  entries_.push_back({path, std::make_unique<CQvfilesData>()});
}

void ProjectQueue::remove(int32_t index) {
  if (index < 0 || index >= count()) return;
  entries_.erase(entries_.begin() + index);
}

void ProjectQueue::swap_with_next(int32_t index) {
  // The last index has no next entry. With count 3, index 2 gives 3 >= 3 and is ignored.
  if (index < 0 || index + 1 >= count()) return;
  std::swap(entries_[static_cast<std::size_t>(index)], entries_[static_cast<std::size_t>(index) + 1]);
}

}  // namespace qv::relayjob
