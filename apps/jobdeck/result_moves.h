// A finished analysis's results taken from the work folder into custody: a
// kept set beside the project (project/kept/kept_results.h), put into the
// project from there with the status the run gives it, in one commit, or
// left there to be put in later. Until the set is made the results stay in
// the work folder, whole, and the run note (run_note.h) tells the next
// start to take them; nothing here deletes a result that is neither in its
// project nor kept.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "jobdeck/run_note.h"
#include "jobdeck/runner_state.h"
#include "project/kept/kept_results_watch.h"

namespace jobdeck {

// The results of the run that ended in a work folder.
struct RunResults {
  // Those there. The result and restart files go once kept (moves); the
  // log stays in the work folder (a copy).
  std::vector<qv::ResultToKeep> files;
  // Both result files and the log are there.
  bool whole = false;
};

// The results of the run that ended in `state`'s work folder, each under
// the name the work-folder tidy gives it or, where the tidy has not renamed
// it yet, under the solver's own name (a rename never leaves a result under
// both); each found without regard to case. The restart file only where it
// reads as one, its two companions only with a restart file of the second
// version.
RunResults finished_run_results(const RunnerState& state);

// True when a kept set of the note's project made since its run ended
// holds the result files of `results` that are still in the work folder
// (at least one), and the log: the set was made and a kill came before the
// work folder let go of them.
bool kept_since_run_ended(const RunNote& note, const RunResults& results);

// Removes from the work folder the results that a kept set holds now (the
// moves of `results`).
void let_go_of_kept_results(const RunResults& results);

// True when `results` hold a result file (the log alone is none).
bool holds_results(const RunResults& results);

// Leaves `results` of a run whose end was never noted to the user: how the
// run ended, and so whether they are whole and what they give the project,
// is not known, so no look may put them in. They go into a folder named as
// a kept set of the project `sys_path` but without a record, beside the
// project or, where that cannot be made (the project moved away), in the
// work folder; each file and the folder synced before it takes its visible
// name, and only then does the work folder let go of them. The folder's
// absolute path; nullopt (a reason in last_error) when neither could be
// made: every source is then as it was.
std::optional<std::string> leave_results_to_user(const RunnerState& state, const std::string& sys_path,
                                                 const RunResults& results, const std::tm& time);

// Takes `results` into a new kept set of the note's project, named after
// `time` (the project watched first, so that the next start finds the set
// whatever happens then), and puts the set into the project with the
// note's model and status, waiting for another program's write as the
// state's project_wait says (qv::KeptResultsWatch::hand_over). A set that
// cannot be made (not kept) leaves every source as it was.
qv::HandoverOutcome hand_over_run_results(RunnerState& state, const RunNote& note, const RunResults& results,
                                          const std::tm& time);

}  // namespace jobdeck
