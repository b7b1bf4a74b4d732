// The projects whose kept sets a program watches (kept_results_watch.h),
// in a file of its own work folder, so that its next run, after a kill or
// a power cut too, looks at them first.
//
// Layout, little-endian: the magic "QVWATCH1" (8 bytes), int32 count of
// projects (0 to kMostWatched), each an absolute ".sys" path
// (project_path_field.h). Read as outside input: refused whole when
// anything is off.
#pragma once

#include <optional>
#include <set>
#include <string>

namespace qv {

inline constexpr int32_t kMostWatched = 100000;

// Writes `projects` to `path` as an atomic replace, synced. False (a reason
// in last_error) when it could not be written; the old list stays then.
bool write_watch_list(const std::string& path, const std::set<std::string>& projects);

// The list at `path`: empty when no file is there; nullopt when it is not a
// whole, well-formed list.
std::optional<std::set<std::string>> read_watch_list(const std::string& path);

}  // namespace qv
