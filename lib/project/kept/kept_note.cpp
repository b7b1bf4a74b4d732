#include "project/kept/kept_note.h"

#include <algorithm>

#include "platform/files/binary_io.h"
#include "platform/files/files.h"

namespace qv {
namespace {

constexpr char kMagic[] = "QVNOTE1";
constexpr std::size_t kMagicBytes = 8;
// Longest name a file system gives one file.
constexpr int32_t kMaxNameBytes = 255;

}  // namespace

bool write_kept_note(const std::string& path, const KeptNote& note) {
  return write_binary_file(
      path,
      [&](BinaryWriter& out) {
        out.magic(kMagic, kMagicBytes);
        out.i32(static_cast<int32_t>(note.project_name.size()));
        out.bytes(note.project_name.data(), note.project_name.size());
        out.i64(note.begun_ns);
        out.i32(note.after.mark_solved ? 1 : 0);
        out.i32(note.after.partial_result);
        for (const std::optional<FileIdentity>& held : note.held) write_file_identity(out, held);
        out.i32(note.model ? 1 : 0);
        if (note.model) write_model_stamp(out, *note.model);
        out.i32(static_cast<int32_t>(note.files.size()));
        for (const KeptRecord::File& file : note.files) {
          out.i32(file.result);
          out.i64(file.size);
        }
      },
      ReplaceSync::unsynced);
}

std::optional<KeptNote> read_kept_note(const std::string& path) {
  const std::optional<FileStatus> status = link_status(path);
  if (!status || !status->is_regular) return std::nullopt;
  BinaryReader in(path);
  if (!in.is_open() || !in.magic(kMagic, kMagicBytes, kMagicBytes)) return std::nullopt;
  KeptNote note;
  const int32_t name_bytes = in.i32();
  if (name_bytes < 1 || name_bytes > kMaxNameBytes || !in.fits(name_bytes, 1)) return std::nullopt;
  note.project_name.resize(static_cast<std::size_t>(name_bytes));
  in.bytes(note.project_name.data(), note.project_name.size());
  note.begun_ns = in.i64();
  const int32_t mark_solved = in.i32();
  note.after.partial_result = in.i32();
  if (!in.ok() || (mark_solved != 0 && mark_solved != 1) || note.after.partial_result < -1 ||
      note.after.partial_result > 1)
    return std::nullopt;
  note.after.mark_solved = mark_solved == 1;
  for (std::optional<FileIdentity>& held : note.held)
    if (!read_file_identity(in, held)) return std::nullopt;
  const int32_t with_model = in.i32();
  if (with_model != 0 && with_model != 1) return std::nullopt;
  if (with_model == 1 && !read_model_stamp(in, note.model.emplace())) return std::nullopt;
  const int32_t count = in.i32();
  if (!in.ok() || count < 1 || count > static_cast<int32_t>(kResultExtensions.size())) return std::nullopt;
  for (int32_t i = 0, lowest = 0; i < count; ++i) {
    KeptRecord::File file;
    file.result = in.i32();
    file.size = in.i64();
    if (file.result < lowest || file.result >= static_cast<int32_t>(kResultExtensions.size()) || file.size < -1)
      return std::nullopt;
    lowest = file.result + 1;
    note.files.push_back(file);
  }
  if (!in.ok() || in.remaining() != 0) return std::nullopt;
  return note;
}

}  // namespace qv
