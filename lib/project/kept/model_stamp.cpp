#include "project/kept/model_stamp.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "common/files/paths.h"
#include "platform/files/binary_io.h"
#include "platform/files/files.h"
#include "platform/files/group_names.h"
#include "platform/last_error.h"
#include "project/kept/content_digest.h"
#include "project/set_layout.h"
#include "project/sys_file.h"

namespace qv {
namespace {

// Where a model's files sit in ModelIdentities.
constexpr std::size_t kHeaderAt = kModelExtensions.size();
constexpr std::size_t kSettingsAt = kHeaderAt + 1;

// The header's component-status values follow its 8-byte magic.
constexpr ZeroedRange kHeaderMarks[] = {{8, 4 * kSysStatusCount}};

// Where the settings keep the field `member` of SetData.
template <typename Field>
ZeroedRange settings_field(Field SetData::*member) {
  SetData probe{};
  for (const SetField& field : set_file_layout())
    if (field.at(probe) == static_cast<void*>(&(probe.*member))) return {field.offset, field.bytes()};
  return {};
}

// The settings' marks, and what the density floor notes of itself each
// time the solver input is written: that write is part of the analysis, not
// a change of the model it analyses.
std::span<const ZeroedRange> settings_marks() {
  static const ZeroedRange marks[] = {
      settings_field(&SetData::ready_flag),         settings_field(&SetData::partial_result),
      settings_field(&SetData::density_floor_done), settings_field(&SetData::floor_result_ints),
      settings_field(&SetData::floor_result_a),     settings_field(&SetData::floor_result_b),
      settings_field(&SetData::floor_result_c)};
  return marks;
}

// The settings' marks alone, as stamps noted them before the floor's note
// was left aside: such a stamp that took the note with the rest is still
// the model while the settings hold that note.
std::span<const ZeroedRange> settings_marks_with_floor_note() { return settings_marks().first(2); }

// The paths of the files a stamp takes, in the order of ModelIdentities;
// "" for one whose path would be too long.
std::array<std::string, kSettingsAt + 1> model_paths(const std::string& sys_path, const FolderNames* listing) {
  const auto path_of = [&](std::string_view extension) {
    std::string path;
    if (replace_extension(sys_path, extension, path) != 1) return std::string();
    return listing ? listing->path_of(split_path(path).second) : resolve_path(path);
  };
  std::array<std::string, kSettingsAt + 1> paths;
  for (std::size_t i = 0; i < kModelExtensions.size(); ++i) paths[i] = path_of(kModelExtensions[i]);
  paths[kHeaderAt] = path_of(kExtSys);
  paths[kSettingsAt] = path_of(kExtSet);
  return paths;
}

void write_digest(BinaryWriter& out, const std::optional<uint64_t>& digest) {
  out.i32(digest ? 1 : 0);
  out.i64(static_cast<int64_t>(digest.value_or(0)));
}

bool read_digest(BinaryReader& in, std::optional<uint64_t>& digest) {
  const int32_t present = in.i32();
  const auto value = static_cast<uint64_t>(in.i64());
  digest.reset();
  if (present == 1) digest = value;
  return present == 1 || (present == 0 && value == 0);
}

// Answers from the least to the most telling: a comparison answers the
// most telling it found.
int weight(ModelComparison::Answer answer) {
  using Answer = ModelComparison::Answer;
  switch (answer) {
    case Answer::same:
      return 0;
    case Answer::unconfirmed:
      return 1;
    case Answer::unreadable:
      return 2;
    case Answer::changed:
      return 3;
  }
  return 3;
}

}  // namespace

ModelStamp model_stamp(const std::string& sys_path, const FolderNames* listing) {
  const auto paths = model_paths(sys_path, listing);
  ModelStamp stamp;
  for (std::size_t i = 0; i < kModelExtensions.size(); ++i) {
    stamp.files[i] = file_identity(paths[i]);
    if (stamp.files[i]) stamp.contents[i] = content_digest(paths[i]);
  }
  stamp.header = masked_digest(paths[kHeaderAt], kHeaderMarks);
  stamp.settings = masked_digest(paths[kSettingsAt], settings_marks());
  return stamp;
}

ModelIdentities model_identities(const std::string& sys_path, const FolderNames* listing) {
  const auto paths = model_paths(sys_path, listing);
  ModelIdentities identities;
  std::transform(paths.begin(), paths.end(), identities.begin(),
                 [](const std::string& path) { return file_identity(path); });
  return identities;
}

ModelComparison compare_model(const std::string& sys_path, const ModelStamp& noted, const FolderNames* listing) {
  using Answer = ModelComparison::Answer;
  const auto paths = model_paths(sys_path, listing);
  ModelComparison found;
  // The identities before any byte is read: a write after them gives the
  // file another identity, which a later look then finds.
  std::transform(paths.begin(), paths.end(), found.seen.begin(),
                 [](const std::string& path) { return file_identity(path); });
  const auto note = [&](Answer answer, std::size_t file = 0) {
    if (weight(answer) <= weight(found.answer)) return;
    found.answer = answer;
    if (answer != Answer::unreadable) return;
    found.where = paths[file];
    found.error_number = last_error_number();
  };
  // True when the header or the settings (`file`) are not what `digest`
  // noted under any of `masks`; an unreadable one is noted, not a change.
  const auto status_changed = [&](std::size_t file, const std::optional<uint64_t>& digest,
                                  std::initializer_list<std::span<const ZeroedRange>> masks) {
    if (!found.seen[file]) return digest.has_value();
    for (std::span<const ZeroedRange> marks : masks) {
      const std::optional<uint64_t> now = masked_digest(paths[file], marks);
      if (!now) {
        note(Answer::unreadable, file);
        return false;
      }
      if (now == digest) return false;
    }
    return true;
  };
  if (status_changed(kHeaderAt, noted.header, {kHeaderMarks}) ||
      status_changed(kSettingsAt, noted.settings, {settings_marks(), settings_marks_with_floor_note()}))
    note(Answer::changed);
  // A component come or gone is a change that needs no read; one of
  // another identity is read, the smallest first, so that a change in a
  // mesh is found before a volume of some GB is read.
  std::vector<std::size_t> to_read;
  for (std::size_t i = 0; i < kModelExtensions.size(); ++i) {
    if (found.seen[i] == noted.files[i]) continue;
    if (found.seen[i] && noted.files[i])
      to_read.push_back(i);
    else
      note(Answer::changed);
  }
  std::stable_sort(to_read.begin(), to_read.end(),
                   [&](std::size_t a, std::size_t b) { return found.seen[a]->size < found.seen[b]->size; });
  for (const std::size_t i : to_read) {
    if (found.answer == Answer::changed) break;
    if (!noted.contents[i]) {
      note(Answer::unconfirmed);
      continue;
    }
    const std::optional<uint64_t> digest = content_digest(paths[i]);
    if (!digest)
      note(Answer::unreadable, i);
    else if (*digest != *noted.contents[i])
      note(Answer::changed);
  }
  return found;
}

void write_file_identity(BinaryWriter& out, const std::optional<FileIdentity>& identity) {
  const FileIdentity value = identity.value_or(FileIdentity{});
  out.i32(identity ? 1 : 0);
  out.i64(static_cast<int64_t>(value.device));
  out.i64(static_cast<int64_t>(value.inode));
  out.i64(value.size);
  out.i64(value.modified_ns);
}

bool read_file_identity(BinaryReader& in, std::optional<FileIdentity>& identity) {
  const int32_t present = in.i32();
  FileIdentity value;
  value.device = static_cast<uint64_t>(in.i64());
  value.inode = static_cast<uint64_t>(in.i64());
  value.size = in.i64();
  value.modified_ns = in.i64();
  identity.reset();
  if (present == 1) identity = value;
  return present == 1 || (present == 0 && value == FileIdentity{});
}

void write_model_stamp(BinaryWriter& out, const ModelStamp& stamp) {
  for (std::size_t i = 0; i < kModelExtensions.size(); ++i) {
    write_file_identity(out, stamp.files[i]);
    write_digest(out, stamp.contents[i]);
  }
  write_digest(out, stamp.header);
  write_digest(out, stamp.settings);
}

bool read_model_stamp(BinaryReader& in, ModelStamp& stamp, StampLayout layout) {
  bool well_formed = true;
  for (std::size_t i = 0; i < kModelExtensions.size(); ++i) {
    well_formed &= read_file_identity(in, stamp.files[i]);
    stamp.contents[i].reset();
    if (layout == StampLayout::contents) well_formed &= read_digest(in, stamp.contents[i]);
    well_formed &= stamp.files[i] || !stamp.contents[i];
  }
  well_formed &= read_digest(in, stamp.header);
  well_formed &= read_digest(in, stamp.settings);
  return well_formed;
}

}  // namespace qv
