// A finished analysis's results put into the project from the work folder:
// the solver's log, the two result files and, when a restart file was
// made, it and those of its two companions that exist, as one group
// (platform/files/file_group.h). The project holds this run's results or,
// after any failure, the earlier ones, whole.
#pragma once

#include <string>

#include "jobdeck/runner_state.h"

namespace jobdeck {

// How putting the results into the project ended.
enum class ResultsMove {
  placed,
  failed,        // a result could not be put in place
  project_busy,  // another program wrote the project all the time the move waited
};

// Puts the results of the run in `state`'s work folder into the project
// whose ".sys" path is `sys_path` (each file found without regard to case,
// and replaced as one group). The results leave the work folder, the log
// stays there (it is copied). Any end but `placed` when any of them could
// not be put in place (a missing result file or log counts, a missing
// companion does not): the project keeps every earlier result and the work
// folder every new one.
ResultsMove collect_result_files(const RunnerState& state, const std::string& sys_path);

}  // namespace jobdeck
