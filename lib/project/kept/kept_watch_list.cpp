/*
 * Writes and reads the watch list: a magic, a count, then each project path through
 * write_project_path and read_project_path. Reading refuses the whole file for a wrong magic, an
 * out-of-range count, a bad path, a short read or trailing bytes.
 */
#include "project/kept/kept_watch_list.h"

#include "platform/files/binary_io.h"
#include "platform/files/files.h"
#include "project/kept/project_path_field.h"

namespace qv {
namespace {

constexpr char kMagic[] = "QVWATCH1";
constexpr std::size_t kMagicBytes = 8;

}  // namespace

bool write_watch_list(const std::string& path, const std::set<std::string>& projects) {
  return write_durable_binary_file(path, [&](BinaryWriter& out) {
    out.magic(kMagic, kMagicBytes);
    // A std::set, so the paths are unique and written in sorted order.
    out.i32(static_cast<int32_t>(projects.size()));
    for (const std::string& project : projects) write_project_path(out, project);
  });
}

std::optional<std::set<std::string>> read_watch_list(const std::string& path) {
  // No file at the path gives an empty list, not an error.
  if (!link_status(path)) return std::set<std::string>{};
  BinaryReader in(path);
  if (!in.is_open() || !in.magic(kMagic, kMagicBytes, kMagicBytes)) return std::nullopt;
  const int32_t count = in.i32();
  if (!in.ok() || count < 0 || count > kMostWatched) return std::nullopt;
  std::set<std::string> projects;
  for (int32_t i = 0; i < count; ++i) {
    std::string project;
    if (!read_project_path(in, project)) return std::nullopt;
    // A repeated path in the file collapses into one entry.
    projects.insert(std::move(project));
  }
  // Bytes left after the last path also refuse the list.
  if (!in.ok() || in.remaining() != 0) return std::nullopt;
  return projects;
}

}  // namespace qv
