// The record of one set of kept results (kept_results.h): the project it
// belongs to, when it was kept, which results it holds, which results the
// project held at that moment, the model the results were computed from
// (model_stamp.h), and the status the project takes with them. It lies in
// the kept folder beside the results under a name no result has, and is
// read as outside input: whatever lies under its name is checked field by
// field and refused whole when anything is off.
//
// Layout, little-endian: the magic "QVKEPT3" (8 bytes), int64 time kept
// (nanoseconds since the epoch), int32 byte count and the bytes of the
// project's ".sys" name, int32 mark-solved flag (0 or 1), int32 partial-
// result value (-1 none, 0 or 1), int32 count of kept results (1 to 6),
// each an int32 index into kResultExtensions (rising) and its int64 size,
// then for every result of kResultExtensions an int32 presence flag (0 or
// 1) with int64 device, inode, size and modification time (0 when absent),
// then the model stamp in its `contents` layout. Records of earlier layouts
// still read: "QVKEPT2", the same with the stamp in its `identities`
// layout, and "QVKEPT1", without the model, which is unknown then. A record
// whose model is unknown is written in the earliest layout.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/component_names.h"
#include "platform/files/file_identity.h"
#include "project/kept/model_stamp.h"

namespace qv {

// The name of the record in a kept folder.
inline constexpr std::string_view kKeptRecordName = "kept_results.qvkept";
// The mark a set left to the user takes once that was told
// (kept_results_watch.h): a file of the set, given up with it.
inline constexpr std::string_view kKeptToldName = "kept_results.qvtold";

// A project's result files, in the order a record names them.
inline constexpr std::array<std::string_view, 6> kResultExtensions = {kExtBdsp, kExtBstr, kExtRst,
                                                                      kExtSol,  kExtShl,  kExtLog};

// What a project held of each result of kResultExtensions: the file's
// identity, or nothing.
using HeldResults = std::array<std::optional<FileIdentity>, kResultExtensions.size()>;

// True when `now` holds the results `then` held: each absent in both, or
// present in both with the same size and modification time. Where a file
// lies (its device and inode) is left aside: a project copied away and back
// holds the same results, and newer results have a later time.
bool holds_same_results(const HeldResults& then, const HeldResults& now);

// The status a kept set gives its project with its results: marked solved,
// and the partial-result flag of its settings set (-1 leaves it).
struct AfterPlacing {
  bool mark_solved = false;
  int32_t partial_result = -1;
  bool operator==(const AfterPlacing&) const = default;
};

struct KeptRecord {
  // One kept result: its index in kResultExtensions and its size in bytes.
  struct File {
    int32_t result = 0;
    int64_t size = 0;
    bool operator==(const File&) const = default;
  };

  std::string project_name;  // the ".sys" file's name, without folder
  int64_t kept_ns = 0;
  AfterPlacing after;
  std::vector<File> files;
  HeldResults held;
  // The model the results were computed from; nothing for a record of the
  // earlier layout, which did not say.
  std::optional<ModelStamp> model;
  bool operator==(const KeptRecord&) const = default;
};

// The name of a kept result in the kept folder: the project's own name with
// the result's extension ("proj.sys" -> "proj.Bdsp").
std::string kept_file_name(const KeptRecord& record, const KeptRecord::File& file);

// The fields a record shares with the note of a set being received
// (kept_note.h), written and read alike. The project's name: int32 byte
// count (1 to 255) and the bytes, a plain file name. The status: int32
// mark-solved flag (0 or 1) and int32 partial-result value (-1, 0 or 1).
// The results: int32 count (1 to 6), each an int32 index into
// kResultExtensions (rising) and its int64 size, at least `least_size`. The
// results the project held: for every result of kResultExtensions a file
// identity. A read gives false when a field is out of range (the reader's
// own state tells a short read).
void write_project_name(BinaryWriter& out, const std::string& name);
bool read_project_name(BinaryReader& in, std::string& name);
void write_after_placing(BinaryWriter& out, const AfterPlacing& after);
bool read_after_placing(BinaryReader& in, AfterPlacing& after);
void write_kept_files(BinaryWriter& out, const std::vector<KeptRecord::File>& files);
bool read_kept_files(BinaryReader& in, std::vector<KeptRecord::File>& files, int64_t least_size);
void write_held_results(BinaryWriter& out, const HeldResults& held);
bool read_held_results(BinaryReader& in, HeldResults& held);

// Writes the record to `path`, synced, replacing nothing but an older
// record. False (with a reason in last_error) when it could not be written.
bool write_kept_record(const std::string& path, const KeptRecord& record);

// The record at `path`; nullopt when no regular file (a link is none) is
// there or it is not a whole, well-formed record: a wrong magic, a project
// name that is no plain file name, a flag or count out of range, results
// out of order, a negative size, or bytes left over.
std::optional<KeptRecord> read_kept_record(const std::string& path);

}  // namespace qv
