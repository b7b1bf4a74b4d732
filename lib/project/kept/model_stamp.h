// The model of a project that results are computed from, noted when a job
// starts (a submission, the start of an analysis), so that the results go
// only into that model: each component file other than the results and the
// log by its identity and a digest of its bytes, and the header and the
// settings by a digest of their bytes other than what a finished mesh or
// analysis writes into them (the header's component-status values; the
// settings' ready and partial-result flags, and the density floor's note of
// what it raised, written with every solver input).
//
// A project is the noted model while its files hold the same bytes, in
// whatever inode and with whatever time: copied away and back, or rewritten
// unchanged, it is the same model; rebuilt, meshed anew, edited, or with a
// component replaced by another of the same size and time, it is another.
// Its status marks, its solver input and its results never change it.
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

// The components a stamp takes by their identity and their bytes.
inline constexpr std::array<std::string_view, 9> kModelExtensions = {kExtPai,  kExtCtm,  kExtRoi,
                                                                     kExtMesh, kExtGeom, kExtProp,
                                                                     kExtForc, kExtCond, kExtPhan};

struct ModelStamp {
  // Each component of kModelExtensions: its identity, nothing when absent;
  // and the digest of its bytes (content_digest.h), nothing when it could
  // not be read, and in a stamp of the earlier layout, which took none.
  std::array<std::optional<FileIdentity>, kModelExtensions.size()> files;
  std::array<std::optional<uint64_t>, kModelExtensions.size()> contents;
  // A digest of the header's and of the settings' bytes, the marks zeroed
  // (masked_digest); nothing when the file cannot be read.
  std::optional<uint64_t> header;
  std::optional<uint64_t> settings;
  // Equal stamps note the same files; whether a project is the model a
  // stamp noted, compare_model() tells.
  bool operator==(const ModelStamp&) const = default;
};

// Notes the model of the project `sys_path` now, each file found without
// regard to case: in `listing` when given (a step that lists the folder
// once), else by resolve_path. Reads every component whole.
ModelStamp model_stamp(const std::string& sys_path, const FolderNames* listing = nullptr);

// The identities of the files a stamp takes, as a project holds them at one
// moment: the components of kModelExtensions, then the header and the
// settings. A file rewritten or replaced since has another identity.
using ModelIdentities = std::array<std::optional<FileIdentity>, kModelExtensions.size() + 2>;
ModelIdentities model_identities(const std::string& sys_path, const FolderNames* listing = nullptr);

// What the project is, held against a noted model.
struct ModelComparison {
  enum class Answer {
    same,         // the noted model
    changed,      // another model
    unconfirmed,  // a component has another identity and the stamp took no digest of it
    unreadable,   // a file with another identity could not be read: `where`, `error_number`
  };
  Answer answer = Answer::same;
  // same: the project's files as compared, for a later look at whether
  // anything changed since (model_identities).
  ModelIdentities seen;
  std::string where;
  int error_number = 0;
};

// Whether the project `sys_path` (its files found as model_stamp finds
// them) is the model `noted`. A component whose identity is the noted one is
// taken as it is, unread; one with another identity is read and its digest
// compared. The header and the settings are read each time. A change found
// anywhere answers `changed`, before anything further is read.
ModelComparison compare_model(const std::string& sys_path, const ModelStamp& noted,
                              const FolderNames* listing = nullptr);

// A file identity or its absence field by field: an int32 presence flag (0
// or 1), int64 device, inode, size and modification time (0 when absent).
// Reading gives false when the flag is out of range or an absent identity
// is not all 0 (the reader's own state tells a short read).
void write_file_identity(BinaryWriter& out, const std::optional<FileIdentity>& identity);
bool read_file_identity(BinaryReader& in, std::optional<FileIdentity>& identity);

// How a stamp is laid out in a file; the file's own magic tells which.
enum class StampLayout {
  // Of a release that took no digest of the components: for each of
  // kModelExtensions a file identity; then for the header and the settings
  // an int32 presence flag (0 or 1) and the int64 digest (0 when absent).
  identities,
  // As `identities`, but each component's identity followed by an int32
  // presence flag and the int64 digest of its bytes (0 when absent; only a
  // file that is there has one).
  contents,
};

// Writes the stamp in the `contents` layout.
void write_model_stamp(BinaryWriter& out, const ModelStamp& stamp);
// Reads a stamp of `layout`; one of the `identities` layout has no digest of
// any component. False when a flag is out of range, an absent field is not
// 0 or a digest belongs to an absent file (the reader's own state tells a
// short read).
bool read_model_stamp(BinaryReader& in, ModelStamp& stamp, StampLayout layout = StampLayout::contents);

}  // namespace qv
