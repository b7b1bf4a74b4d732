#include "jobdeck/run_cycle.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "common/component_names.h"
#include "common/files/file_ops.h"
#include "common/files/paths.h"
#include "common/files/project_settle.h"
#include "common/programs/end_codes.h"
#include "jobdeck/child_watch.h"
#include "jobdeck/messages.h"
#include "jobdeck/project_queue.h"
#include "jobdeck/result_moves.h"
#include "jobdeck/run_outputs.h"
#include "project/set_file.h"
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
  // Outputs of an earlier run must never be collected into this project.
  remove_stale_solver_outputs(s);
  return start_step(host.write_solver_binary_input(rerun_limit), host, kSolverInput1FailedText) &&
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

// Puts results kept earlier in place where their project is free now: a
// line in the result log for each set placed, a message for a set left or
// failing.
void place_kept_results(RunnerState& s, RunHost& host) {
  for (const qv::KeptNotice& notice : s.kept_results.place_watched(s.localize)) {
    if (notice.kind != qv::KeptNotice::Kind::placed) {
      host.show_text(notice.text);
      continue;
    }
    host.append_log(s.localize.Translate(qv::kKeptResultsPlacedText) + " " + notice.project);
    if (!notice.status_updated) host.show_message(kRebuildFailedText);
  }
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
  if (s.queue_count == 0) place_kept_results(s, host);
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
// the project. False (after the halt) when either fails.
bool clean_up_after_failure(RunnerState& s, RunHost& host) {
  if (qv::tidy_solver_folder(qv::kTidyAfterFailure, s.work_folder) != 1) {
    halt(host, kTidyFailedText);
    return false;
  }
  if (!copy_solver_log(s, s.queue_paths[0])) {
    halt(host, kAfterRunFailedText);
    return false;
  }
  return true;
}

// After a usable result: results moved into the project, its status and
// partial-result flag set, and on with the queue, also after a stop.
void collect_results(RunnerState& s, RunHost& host, const qv::ProgressOutcome& out) {
  if (qv::tidy_solver_folder(qv::kTidyAfterSuccess, s.work_folder) != 1) {
    halt(host, kTidyFailedText);
    return;
  }
  const std::string& project = s.queue_paths[0];
  const int32_t partial = out.end_code == -1 && out.result_flag == 1 ? 1 : 0;
  const ResultsMove moved = collect_result_files(s, project, {.mark_solved = true, .partial_result = partial});
  switch (moved.end) {
    case ResultsMove::End::placed:
      break;
    case ResultsMove::End::failed:
      if (moved.text.empty()) {
        halt(host, kAfterRunFailedText);
      } else {
        host.show_message(kAfterRunFailedText, moved.text);
        host.update_controls();
      }
      return;
    case ResultsMove::End::kept:
      // The analysis is done: its results go in once the project is free,
      // and the queue goes on.
      host.append_log("NO." + std::to_string(s.project_counter + 1) + " " +
                      s.localize.Translate(kResultsNotPlacedLogText) + moved.kept_folder);
      host.show_text(moved.text);
      s.kept_results.watch(project);
      advance(s, host, s.fail_sound_path);
      return;
  }
  if (qv::mark_project_solved(project) != 1) {
    halt(host, kRebuildFailedText);
    return;
  }
  std::string set_path;
  if (qv::replace_extension(project, qv::kExtSet, set_path) == 1) qv::write_partial_result_flag(set_path, partial);
  advance(s, host, s.complete_sound_path);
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
  place_kept_results(s, host);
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
