/*
 * Decides whether a path named by the server may receive results: it must be absolute, free of
 * control bytes and of "." or ".." segments, and either be one this client submitted or pass the
 * can-add tests.
 */
#include "relayjob/result_path.h"

#include "platform/files/files.h"
#include "relayjob/project_queue.h"

namespace qv::relayjob {

bool result_path_well_formed(const std::string& path) {
  if (path.empty() || path.size() > kMaxPathBytes || path[0] != '/') return false;
  for (char c : path) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  // Starts after the leading slash; `<=` also checks the last segment. Example: "/a/../b" yields
  // "a" then "..", rejected; an empty segment from "//" or a trailing slash passes.
  for (std::size_t at = 1; at <= path.size();) {
    std::size_t next = path.find('/', at);
    if (next == std::string::npos) next = path.size();
    std::string_view segment(path.data() + at, next - at);
    if (segment == "." || segment == "..") return false;
    at = next + 1;
  }
  return true;
}

bool result_path_acceptable(const std::string& path, const std::set<std::string>& submitted) {
  if (!result_path_well_formed(path)) return false;
  // An exact match in `submitted` skips the can-add tests, which read the project's files.
  return submitted.count(path) != 0 || can_add_project(path).can_add;
}

}  // namespace qv::relayjob
