// The queue of projects: the tests a chosen project must pass before it can
// be added, its job type, and the edits of the queue with the guards that
// keep the running head entry in place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "jobdeck/notifier.h"
#include "jobdeck/runner_state.h"
#include "project/sys_file.h"

namespace jobdeck {

// The job type of a project header: "type_1" or "type_2" (by `route`) when
// its first 13 status values are the mesh pattern, "type_3" for the
// analysis pattern, "" for neither (a project with results fits neither).
std::string_view job_type_of(const qv::SysData& sys, MeshRoute route);

// True when the header's magic begins with the current "SYS100".
bool is_current_header(const qv::SysData& sys);

// What a project choice came to.
struct ProjectChoice {
  // No such ".sys", or a path over the path buffers: refused before any test.
  bool refused = false;
  // The ".sys" path chosen (the chosen path itself when it is too long), to
  // show also when input_path has been emptied again.
  std::string shown_path;
};

// The can-add tests for the file `chosen` (any component of a project):
// input_path becomes its ".sys" path, and can_add is true only when that
// header reads, is current, fits a pattern, and the ".set" reads with its
// ready flag set; missing_components names what a current header lacks.
// Every failed test runs the later ones too; the read and version failures
// show their messages. Before the tests, an earlier write of the project
// that a kill cut short is settled (file_group.h), and results kept beside
// it are put in place (kept_results_watch.h). A project whose write cannot
// be settled or is under way in another program, a missing ".sys", and a
// project whose component paths would not fit the path buffers are refused
// with their messages, input_path empty again.
ProjectChoice choose_project(RunnerState& state, const std::string& chosen, const Notifier& notifier);

// Appends the chosen project with its job type and unloaded records,
// unless it is queued already (same path, letter case counting), its
// earlier write cannot be settled now, or its header no longer reads, is
// not current or fits no pattern (each with its message, and can_add
// cleared). Results kept beside it are put in place first; a project that
// can be added no more with them is not, without a further message.
// Empties the choice after an add. True when added.
bool add_chosen_project(RunnerState& state, const Notifier& notifier);

// Removes entry `index` from the three lists and destroys its records;
// `selection` stays as it is. When the entry is the chosen project, that
// project is tested again without messages: its verdict (can_add,
// missing_components) then holds for the queue as it is now.
void remove_queue_entry(RunnerState& state, int32_t index);

// The guarded edits of the selected entry. While a step runs, the head is
// neither deleted nor moved, and nothing moves in front of it. True when
// the queue changed.
bool delete_selected_entry(RunnerState& state);
bool move_selected_entry_up(RunnerState& state);
bool move_selected_entry_down(RunnerState& state);

}  // namespace jobdeck
