#include "project/kept/model_stamp.h"

#include <cstdio>
#include <memory>
#include <span>

#include "common/files/paths.h"
#include "platform/files/binary_io.h"
#include "platform/files/files.h"
#include "platform/files/group_names.h"
#include "project/set_layout.h"
#include "project/sys_file.h"

namespace qv {
namespace {

// Bytes of a file that a digest passes over: they are written as 0.
struct Masked {
  int64_t offset = 0;
  int64_t bytes = 0;
};

// The header's component-status values follow its 8-byte magic.
constexpr Masked kHeaderMarks[] = {{8, 4 * kSysStatusCount}};

// Where the settings keep the field `member` of SetData.
template <typename Field>
Masked settings_field(Field SetData::*member) {
  SetData probe{};
  for (const SetField& field : set_file_layout())
    if (field.at(probe) == static_cast<void*>(&(probe.*member))) return {field.offset, field.bytes()};
  return {};
}

// 64-bit FNV-1a of the bytes of the regular file `path`, the `masked`
// ranges taken as zeros; nothing when it cannot be read.
std::optional<uint64_t> masked_digest(const std::string& path, std::span<const Masked> masked) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(open_regular_file(path), std::fclose);
  if (!file) return std::nullopt;
  uint64_t digest = 14695981039346656037ull;
  unsigned char block[16384];
  int64_t offset = 0;
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file.get())) > 0; offset += got) {
    for (std::size_t i = 0; i < got; ++i) {
      const int64_t at = offset + static_cast<int64_t>(i);
      bool is_masked = false;
      for (const Masked& range : masked) is_masked |= at >= range.offset && at < range.offset + range.bytes;
      digest = (digest ^ (is_masked ? 0u : block[i])) * 1099511628211ull;
    }
  }
  if (std::ferror(file.get())) return std::nullopt;
  return digest;
}

}  // namespace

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

namespace {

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

}  // namespace

ModelStamp model_stamp(const std::string& sys_path, const FolderNames* listing) {
  const auto path_of = [&](std::string_view extension) {
    std::string path;
    if (replace_extension(sys_path, extension, path) != 1) return std::string();
    return listing ? listing->path_of(split_path(path).second) : resolve_path(path);
  };
  // The marks, and what the density floor notes of itself each time the
  // solver input is written: that write is part of the analysis, not a
  // change of the model it analyses.
  static const Masked settings_marks[] = {
      settings_field(&SetData::ready_flag),        settings_field(&SetData::partial_result),
      settings_field(&SetData::density_floor_done), settings_field(&SetData::floor_result_ints),
      settings_field(&SetData::floor_result_a),     settings_field(&SetData::floor_result_b),
      settings_field(&SetData::floor_result_c)};
  ModelStamp stamp;
  for (std::size_t i = 0; i < kModelExtensions.size(); ++i) stamp.files[i] = file_identity(path_of(kModelExtensions[i]));
  stamp.header = masked_digest(path_of(kExtSys), kHeaderMarks);
  stamp.settings = masked_digest(path_of(kExtSet), settings_marks);
  return stamp;
}

void write_model_stamp(BinaryWriter& out, const ModelStamp& stamp) {
  for (const std::optional<FileIdentity>& file : stamp.files) write_file_identity(out, file);
  write_digest(out, stamp.header);
  write_digest(out, stamp.settings);
}

bool read_model_stamp(BinaryReader& in, ModelStamp& stamp) {
  bool well_formed = true;
  for (std::optional<FileIdentity>& file : stamp.files) well_formed &= read_file_identity(in, file);
  well_formed &= read_digest(in, stamp.header);
  well_formed &= read_digest(in, stamp.settings);
  return well_formed;
}

}  // namespace qv
