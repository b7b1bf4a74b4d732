/*
 * Writes and reads a set's note as a fixed sequence of fields, in the layout the header gives.
 * write_kept_note hands a lambda to write_binary_file, which replaces the file unsynced.
 * read_kept_note reads the same fields in the same order and gives nullopt at the first flaw, so
 * both functions must change together.
 */
#include "project/kept/kept_note.h"

#include "platform/files/binary_io.h"
#include "platform/files/files.h"

namespace qv {
namespace {

// sizeof counts the terminating NUL, so the seven characters and one zero byte fill the 8-byte
// magic.
constexpr char kMagic[] = "QVNOTE1";
constexpr std::size_t kMagicBytes = 8;

}  // namespace

bool write_kept_note(const std::string& path, const KeptNote& note) {
  return write_binary_file(
      path,
      [&](BinaryWriter& out) {
        out.magic(kMagic, kMagicBytes);
        write_project_name(out, note.project_name);
        out.i64(note.begun_ns);
        write_after_placing(out, note.after);
        write_held_results(out, note.held);
        // The presence flag goes before the stamp so that a reader knows whether a stamp follows.
        out.i32(note.model ? 1 : 0);
        if (note.model) write_model_stamp(out, *note.model);
        write_kept_files(out, note.files);
      },
      ReplaceSync::unsynced);
}

std::optional<KeptNote> read_kept_note(const std::string& path) {
  const std::optional<FileStatus> status = link_status(path);
  if (!status || !status->is_regular) return std::nullopt;
  BinaryReader in(path);
  if (!in.is_open() || !in.magic(kMagic, kMagicBytes, kMagicBytes)) return std::nullopt;
  KeptNote note;
  if (!read_project_name(in, note.project_name)) return std::nullopt;
  note.begun_ns = in.i64();
  if (!read_after_placing(in, note.after) || !read_held_results(in, note.held)) return std::nullopt;
  const int32_t with_model = in.i32();
  // Any flag other than 0 or 1 refuses the whole note.
  if (with_model != 0 && with_model != 1) return std::nullopt;
  if (with_model == 1 && !read_model_stamp(in, note.model.emplace())) return std::nullopt;
  // A size not yet known is -1.
  if (!read_kept_files(in, note.files, -1)) return std::nullopt;
  // The note is also refused when the reader is no longer ok, or when any byte is left after the
  // last file.
  if (!in.ok() || in.remaining() != 0) return std::nullopt;
  return note;
}

}  // namespace qv
