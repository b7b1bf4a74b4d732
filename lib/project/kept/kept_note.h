// The note of a set whose results are received into it (a download, see
// kept_results.h), kept in the set's hidden folder while the results come:
// what the set's record will say, and the size of each result as soon as
// it is known, before its first byte is written. So the moment the last
// byte is on the disk the set is known to be whole, even when its maker is
// killed then: the next look makes it as its maker would have. A set whose
// results are not all whole is left to the user, never removed.
//
// The note is replaced by a rename, so that a kill leaves it whole or as
// it was, but never synced: it serves a maker that died, and a set's
// durability comes from the syncs of its making, as for any set.
//
// Layout, little-endian: the magic "QVNOTE1" (8 bytes), int32 byte count
// (1 to 255) and the bytes of the project's ".sys" name, int64 time begun
// (nanoseconds since the epoch), int32 mark-solved flag (0 or 1), int32
// partial-result value (-1, 0 or 1), for every result of kResultExtensions
// the file identity of what the project held then (model_stamp.h), int32
// model presence flag (0 or 1) and the model stamp when present, int32
// count of results to come (1 to 6), each an int32 index into
// kResultExtensions (rising) and its int64 size (-1 while not known). Read
// as outside input: refused whole when anything is off.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/kept/kept_record.h"

namespace qv {

// The name of the note in a set's hidden folder.
inline constexpr std::string_view kKeptNoteName = "kept_results.qvnote";

struct KeptNote {
  std::string project_name;  // the ".sys" file's name, without folder
  int64_t begun_ns = 0;
  AfterPlacing after;
  HeldResults held;
  std::optional<ModelStamp> model;
  // The results to come, each with its size in bytes; -1 while not known.
  std::vector<KeptRecord::File> files;
  bool operator==(const KeptNote&) const = default;
};

// Replaces the note at `path` by a rename, unsynced. False (with a reason
// in last_error) when it could not be written; the old note stays then.
bool write_kept_note(const std::string& path, const KeptNote& note);

// The note at `path`; nullopt when no regular file is there or it is not a
// whole, well-formed note: a wrong magic, a name that is no plain file
// name, a flag or count out of range, results out of order, a size below
// -1, or bytes left over.
std::optional<KeptNote> read_kept_note(const std::string& path);

}  // namespace qv
