/*
 * Writes a project path as an int32 byte count followed by the raw bytes. The reader refuses a bad
 * count before it allocates anything.
 */
#include "project/kept/project_path_field.h"

#include "platform/files/binary_io.h"
#include "platform/files/files.h"

namespace qv {

void write_project_path(BinaryWriter& out, const std::string& path) {
  out.i32(static_cast<int32_t>(path.size()));
  out.bytes(path.data(), path.size());
}

bool read_project_path(BinaryReader& in, std::string& path) {
  const int32_t bytes = in.i32();
  // fits is checked before the resize, so a huge count never allocates.
  if (bytes < 1 || bytes > static_cast<int32_t>(kMaxPathBytes) || !in.fits(bytes, 1)) return false;
  path.resize(static_cast<std::size_t>(bytes));
  in.bytes(path.data(), path.size());
  return in.ok() && path.front() == '/' && path.find('\0') == std::string::npos;
}

}  // namespace qv
