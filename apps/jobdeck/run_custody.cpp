#include "jobdeck/run_custody.h"

#include <chrono>
#include <filesystem>

#include "common/language/system_reasons.h"
#include "jobdeck/messages.h"
#include "platform/files/files.h"
#include "platform/last_error.h"
#include "project/kept/model_stamp.h"

namespace jobdeck {
namespace {

// On the clock a kept set's record takes its time from.
int64_t now_ns() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

// The note the next custody goes by: the one whose rewrite failed, else the
// one on the disk.
std::optional<RunNote> pending_note(const RunnerState& s) {
  if (s.run_note_unwritten) return s.run_note;
  return read_run_note(s.run_note_path);
}

// The work folder as the user is shown it.
std::string shown_work_folder(const RunnerState& s) {
  const std::string& folder = s.work_folder;
  return folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
}

// Says that results could not be kept, `why`, and that they wait in the
// work folder for the next start.
void say_results_wait(const RunnerState& s, RunHost& host, const std::string& why) {
  host.show_message(kAfterRunFailedText, why + "\n" + s.localize.Translate(kResultsWaitInWorkFolderText) + "\n" +
                                             shown_work_folder(s));
}

// The outputs of the run `note` stands for, which ended without the note
// saying so (the program was stopped in between), are left to the user
// and said once; a run that left no result has nothing to leave. False
// after the message when they could not be left: they stay where they
// are, with their note.
bool leave_unfinished_run(RunnerState& s, RunHost& host, const RunNote& note) {
  const RunResults results = finished_run_results(s);
  if (!holds_results(results)) {
    forget_run_note(s);
    return true;
  }
  const std::optional<std::string> folder = leave_results_to_user(s, note.project, results, host.local_time());
  if (!folder) {
    say_results_wait(s, host,
                     s.localize.Translate(qv::kResultsNotKeptText) + "\n" +
                         qv::with_system_reason(shown_work_folder(s), qv::last_error_number(), s.localize));
    return false;
  }
  forget_run_note(s);
  host.append_log(s.localize.Translate(kResultsNotPlacedLogText) + *folder);
  host.show_text(s.localize.Translate(kRunEndNotNotedText) + "\n" + note.project + "\n" +
                 s.localize.Translate(kRunOutputsLeftText) + "\n" + *folder + "\n" +
                 s.localize.Translate(qv::kKeptFolderIsYoursText));
  return true;
}

}  // namespace

bool note_analysis_start(RunnerState& s, RunHost& host) {
  const std::string project = std::filesystem::absolute(s.queue_paths[0]).lexically_normal().string();
  s.run_note = RunNote{};
  s.run_note.project = project;
  s.run_note.model = qv::model_stamp(project);
  s.run_note_unwritten = false;
  if (write_run_note(s.run_note_path, s.run_note)) return true;
  host.show_message(kSolverInput1FailedText,
                    qv::with_system_reason(s.run_note_path, qv::last_error_number(), s.localize));
  return false;
}

void note_run_ended(RunnerState& s, const qv::AfterPlacing& after) {
  s.run_note.ended = true;
  s.run_note.after = after;
  s.run_note.ended_ns = now_ns();
  s.run_note_unwritten = !write_run_note(s.run_note_path, s.run_note);
}

void forget_run_note(RunnerState& s) {
  qv::remove_file(s.run_note_path);
  s.run_note_unwritten = false;
}

qv::HandoverOutcome hand_over_noted_results(RunnerState& s, RunHost& host, const RunNote& note,
                                            const RunResults& results) {
  qv::HandoverOutcome outcome = hand_over_run_results(s, note, results, host.local_time());
  if (outcome.end != qv::HandoverOutcome::End::not_kept) forget_run_note(s);
  return outcome;
}

bool report_handover(const RunnerState& s, RunHost& host, const qv::HandoverOutcome& outcome,
                     const std::string& line_head) {
  switch (outcome.end) {
    case qv::HandoverOutcome::End::placed:
      return true;
    case qv::HandoverOutcome::End::kept:
      host.append_log(line_head + s.localize.Translate(kResultsNotPlacedLogText) + outcome.folder);
      host.show_text(outcome.text);
      return true;
    case qv::HandoverOutcome::End::not_kept:
      say_results_wait(s, host, outcome.text);
      return false;
  }
  return false;
}

bool complete_run_custody(RunnerState& s, RunHost& host) {
  const std::optional<RunNote> note = pending_note(s);
  if (!note) {
    forget_run_note(s);
    return true;
  }
  if (!note->ended) return leave_unfinished_run(s, host, *note);
  const RunResults results = finished_run_results(s);
  if (kept_since_run_ended(*note, results)) {
    // Kept before the kill: only the work folder's letting go was missing.
    let_go_of_kept_results(results);
    s.kept_results.watch(note->project);
    forget_run_note(s);
    return true;
  }
  if (!results.whole) {
    // Taken into custody before the kill, or never whole: nothing to keep.
    forget_run_note(s);
    return true;
  }
  const qv::HandoverOutcome outcome = hand_over_noted_results(s, host, *note, results);
  if (outcome.end == qv::HandoverOutcome::End::placed)
    host.append_log(s.localize.Translate(qv::kKeptResultsPlacedText) + " " + note->project);
  return report_handover(s, host, outcome, "");
}

void look_at_kept_results(RunnerState& s, RunHost& host) {
  for (const qv::KeptNotice& notice : s.kept_results.place_watched(s.localize)) {
    if (notice.kind == qv::KeptNotice::Kind::placed)
      host.append_log(s.localize.Translate(qv::kKeptResultsPlacedText) + " " + notice.project);
    else
      host.show_text(notice.text);
  }
}

void take_up_kept_results(RunnerState& s, RunHost& host) {
  complete_run_custody(s, host);
  look_at_kept_results(s, host);
}

}  // namespace jobdeck
