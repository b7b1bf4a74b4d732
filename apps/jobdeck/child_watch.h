// Watching the running step's child on each tick: its exit, a stop that
// kills it, and the progress lines it printed, read as complete lines.
#pragma once

#include <cstddef>

#include "common/programs/progress_line.h"
#include "common/programs/progress_line_assembler.h"
#include "jobdeck/runner_state.h"
#include "platform/child_process.h"

namespace jobdeck {

// Most output taken from the pipe in one tick: a child that prints without
// pause cannot keep a tick from ending; the rest waits in the pipe.
inline constexpr std::size_t kMaxOutputPerTick = 64u << 20;

// Feeds everything the child has printed so far (up to the limit) into
// `lines`; once it has `ended`, also its unfinished last line. True when a
// progress line was completed.
bool gather_child_output(qv::ChildProcess& child, bool ended, qv::ProgressLineAssembler& lines);

// What one tick learnt of the step.
struct StepReading {
  qv::ProgressOutcome outcome;  // S, R and progress of the deciding line
  bool child_ended = false;     // the child has exited (and is reaped)
  bool awaited = false;         // the outcome was decided on an earlier tick
};

// Reads the head's child for one tick. An outcome that waits for the
// child's exit decides: the child is killed when it still runs, and nothing
// it printed since changes the outcome. Otherwise a stop request kills a
// running child and reads nothing more this tick (still running, S 0); else
// the last progress line completed since the last tick decides; without
// one, "ended without an end line" once the child has exited (S -1, R 0),
// else still running.
StepReading read_step(RunnerState& state);

}  // namespace jobdeck
