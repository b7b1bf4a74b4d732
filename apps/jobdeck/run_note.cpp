/*
 * Writes and reads the work folder's run note in the layout run_note.h sets out. write_run_note
 * gives write_durable_binary_file a callback that writes the fields in a fixed order.
 * read_run_note reads them back in that same order. It accepts either magic and picks the model
 * stamp's layout by which one matched. It refuses the whole note when a flag or value is out of
 * range, when the bytes run short, or when any bytes are left over.
 */
#include "jobdeck/run_note.h"

#include <algorithm>

#include "platform/files/binary_io.h"
#include "platform/files/files.h"
#include "project/kept/project_path_field.h"

namespace jobdeck {
namespace {

constexpr char kMagic[] = "QVRUN02";
// The layout of the last release, whose model took no digest of the
// components.
constexpr char kMagicWithoutDigests[] = "QVRUN01";
// Both magics are seven characters plus their closing null, so the eight bytes written and
// compared include that null.
constexpr std::size_t kMagicBytes = 8;

// write_run_note writes flags only as 1 or 0, so any other value means the file is not a note
// written here.
bool is_flag(int32_t value) { return value == 0 || value == 1; }

}  // namespace

bool write_run_note(const std::string& path, const RunNote& note) {
  return qv::write_durable_binary_file(path, [&](qv::BinaryWriter& out) {
    out.magic(kMagic, kMagicBytes);
    qv::write_project_path(out, note.project);
    qv::write_model_stamp(out, note.model);
    out.i32(note.ended ? 1 : 0);
    out.i32(note.after.mark_solved ? 1 : 0);
    out.i32(note.after.partial_result);
    out.i64(note.ended_ns);
  });
}

std::optional<RunNote> read_run_note(const std::string& path) {
  const std::optional<qv::FileStatus> status = qv::link_status(path);
  if (!status || !status->is_regular) return std::nullopt;
  qv::BinaryReader in(path);
  if (!in.is_open()) return std::nullopt;
  char magic[kMagicBytes];
  in.bytes(magic, kMagicBytes);
  // Which magic matched decides the stamp layout read below: "QVRUN02" reads the stamp with
  // contents, and "QVRUN01" reads it with identities only.
  const bool with_digests = std::equal(magic, magic + kMagicBytes, kMagic);
  if (!with_digests && !std::equal(magic, magic + kMagicBytes, kMagicWithoutDigests)) return std::nullopt;
  RunNote note;
  if (!qv::read_project_path(in, note.project) ||
      !qv::read_model_stamp(in, note.model,
                            with_digests ? qv::StampLayout::contents : qv::StampLayout::identities))
    return std::nullopt;
  const int32_t ended = in.i32();
  const int32_t mark_solved = in.i32();
  note.after.partial_result = in.i32();
  note.ended_ns = in.i64();
  // One check after all reads covers a short file through in.ok(). A nonzero remaining() means
  // extra bytes, which also refuse the note, since a whole note ends exactly after the time field.
  if (!in.ok() || in.remaining() != 0 || !is_flag(ended) || !is_flag(mark_solved) ||
      note.after.partial_result < -1 || note.after.partial_result > 1 || note.ended_ns < 0)
    return std::nullopt;
  note.ended = ended == 1;
  note.after.mark_solved = mark_solved == 1;
  // A run that has not ended gives no status yet.
  if (!note.ended && (note.after != qv::AfterPlacing{} || note.ended_ns != 0)) return std::nullopt;
  return note;
}

}  // namespace jobdeck
