// The children of a queued step: what each is started with (argument
// vector, working folder, the progress and state line shown at its start)
// and the start itself. Every path is one argument of its own, blanks and
// all; no child is started through a shell.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jobdeck/notifier.h"
#include "jobdeck/runner_state.h"
#include "platform/child_process.h"

namespace jobdeck {

struct ChildLaunch {
  std::vector<std::string> argv;
  std::string folder;          // the child's working folder
  int start_progress = 0;      // progress bar value at the start
  std::string_view state_key;  // state line shown while it runs
};

// The own mesher's number: `value` with three decimals in the C locale
// ("%6.3f" without its padding: 12.500, 0.250). Any size of value fits.
std::string format_mesher_number(double value);

// The suite's mesher for project `sys_path`: its ".mesh" and ".geom", the
// installation information and the second real of the mesher table of its
// ".set". False (after the ".set" message) when the settings do not read.
bool own_mesher_launch(const RunnerState& state, const std::string& sys_path, const Notifier& notifier,
                       ChildLaunch& launch);

// ANSYS ICEM CFD's batch program running the replay script.
ChildLaunch icem_mesher_launch(const RunnerState& state);

// The chosen solver, without arguments; `rerun` picks the state line.
ChildLaunch solver_launch(const RunnerState& state, bool rerun);

// The solver-input converter: "EXEC.BINP" to "EXEC.INP" in the work folder.
ChildLaunch converter_launch(const RunnerState& state);

// Starts a launch with its output on a pipe (or discarded). Null after the
// path message when a path is longer than the path buffers, or after the
// process message when it cannot be started (naming the program and the
// folder searched when the program file is not there).
std::unique_ptr<qv::ChildProcess> start_child(const ChildLaunch& launch, const Notifier& notifier,
                                              qv::ChildProcess::Output output = qv::ChildProcess::Output::Pipe);

// The log line written when a step's child has started: "NO.<n> <path>".
std::string child_started_line(int32_t project_number, const std::string& sys_path);

}  // namespace jobdeck
