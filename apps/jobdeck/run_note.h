// The note of an analysis in the work folder, so that its results outlive
// a kill of the program: written when the analysis starts (the project and
// the model it is computed from), written again once the solver has ended
// with results and before anything in the work folder moves (the status the
// results give the project), and removed only once the results are in the
// project or kept beside it. The next start of an analysis, or of the
// program, finds an ended run's results by it, and leaves to the user the
// outputs of a run that it names but whose end it does not.
//
// Layout, little-endian: the magic "QVRUN02" (8 bytes), the project's
// absolute ".sys" path (project_path_field.h), the model stamp
// (model_stamp.h), int32 ended flag (0 or 1), int32 mark-solved flag (0 or
// 1), int32 partial-result value (-1 none, 0 or 1), int64 time ended
// (nanoseconds since the epoch, not negative); a note not ended holds 0, 0,
// -1 and 0 there. A note of the earlier layout "QVRUN01", whose model took
// no digest of the components, still reads, so that a kill of the last
// release loses no run. Read as outside input: refused whole when anything
// is off.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "project/kept/kept_record.h"
#include "project/kept/model_stamp.h"

namespace jobdeck {

// The note's name in the work folder: no solver's or mesher's file has it.
inline constexpr std::string_view kRunNoteName = "jobdeck_run.qvrun";

struct RunNote {
  std::string project;  // absolute ".sys" path
  qv::ModelStamp model;  // the project's model when the analysis started
  // The solver ended with results: the status they give the project, and
  // when the note said so (a set kept since holds this run's results).
  bool ended = false;
  qv::AfterPlacing after;
  int64_t ended_ns = 0;
  bool operator==(const RunNote&) const = default;
};

// Writes `note` to `path` as an atomic replace, synced with its folder.
// False (a reason in last_error) when it could not be written: the old note
// stays then.
bool write_run_note(const std::string& path, const RunNote& note);

// The note at `path`; nullopt when no regular file is there or it is not a
// whole, well-formed note.
std::optional<RunNote> read_run_note(const std::string& path);

}  // namespace jobdeck
