// A finished analysis's results put into the project from the work folder:
// the solver's log, the two result files and, when a restart file was
// made, it and those of its two companions that exist, as one group
// (platform/files/file_group.h). The project holds this run's results or,
// after any failure, the earlier ones, whole. Results that cannot be put in
// place are never thrown away: they are kept beside the project
// (project/kept/kept_results.h), to be put in place later.
#pragma once

#include <string>

#include "project/kept/kept_record.h"
#include "jobdeck/runner_state.h"

namespace jobdeck {

// How putting the results into the project ended.
struct ResultsMove {
  enum class End {
    placed,
    kept,    // not in place, kept in `kept_folder`
    failed,  // a result or the log is missing, or nothing could be kept
  };
  End end = End::placed;
  std::string kept_folder;
  // kept, and failed when keeping failed too: the message, in the form's
  // language.
  std::string text;
};

// Puts the results of the run in `state`'s work folder into the project
// whose ".sys" path is `sys_path` (each file found without regard to case,
// and replaced as one group). The results leave the work folder, the log
// stays there (it is copied). When the group cannot be put in place
// (another program writes the project past the wait, or the system refuses
// a step), the results are kept, with `after` for their placing later; a
// missing result file or log (a missing companion does not count) keeps the
// project's earlier results and the work folder's new ones, as does a keep
// that fails.
ResultsMove collect_result_files(const RunnerState& state, const std::string& sys_path,
                                 const qv::AfterPlacing& after);

}  // namespace jobdeck
