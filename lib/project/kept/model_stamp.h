// What identifies the model of a project, so that results go only into the
// model they were computed from: every component file other than the
// results and the log, each by its file identity, and the header and the
// settings by their bytes other than what a finished mesh or analysis
// writes into them (the header's component-status values; the settings'
// ready and partial-result flags, and the density floor's note of what it
// raised, written with every solver input). A project rebuilt, replaced or
// meshed anew has another stamp; one whose status alone changed, whose
// solver input was written or whose results were placed has the same.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/component_names.h"
#include "platform/files/file_identity.h"

namespace qv {

class BinaryReader;
class BinaryWriter;
class FolderNames;

// The components that a stamp takes by their file identity.
inline constexpr std::array<std::string_view, 9> kModelExtensions = {kExtPai,  kExtCtm,  kExtRoi,
                                                                     kExtMesh, kExtGeom, kExtProp,
                                                                     kExtForc, kExtCond, kExtPhan};

struct ModelStamp {
  std::array<std::optional<FileIdentity>, kModelExtensions.size()> files;
  // A digest of the header's and of the settings' bytes, the marks zeroed;
  // nothing when the file cannot be read.
  std::optional<uint64_t> header;
  std::optional<uint64_t> settings;
  bool operator==(const ModelStamp&) const = default;
};

// The stamp of the project `sys_path` now, each file found without regard
// to case: in `listing` when given (a step that lists the folder once),
// else by resolve_path.
ModelStamp model_stamp(const std::string& sys_path, const FolderNames* listing = nullptr);

// A file identity or its absence field by field: an int32 presence flag (0
// or 1), int64 device, inode, size and modification time (0 when absent).
// Reading gives false when the flag is out of range or an absent identity
// is not all 0 (the reader's own state tells a short read).
void write_file_identity(BinaryWriter& out, const std::optional<FileIdentity>& identity);
bool read_file_identity(BinaryReader& in, std::optional<FileIdentity>& identity);

// The stamp field by field: for each of kModelExtensions a file identity;
// then for the header and the settings an int32 presence
// flag and the int64 digest (0 when absent).
void write_model_stamp(BinaryWriter& out, const ModelStamp& stamp);
// False when a flag is out of range or an absent field is not 0 (the
// reader's own state tells a short read).
bool read_model_stamp(BinaryReader& in, ModelStamp& stamp);

}  // namespace qv
