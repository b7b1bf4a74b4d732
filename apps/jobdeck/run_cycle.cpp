#include "jobdeck/run_cycle.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "common/files/file_ops.h"
#include "common/programs/end_codes.h"
#include "jobdeck/child_watch.h"
#include "jobdeck/messages.h"
#include "jobdeck/project_queue.h"
#include "jobdeck/result_moves.h"
#include "jobdeck/run_custody.h"
#include "jobdeck/run_outputs.h"
#include "project/solver/solver_workfolder.h"
#include "project/sys_file.h"

namespace jobdeck {
namespace {

// Progress shown while the ICEM route imports the mesh it made.
constexpr int kIcemImportProgress = 70;
constexpr int kStepEndProgress = 100;

// One start step: false after its message when it failed.
bool start_step(bool done, RunHost& host, std::string_view failure_key) {
  if (!done) host.show_message(failure_key);
  return done;
}

bool start_icem_route(RunHost& host) {
  // Files of an earlier ICEM run must never be taken for this one's mesh.
  host.delete_icem_work_files();
  return start_step(host.write_icem_replay_script(), host, kMesherInput1FailedText) &&
         start_step(host.write_stl_surfaces(), host, kMesherInput2FailedText) &&
         start_step(host.run_icem_mesher(), host, kMesherRunFailedText);
}

bool start_analysis(RunnerState& s, RunHost& host, bool rerun_flag, int32_t rerun_limit) {
  // Results of an earlier run that a kill left in the work folder go into
  // custody before anything there is deleted.
  if (!complete_run_custody(s, host)) return false;
  // Outputs of an earlier run must never be collected into this project.
  remove_stale_solver_outputs(s);
  return note_analysis_start(s, host) &&
         start_step(host.write_solver_binary_input(rerun_limit), host, kSolverInput1FailedText) &&
         start_step(host.convert_solver_input(), host, kSolverInput2FailedText) &&
         start_step(host.run_solver(rerun_flag), host, kSolverRunFailedText);
}

// Whether outcome `out` ends a step of job type `type`. A mesh job ends on
// any code but 0; an analysis on a re-run code, a usable result or a
// failure code.
bool ends_step(std::string_view type, const qv::ProgressOutcome& out) {
  if (type == kJobOwnMesher || type == kJobIcem) return out.end_code != 0;
  return out.end_code <= qv::kEndCodeFirstStepA || out.result_flag == 1 || out.end_code < 0;
}

// The step is over: timer off, the (reaped) child and its pipe released.
void end_step(RunnerState& s, RunHost& host, int progress) {
  s.running = false;
  host.set_timer(false);
  s.child_process.reset();
  s.child_lines = {};
  s.outcome_awaits_exit = false;
  host.show_progress(progress);
}

// The queue stops here after a failed post-step operation; no sound.
void halt(RunHost& host, std::string_view message_key) {
  host.show_message(message_key);
  host.update_controls();
}

void finish(RunnerState& s, RunHost& host, const std::string& sound) {
  s.stop_requested = false;
  if (s.sound_on) host.play_sound(sound);
  host.update_controls();
}

// The ended head leaves the queue; the next one carries the next number.
// The selection stays on its entry (none when that was the head), so a
// Delete pressed next never hits a neighbour.
void drop_head(RunnerState& s) {
  ++s.project_counter;
  remove_queue_entry(s, 0);
  if (s.selection >= 0) --s.selection;
}

// Removes the head and starts the next entry. A next entry that does not
// start halts the queue without a sound (the stop request is kept). Results
// kept earlier go in before the next entry starts, or when the queue ends.
void advance(RunnerState& s, RunHost& host, const std::string& sound) {
  drop_head(s);
  if (s.queue_count == 0) look_at_kept_results(s, host);
  if (s.queue_count > 0 && !start_project(s, host, false, 0)) {
    host.update_controls();
    return;
  }
  finish(s, host, sound);
}

// Common end of both mesh routes: the status update after a success, then
// on with the queue, or a halt on a stop request. A project meshed before
// the stop took effect leaves the queue all the same: it must not be meshed
// a second time.
void after_mesh_step(RunnerState& s, RunHost& host, bool succeeded, int (*mark_project)(const std::string&)) {
  if (succeeded && mark_project(s.queue_paths[0]) != 1) {
    halt(host, kRebuildFailedText);
    return;
  }
  const std::string& sound = succeeded ? s.complete_sound_path : s.fail_sound_path;
  if (!s.stop_requested) {
    advance(s, host, sound);
    return;
  }
  if (succeeded) drop_head(s);
  finish(s, host, sound);
}

void end_own_mesher_step(RunnerState& s, RunHost& host, int32_t end_code, const std::string& time) {
  end_step(s, host, kStepEndProgress);
  const bool succeeded = end_code > 0;
  host.append_log(qv::mesh_result_line(s.project_counter + 1, time, succeeded, s.localize));
  host.show_state(kMeshingEndStateText);
  after_mesh_step(s, host, succeeded, qv::mark_project_modelled);
}

void end_icem_step(RunnerState& s, RunHost& host, const std::string& time) {
  end_step(s, host, kIcemImportProgress);
  const bool succeeded = qv::file_exists(s.fidap_file_path) == 1 && host.import_fidap_mesh();
  host.append_log(qv::mesh_result_line(s.project_counter + 1, time, succeeded, s.localize));
  host.show_progress(kStepEndProgress);
  host.show_state(kMeshingEndStateText);
  host.delete_icem_work_files();
  after_mesh_step(s, host, succeeded, qv::mark_project_meshed);
}

// After a failed analysis: work folder tidied, the solver's log kept with
// the project, and the run note gone with the outputs it stood for. False
// (after the halt) when the tidy or the log's copy fails.
bool clean_up_after_failure(RunnerState& s, RunHost& host) {
  if (qv::tidy_solver_folder(qv::kTidyAfterFailure, s.work_folder) != 1) {
    halt(host, kTidyFailedText);
    return false;
  }
  if (!copy_solver_log(s, s.queue_paths[0])) {
    halt(host, kAfterRunFailedText);
    return false;
  }
  forget_run_note(s);
  return true;
}

// After a usable result: the results taken into custody from the work
// folder and put into the project with its status (solved, and the
// partial-result flag), or kept beside it; on with the queue, also after a
// stop. Results that could not even be kept halt the queue and stay in the
// work folder, where the next start takes them.
void collect_results(RunnerState& s, RunHost& host, const qv::ProgressOutcome& out) {
  // Before anything in the work folder moves, the note says that it holds
  // results and what they give the project. Should that fail, the results
  // go into custody all the same, and the next start of this program run
  // takes its note from memory.
  note_run_ended(s, {true, out.end_code == -1 && out.result_flag == 1 ? 1 : 0});
  if (qv::tidy_solver_folder(qv::kTidyAfterSuccess, s.work_folder) != 1) {
    halt(host, kTidyFailedText);
    return;
  }
  const RunResults results = finished_run_results(s);
  if (!results.whole) {
    // A run whose results are not all there has nothing whole to keep.
    forget_run_note(s);
    halt(host, kAfterRunFailedText);
    return;
  }
  const qv::HandoverOutcome outcome = hand_over_noted_results(s, host, s.run_note, results);
  if (!report_handover(s, host, outcome, "NO." + std::to_string(s.project_counter + 1) + " ")) {
    host.update_controls();
    return;
  }
  // The analysis is done either way: kept results go in once the project is
  // free.
  advance(s, host, outcome.end == qv::HandoverOutcome::End::placed ? s.complete_sound_path : s.fail_sound_path);
}

void end_analysis_step(RunnerState& s, RunHost& host, const qv::ProgressOutcome& out, const std::string& time) {
  end_step(s, host, kStepEndProgress);
  const qv::EndCodeEntry entry = qv::lookup_end_code(out.end_code, out.result_flag);
  host.append_log(qv::analysis_result_line(s.project_counter + 1, time, entry, s.localize));
  host.show_state(kAnalysisEndStateText);
  if (entry.kind == qv::EndKind::kSuccess) {
    collect_results(s, host, out);
    return;
  }
  if (!clean_up_after_failure(s, host)) return;
  if (entry.kind == qv::EndKind::kRerun) {
    // The same head again, with the iteration limit the code asks for.
    if (!start_project(s, host, true, rerun_iteration_limit(out.end_code))) {
      host.update_controls();
      return;
    }
    finish(s, host, s.fail_sound_path);
    return;
  }
  if (s.stop_requested)
    finish(s, host, s.fail_sound_path);
  else
    advance(s, host, s.fail_sound_path);
}

}  // namespace

bool start_project(RunnerState& s, RunHost& host, bool rerun_flag, int32_t rerun_limit) {
  if (s.queue_count < 1) return false;
  look_at_kept_results(s, host);
  // Never two children at once: an earlier step's child is gone by now.
  s.child_process.reset();
  const std::string_view type = s.queue_types[0];
  bool started = false;
  if (type == kJobOwnMesher)
    started = start_step(host.run_own_mesher(), host, kMesherRunFailedText);
  else if (type == kJobIcem)
    started = start_icem_route(host);
  else if (type == kJobAnalysis)
    started = start_analysis(s, host, rerun_flag, rerun_limit);
  if (!started) return false;
  s.running = true;
  s.child_lines = {};
  s.outcome_awaits_exit = false;
  host.set_timer(true);
  return true;
}

void sync_tick(RunnerState& s, RunHost& host) {
  if (!s.running || !s.child_process || s.queue_count < 1) {
    host.set_timer(false);
    return;
  }
  const StepReading reading = read_step(s);
  qv::ProgressOutcome out = reading.outcome;
  if (out.has_progress) host.show_progress(out.progress);
  const std::string_view type = s.queue_types[0];
  if (s.stop_requested && type == kJobAnalysis && !reading.awaited) {
    out.end_code = qv::kEndCodeStopped;
    out.result_flag = has_partial_results(s) ? 1 : 0;
  }
  if (!ends_step(type, out)) return;
  if (!reading.child_ended) {
    // Results are taken from a child that is gone: the next tick at most.
    s.outcome_awaits_exit = true;
    s.awaited_outcome = out;
    return;
  }
  const std::string time = qv::log_time_text(host.local_time());
  if (type == kJobOwnMesher)
    end_own_mesher_step(s, host, out.end_code, time);
  else if (type == kJobIcem)
    end_icem_step(s, host, time);
  else
    end_analysis_step(s, host, out, time);
}

int32_t rerun_iteration_limit(int32_t end_code) {
  const int64_t limit = -static_cast<int64_t>(end_code) + qv::kEndCodeFirstStepB;
  return static_cast<int32_t>(std::clamp<int64_t>(limit, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace jobdeck
