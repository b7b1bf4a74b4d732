/*
 * Writes and reads the binary record of a kept set, each field through a helper that refuses
 * out-of-range values, so a damaged or foreign file reads as no record at all. Writing and reading
 * take the same order: magic, time, project name, status, kept files, held results, then the model
 * stamp when the magic says there is one. The field helpers also serve the note of a received set.
 */
#include "project/kept/kept_record.h"

#include <algorithm>

#include "common/files/paths.h"
#include "platform/files/binary_io.h"
#include "platform/files/files.h"

namespace qv {
namespace {

// The magic picks the layout on reading: the first two carry a model stamp, in the contents and
// the identities layout, the last none.
constexpr char kMagic[] = "QVKEPT3";
constexpr char kMagicWithIdentities[] = "QVKEPT2";
constexpr char kMagicWithoutModel[] = "QVKEPT1";
// Seven letters and the array's closing NUL, so the NUL is written and compared along with them.
constexpr std::size_t kMagicBytes = 8;
// Longest name a file system gives one file.
constexpr int32_t kMaxNameBytes = 255;

// A name that, joined to a folder, names one entry directly inside it: not empty, at most 255
// bytes, not "." or "..", with no separator and no NUL.
bool plain_name(std::string_view name) {
  return !name.empty() && name.size() <= static_cast<std::size_t>(kMaxNameBytes) && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

bool holds_same_results(const HeldResults& then, const HeldResults& now) {
  // Both arrays have one slot per result, so std::equal walks them in step; an absent slot matches
  // only an absent one.
  return std::equal(then.begin(), then.end(), now.begin(), [](const auto& a, const auto& b) {
    return a.has_value() == b.has_value() && (!a || (a->size == b->size && a->modified_ns == b->modified_ns));
  });
}

std::string kept_file_name(const KeptRecord& record, const KeptRecord::File& file) {
  std::string name;
  replace_extension(record.project_name, kResultExtensions[static_cast<std::size_t>(file.result)], name);
  return name;
}

void write_project_name(BinaryWriter& out, const std::string& name) {
  out.i32(static_cast<int32_t>(name.size()));
  out.bytes(name.data(), name.size());
}

bool read_project_name(BinaryReader& in, std::string& name) {
  const int32_t bytes = in.i32();
  // The count is bounded and checked with in.fits before the string is sized by it.
  if (bytes < 1 || bytes > kMaxNameBytes || !in.fits(bytes, 1)) return false;
  name.resize(static_cast<std::size_t>(bytes));
  in.bytes(name.data(), name.size());
  return plain_name(name);
}

void write_after_placing(BinaryWriter& out, const AfterPlacing& after) {
  out.i32(after.mark_solved ? 1 : 0);
  out.i32(after.partial_result);
}

bool read_after_placing(BinaryReader& in, AfterPlacing& after) {
  const int32_t mark_solved = in.i32();
  // Both fields are read before either is checked; a flag of 2 leaves mark_solved false and the
  // read still fails.
  after.partial_result = in.i32();
  after.mark_solved = mark_solved == 1;
  return (mark_solved == 0 || mark_solved == 1) && after.partial_result >= -1 && after.partial_result <= 1;
}

void write_kept_files(BinaryWriter& out, const std::vector<KeptRecord::File>& files) {
  out.i32(static_cast<int32_t>(files.size()));
  for (const KeptRecord::File& file : files) {
    out.i32(file.result);
    out.i64(file.size);
  }
}

bool read_kept_files(BinaryReader& in, std::vector<KeptRecord::File>& files, int64_t least_size) {
  const int32_t count = in.i32();
  // in.ok() comes first, so a count from a short read is refused rather than trusted.
  if (!in.ok() || count < 1 || count > static_cast<int32_t>(kResultExtensions.size())) return false;
  for (int32_t i = 0, lowest = 0; i < count; ++i) {
    KeptRecord::File file;
    file.result = in.i32();
    file.size = in.i64();
    if (file.result < lowest || file.result >= static_cast<int32_t>(kResultExtensions.size()) ||
        file.size < least_size)
      return false;
    // Each index must exceed the one before, so indices rise with no duplicate: 0 then 5 reads, 5
    // then 5 fails since lowest is then 6.
    lowest = file.result + 1;
    files.push_back(file);
  }
  return true;
}

void write_held_results(BinaryWriter& out, const HeldResults& held) {
  for (const std::optional<FileIdentity>& identity : held) write_file_identity(out, identity);
}

bool read_held_results(BinaryReader& in, HeldResults& held) {
  for (std::optional<FileIdentity>& identity : held)
    if (!read_file_identity(in, identity)) return false;
  return true;
}

bool write_kept_record(const std::string& path, const KeptRecord& record) {
  return write_binary_file(path, [&](BinaryWriter& out) {
    // A known model gives the current layout, an unknown one the earliest; the middle layout is
    // only read.
    out.magic(record.model ? kMagic : kMagicWithoutModel, kMagicBytes);
    out.i64(record.kept_ns);
    write_project_name(out, record.project_name);
    write_after_placing(out, record.after);
    write_kept_files(out, record.files);
    write_held_results(out, record.held);
    if (record.model) write_model_stamp(out, *record.model);
  });
}

std::optional<KeptRecord> read_kept_record(const std::string& path) {
  const std::optional<FileStatus> status = link_status(path);
  if (!status || !status->is_regular) return std::nullopt;
  BinaryReader in(path);
  if (!in.is_open()) return std::nullopt;
  char magic[kMagicBytes];
  in.bytes(magic, kMagicBytes);
  const auto is = [&](const char* known) { return std::equal(magic, magic + kMagicBytes, known); };
  const bool with_model = is(kMagic) || is(kMagicWithIdentities);
  if (!with_model && !is(kMagicWithoutModel)) return std::nullopt;
  KeptRecord record;
  record.kept_ns = in.i64();
  if (!read_project_name(in, record.project_name) || !read_after_placing(in, record.after) ||
      !read_kept_files(in, record.files, 0) || !read_held_results(in, record.held))
    return std::nullopt;
  const StampLayout layout = is(kMagic) ? StampLayout::contents : StampLayout::identities;
  // record.model is emplaced only for a magic that carries a stamp; QVKEPT1 leaves it empty, the
  // model unknown.
  if (with_model && !read_model_stamp(in, record.model.emplace(), layout)) return std::nullopt;
  // A short read anywhere shows in in.ok(); bytes left over mean another or a damaged layout and
  // refuse the whole record.
  if (!in.ok() || in.remaining() != 0) return std::nullopt;
  // The name each kept file takes from the project name is checked too, since that is the name
  // joined to the kept folder.
  for (const KeptRecord::File& file : record.files)
    if (!plain_name(kept_file_name(record, file))) return std::nullopt;
  return record;
}

}  // namespace qv
