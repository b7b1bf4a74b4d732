// The files around an analysis step: what a stopped solver has left, the
// solver's stale outputs removed before a run, and the solver's log kept
// with the project after a failed run (result_moves.h puts a finished run's
// results in place).
#pragma once

#include <cstdint>
#include <string>

#include "jobdeck/runner_state.h"

namespace jobdeck {

// True when both work result files ("EXEC.Bdsp", "EXEC.Bstr") hold at
// least one complete step.
bool has_partial_results(const RunnerState& state);

// Deletes, in the work folder, every file that a solver run or its
// converter writes and the run cycle later takes (results, restart files,
// logs, the text input), so that nothing an earlier run left behind can be
// taken for this run's output. Missing files are no failure.
void remove_stale_solver_outputs(const RunnerState& state);

// Copies the solver's log to the project's ".log" (replacing it). True
// when copied.
bool copy_solver_log(const RunnerState& state, const std::string& sys_path);

}  // namespace jobdeck
