// The remote client's local queue of projects waiting to be submitted, and
// the tests a chosen project must pass to join it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "project/solver/analysis_records.h"

namespace qv::relayjob {

// The outcome of the can-add tests on a project's ".sys" path: whether it
// may be queued, the texts (message keys) to show, in order, and the
// components a current header lacks for a finished model (".geom .prop"...).
struct CanAddResult {
  bool can_add = false;
  std::vector<std::string_view> messages;
  std::string missing_components;
};

// The can-add tests: the header reads (message when not), and then is of
// the latest version (message when not), and lists a finished model without
// results; the settings beside it read and are marked ready for analysis.
// Every test runs; any failed one makes can_add false.
CanAddResult can_add_project(const std::string& sys_path);

// One queued project: its ".sys" path and its analysis records, loaded when
// first needed.
struct QueueEntry {
  std::string path;
  std::unique_ptr<CQvfilesData> records;
};

class ProjectQueue {
 public:
  int32_t count() const { return static_cast<int32_t>(entries_.size()); }
  const QueueEntry& entry(int32_t index) const { return entries_[static_cast<std::size_t>(index)]; }
  QueueEntry& entry(int32_t index) { return entries_[static_cast<std::size_t>(index)]; }

  // The queued paths, head first.
  std::vector<std::string> paths() const;

  // Loads entry `index`'s records unless they are loaded. True when loaded.
  bool load(int32_t index);

  // True when a queued path equals `path` exactly (letter case counts).
  bool contains(const std::string& path) const;

  // Appends `path` with records not yet loaded.
  void add(const std::string& path);

  // Removes entry `index` (ignored outside 0..count-1) with its records.
  void remove(int32_t index);
  void clear() { entries_.clear(); }

  // Exchanges entries `index` and `index` + 1 (ignored unless both exist).
  void swap_with_next(int32_t index);

 private:
  std::vector<QueueEntry> entries_;
};

}  // namespace qv::relayjob
