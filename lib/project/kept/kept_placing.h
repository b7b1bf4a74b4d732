// A kept set (kept_results.h) put into its project: its results and the
// status they give the project (the solved marks of the header and the
// settings, the restart files the marks keep or let go) in one file group
// commit (platform/files/file_group.h), so that the project is wholly as
// before or holds the results with their status. The set goes only after
// that commit; a placing cut short between the two is finished by the
// next, which finds the project holding the set's results already.
//
// A set goes into its project only while the project is the model the
// results were computed from (compare_model, model_stamp.h) and still holds
// the results it held when the set was made (holds_same_results,
// kept_record.h), so that results never land in another model nor replace
// newer ones; and only while nothing of either, the header and the settings
// included, changed between those comparisons and the commit.
#pragma once

#include <string>

#include "platform/files/file_group.h"
#include "project/kept/kept_results.h"

namespace qv {

enum class Placing {
  placed,            // in the project with its status, the set gone
  busy,              // another program writes the project now: try later
  newer_in_project,  // the project's results changed since the set was made
  model_changed,     // the project is another model than the one the results came from
  model_unknown,     // whether it is that model cannot be told: the set does not say, or a
                     // component is not the file noted and the note took no digest of it
  failed,            // a step was refused, or a kept file is not as it was kept
};

struct PlacingOutcome {
  Placing placing = Placing::placed;
  // failed: the file, folder or journal the step failed on, and the
  // system's error number (0 when the system gave none).
  std::string where;
  int error_number = 0;
  // failed: an earlier write of the project that cannot be settled; `where`
  // is its journal.
  bool unsettled = false;
  // failed: `where` is a kept file that is there, but not as it was kept.
  bool kept_file_changed = false;
};

// Puts the kept set `kept` into the project `sys_path`: the project
// settled first (another program's write waited for as `wait` says), then
// a set already in the project is only removed; otherwise the model and the
// results the project holds are compared with the set's record, the kept
// files checked against their recorded sizes, and the commit made once its
// journal keeps other writers off and the project's model files and results
// are still the files compared. The
// folder as `listing` lists it serves the settle and the comparisons when
// given (a look lists the folder once).
PlacingOutcome place_kept_results(const std::string& sys_path, const KeptResults& kept, const GroupWait& wait,
                                  FolderNames* listing = nullptr);

}  // namespace qv
