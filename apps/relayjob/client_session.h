// What the remote client does with the server once connected, without any
// GUI: reading the lists after a connect, submitting the local queue (solver
// input with its retries, schedule request with its retries), one poll with
// the fetch of the first own finished job, the stop requests and the
// farewell. The form brackets each call (lamp, busy flag, timer) and shows
// the texts it gets back.
//
// The session stands between the connection and the form's view: it keeps
// the schedule lines and the finished jobs as the connection parsed them,
// so nothing is ever read back from what the form displays.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_group.h"
#include "project/kept/kept_results_watch.h"
#include "relayjob/project_queue.h"
#include "relayjob/relay_connection.h"
#include "relayjob/submission_stamps.h"
#include "relayjob/wire_lines.h"

namespace qv::relayjob {

// Pauses between retries; tests pass one that returns at once.
using SleepFunction = std::function<void(int milliseconds)>;

// Pauses and attempt counts of a submission.
inline constexpr int kSolverInputAttempts = 3;
inline constexpr int kSolverInputPauseMs = 1000;
inline constexpr int kSubmitAttempts = 10;
inline constexpr int kSubmitPauseMs = 2000;

// The file of the work folder that names the projects with kept results.
inline constexpr char kKeptWatchListName[] = "relayjob_kept.qvwatch";

// One finished job of the server's list.
struct FinishedJob {
  std::string host;
  int32_t id = 0;
  int32_t end_code = 0;
  int32_t result_kind = 0;
  std::string path;
};

// The finished jobs of the lines the connection shows: three lines an entry,
// the first made by the connection as "No.<n> --- from <host> <id> <code>
// <kind>", then the path and the outcome text.
std::vector<FinishedJob> parse_finished_lines(const std::vector<std::string>& lines);

enum class SubmitOutcome {
  submitted,            // every entry went out
  solver_input_failed,  // an entry's solver input could not be written
  send_failed,          // an entry could not be sent; the connection is closed
};

struct PollResult {
  // Set when a list command failed (the text key); the connection is closed.
  std::string_view failed_command;
  // Lines for the result log.
  std::vector<std::string> log_lines;
};

class ClientSession : public WireView {
 public:
  // `sleep` passes the pauses between retries and the time spent waiting,
  // up to `project_wait_ms`, for another program's write of a project.
  ClientSession(WireView& display, WireLimits limits, SleepFunction sleep, int project_wait_ms = kGroupWaitMs);

  RelayConnection& connection() { return connection_; }
  ProjectQueue& queue() { return queue_; }
  const std::vector<FinishedJob>& finished() const { return finished_; }
  const std::vector<std::string>& schedule_lines() const { return schedule_.lines; }
  // Project paths submitted since the session began.
  const std::set<std::string>& submitted() const { return submitted_; }
  // How a step waits for another program's write of a project.
  const GroupWait& project_wait() const { return project_wait_; }
  // The models of the projects submitted whose jobs may still bring
  // results, each paired with its job once the lists showed it.
  SubmissionStamps& stamps() { return stamps_; }

  // Keeps the projects with kept results and the submissions' models in
  // files of `work_folder` (kKeptWatchListName, kSubmissionStampsName),
  // taking up what an earlier run left there. Until then they live in
  // memory only.
  void use_work_folder(const std::string& work_folder);

  // After a connect: the schedule, then the finished jobs, with which the
  // submissions' notes are paired anew. Empty on success; else the failed
  // command's text key, and the connection is closed.
  std::string_view read_lists();

  // Writes the solver input of queue entry `index` to `output_path`, loading
  // the entry's records first when needed: up to kSolverInputAttempts
  // attempts, kSolverInputPauseMs apart. True when written.
  bool write_solver_input(int32_t index, const std::string& output_path);

  // Submits every queue entry in turn through `solver_input_path`, each send
  // tried up to kSubmitAttempts times with kSubmitPauseMs after each failure;
  // a send that dropped the connection ends the retries at once. Each
  // project's model is noted before its solver input is written, and
  // withdrawn when nothing of the submission went out. The queue is empty
  // and the solver input file gone afterwards, whatever the outcome; on
  // send_failed the connection is closed.
  SubmitOutcome submit_queue(const std::string& solver_input_path);

  // One poll: the progress, schedule and finished lists, with which the
  // submissions' notes are paired, then the results kept earlier put in
  // place where their project is free now, then the first own finished job:
  // its results fetched when it has any to give (or failed), put into the
  // project with the solved marks when they are usable and the project is
  // still the model of the submission paired with the job, and the outcome
  // lines. Results that came but could not be put in place are kept beside
  // the project, with the outcome lines naming the folder, and placed at a
  // later poll or left to the user. An own job whose path is refused
  // (result_path_acceptable) is passed over with one log line; so is one
  // whose project cannot take its results now (its files cannot be settled
  // or staged), with the reason shown once for the job while the job stays
  // on the server. An own job that finished with end code 0 or above and no
  // results is never fetched and holds back the own jobs behind it.
  PollResult poll();

  // Puts the kept results of the project `sys_path` in place (when it is
  // chosen or added), and watches it while kept sets remain. The log lines
  // of the sets placed; a set left or failing is shown once.
  std::vector<std::string> place_kept_results(const std::string& sys_path);

  // The same for every watched project (at start-up and at every poll).
  std::vector<std::string> place_watched_results();

  // The stop-all request: the server drops this client's jobs it has not
  // finished, and their notes go. False when it failed (the connection is
  // closed).
  bool stop_all();

  // The host and job id of schedule line `index` (a path line stands for the
  // entry line above it); nullopt for no line or a line without the entry
  // form "No.<n> --- from <host> <id>".
  std::optional<ScheduleHead> schedule_job_at(int32_t index) const;

  // The stop request for job `id`, whose note goes. False when it failed
  // (the connection is closed).
  bool stop_job(int32_t id);

  // The close while connected: drop this client's schedule (the notes go
  // as for stop_all) and end the conversation (results not looked at), then
  // close the connection.
  void farewell();

  // WireView: passed on to the form's view after the session took its copy.
  const Localize& localize() const override { return display_.localize(); }
  void show_message(const std::string& text) override { display_.show_message(text); }
  void show_schedule(const ScheduleLines& schedule) override;
  void show_finished(const std::vector<std::string>& lines) override;
  void show_progress(const std::string& state, std::optional<int32_t> percent) override {
    display_.show_progress(state, percent);
  }

 private:
  enum class FetchOutcome {
    ended,     // the poll ends here (with the job's log lines when fetched)
    deferred,  // the job's project cannot take results now: the next job may
  };
  // The fetch of one own job, adding its log lines when it was fetched.
  FetchOutcome fetch(const FinishedJob& job, std::vector<std::string>& log_lines);
  // The log lines of the kept sets placed; the others shown.
  void tell(const std::vector<KeptNotice>& notices, std::vector<std::string>& log_lines);
  // This client's jobs in the lists last read: scheduled and finished.
  std::vector<ListedJob> own_listed_jobs() const;
  // The ids of this client's finished jobs in the list last read.
  std::set<int32_t> own_finished_ids() const;

  WireView& display_;
  RelayConnection connection_;
  SleepFunction sleep_;
  GroupWait project_wait_;
  ProjectQueue queue_;
  ScheduleLines schedule_;
  std::vector<FinishedJob> finished_;
  std::set<std::string> submitted_;
  std::set<int32_t> refused_ids_;
  // The jobs whose fetch waits for their project, with the reason shown.
  std::map<int32_t, std::string> deferred_;
  KeptResultsWatch kept_;
  SubmissionStamps stamps_;
};

}  // namespace qv::relayjob
