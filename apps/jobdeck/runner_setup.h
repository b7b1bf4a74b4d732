// The batch runner's start-up: its folders and work paths, and the clean-up
// of the numbered logs that earlier children left in the work folder.
#pragma once

#include <string>

#include "jobdeck/runner_state.h"

namespace jobdeck {

// Sets every path of `state` for a program that lies in `program_folder`:
// the installation root two folders above it, the language file in the
// root, the work folder (BATCHTEMP_DIR of "<root>/temp/pref.ini" when that
// file reads, else "<root>/temp_batch"), and the programs, work files and
// sounds; the watch of kept results reads its list from the work folder.
// The solver starts as the second-generation one. Folders end in exactly
// one '/'.
void set_up_runner_paths(RunnerState& state, const std::string& program_folder);

// Path of the suite's preferences file below the installation root.
std::string pref_file_path(const std::string& root_folder);

// Deletes every "solv_log.NNN" and "mesh_log.NNN" (NNN three digits, names
// matched without regard to case) in `work_folder`. Failures are ignored: a
// log left behind costs nothing. The number deleted.
int delete_old_child_logs(const std::string& work_folder);

}  // namespace jobdeck
