// The run cycle: the queue is worked off one project at a time, always the
// head entry. Each step runs one child program ("type_1" the own mesher,
// "type_2" ANSYS ICEM CFD, "type_3" the solver after its input is written
// and converted); the poll timer's tick reads the child, and when the step
// has ended it writes the result line, updates the project's files and
// status, removes the entry and starts the next one.
#pragma once

#include <cstdint>

#include "jobdeck/run_host.h"
#include "jobdeck/runner_state.h"

namespace jobdeck {

// Starts the head entry by its job type; `rerun_flag` and `rerun_limit`
// (0: the project's own iteration limit) are for an analysis run again
// after an early failure. Results kept earlier are put in place first where
// their project is free; an analysis first completes the custody of the
// results of a run that a kill cut short, or leaves them to the user when
// the run's end was never noted (run_custody.h), then removes the outputs
// of an earlier run and notes its own start. True when the child
// runs (`running` set, timer on); false after the message of the first
// failing step, with the queue unchanged.
bool start_project(RunnerState& state, RunHost& host, bool rerun_flag, int32_t rerun_limit);

// One poll of the running step. The step's result is taken only once its
// child has exited: a child that announced its end but still runs is
// killed on the next tick, and the line it announced with decides. A stop
// request kills the child; a stopped analysis ends at once (code -100; a
// success when both result files hold a step), a stopped mesh job once its
// exit is seen. A successful analysis takes its results into custody before
// anything in the work folder moves, and puts them into the project with
// their status; results that cannot be put in (another program writes the
// project past the wait, or the project is no longer the model analysed)
// are kept beside it, said where and why, and the queue goes on; results
// kept are put in place before the next project starts and when the queue
// ends. Results that cannot even be kept halt the queue in the work folder.
void sync_tick(RunnerState& state, RunHost& host);

// The iteration limit of the re-run that end code `end_code` (below -9001)
// asks for: -end_code - 9001, computed without overflow.
int32_t rerun_iteration_limit(int32_t end_code);

}  // namespace jobdeck
