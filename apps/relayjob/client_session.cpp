#include "relayjob/client_session.h"

#include <algorithm>

#include "common/files/file_ops.h"
#include "common/files/paths.h"
#include "common/files/project_settle.h"
#include "common/programs/end_codes.h"
#include "project/kept/model_stamp.h"
#include "relayjob/client_messages.h"
#include "relayjob/end_status.h"
#include "relayjob/result_path.h"
#include "relayjob/result_staging.h"
#include "relayjob/wire_lines.h"

namespace qv::relayjob {

namespace {

// The host and job id of a schedule entry line, "No.<n> --- from <host>
// <id>"; nullopt for a line without that form.
std::optional<ScheduleHead> read_schedule_entry_line(const std::string& line) {
  FieldScanner fields(line);
  ScheduleHead head;
  if (!begins_with(line, "No.") || !fields.skip_word() || !fields.literal("---") || !fields.literal("from") ||
      !fields.word(head.host, kMaxPathChars) || !fields.integer(head.id))
    return std::nullopt;
  return head;
}

}  // namespace

std::vector<FinishedJob> parse_finished_lines(const std::vector<std::string>& lines) {
  std::vector<FinishedJob> jobs;
  for (std::size_t i = 0; i + 2 < lines.size(); i += 3) {
    if (!begins_with(lines[i], "No.")) break;
    FieldScanner fields(lines[i]);
    FinishedJob job;
    if (!fields.skip_word() || !fields.skip_word() || !fields.skip_word() || !fields.word(job.host, kMaxPathChars) ||
        !fields.integer(job.id) || !fields.integer(job.end_code) || !fields.integer(job.result_kind))
      break;
    job.path = lines[i + 1];
    jobs.push_back(std::move(job));
  }
  return jobs;
}

ClientSession::ClientSession(WireView& display, WireLimits limits, SleepFunction sleep, int project_wait_ms)
    : display_(display),
      connection_(*this, limits),
      sleep_(std::move(sleep)),
      project_wait_{project_wait_ms, sleep_} {}

void ClientSession::use_work_folder(const std::string& work_folder) {
  kept_ = KeptResultsWatch(join_path(work_folder, kKeptWatchListName));
  stamps_ = SubmissionStamps(join_path(work_folder, kSubmissionStampsName));
}

void ClientSession::show_schedule(const ScheduleLines& schedule) {
  schedule_ = schedule;
  display_.show_schedule(schedule);
}

void ClientSession::show_finished(const std::vector<std::string>& lines) {
  finished_ = parse_finished_lines(lines);
  display_.show_finished(lines);
}

std::string_view ClientSession::read_lists() {
  stamps_.begin_connection();
  std::string_view failed;
  if (!connection_.command_send_infsche())
    failed = msg::kSendInfscheFailed;
  else if (!connection_.command_send_infstk())
    failed = msg::kSendInfstkFailed;
  if (!failed.empty()) {
    connection_.disconnect();
    return failed;
  }
  stamps_.pair(own_listed_jobs());
  return {};
}

std::vector<ListedJob> ClientSession::own_listed_jobs() const {
  std::vector<ListedJob> jobs;
  const std::vector<std::string>& lines = schedule_.lines;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const std::optional<ScheduleHead> head = read_schedule_entry_line(lines[i]);
    if (head && head->host == connection_.own_address()) jobs.push_back({head->id, lines[i + 1]});
  }
  for (const FinishedJob& job : finished_)
    if (job.host == connection_.own_address()) jobs.push_back({job.id, job.path});
  return jobs;
}

std::set<int32_t> ClientSession::own_finished_ids() const {
  std::set<int32_t> ids;
  for (const FinishedJob& job : finished_)
    if (job.host == connection_.own_address()) ids.insert(job.id);
  return ids;
}

bool ClientSession::write_solver_input(int32_t index, const std::string& output_path) {
  if (!queue_.load(index)) return false;
  QueueEntry& entry = queue_.entry(index);
  for (int attempt = 1; attempt <= kSolverInputAttempts; ++attempt) {
    if (entry.records->WriteSolverInput(output_path, entry.path, 0) == 1) return true;
    if (attempt < kSolverInputAttempts) sleep_(kSolverInputPauseMs);
  }
  return false;
}

SubmitOutcome ClientSession::submit_queue(const std::string& solver_input_path) {
  SubmitOutcome outcome = SubmitOutcome::submitted;
  for (int32_t i = 0; i < queue_.count() && outcome == SubmitOutcome::submitted; ++i) {
    const std::string path = queue_.entry(i).path;
    // Noted before the solver input is read from the project: a change made
    // meanwhile keeps the results aside rather than slip by.
    const bool noted = stamps_.note(path, model_stamp(path));
    if (!write_solver_input(i, solver_input_path)) {
      if (noted) stamps_.withdraw_newest(path);
      outcome = SubmitOutcome::solver_input_failed;
      break;
    }
    bool sent = false;
    for (int attempt = 1; attempt <= kSubmitAttempts && !sent; ++attempt) {
      sent = connection_.command_send_addsche(path, solver_input_path);
      // A send that broke off mid-stream closed the connection: no retry
      // can succeed, so the submission ends without waiting them out.
      if (!sent && !connection_.connected()) break;
      if (!sent) sleep_(kSubmitPauseMs);
    }
    if (sent) {
      submitted_.insert(path);
    } else {
      // Every send that fails after its first byte drops the connection: one
      // still open sent nothing. Otherwise the server may have the job, and
      // its stamp stays for it.
      if (noted && connection_.connected()) stamps_.withdraw_newest(path);
      connection_.disconnect();
      outcome = SubmitOutcome::send_failed;
    }
  }
  queue_.clear();
  delete_file(solver_input_path);
  return outcome;
}

PollResult ClientSession::poll() {
  PollResult result;
  if (!connection_.command_send_nowsche())
    result.failed_command = msg::kSendNowscheFailed;
  else if (!connection_.command_send_infsche())
    result.failed_command = msg::kSendInfscheFailed;
  else if (!connection_.command_send_infstk())
    result.failed_command = msg::kSendInfstkFailed;
  if (!result.failed_command.empty()) {
    connection_.disconnect();
    return result;
  }
  // Before anything is fetched, so that each job meets its own model.
  stamps_.pair(own_listed_jobs());
  result.log_lines = place_watched_results();
  for (const FinishedJob& job : finished_) {
    if (job.host != connection_.own_address()) continue;
    if (!result_path_acceptable(job.path, submitted_)) {
      // Results never land beside a path this client cannot vouch for; the
      // refusal is logged once per job.
      if (refused_ids_.insert(job.id).second)
        result.log_lines.push_back(translate(msg::kResultPathRefused) + " (No." + std::to_string(job.id) + ")");
      continue;
    }
    if (fetch(job, result.log_lines) != FetchOutcome::deferred) break;
  }
  std::erase_if(deferred_, [&](const auto& held) {
    return std::none_of(finished_.begin(), finished_.end(), [&](const FinishedJob& job) { return job.id == held.first; });
  });
  return result;
}

ClientSession::FetchOutcome ClientSession::fetch(const FinishedJob& job, std::vector<std::string>& log_lines) {
  if (job.end_code >= 0 && job.result_kind < 1) return FetchOutcome::ended;
  const bool usable_results = job.end_code > kEndCodeFirstStepA && job.result_kind >= 1;
  ResultStaging results(*this, kept_, job.path, job.result_kind, stamps_.model_of({job.id, job.path}), project_wait_,
                        {.mark_solved = usable_results, .partial_result = -1});
  if (!results.ready()) {
    // The job stays on the server until its project can take the results;
    // the reason is shown once, not at every poll.
    auto [held, added] = deferred_.try_emplace(job.id, results.problem());
    if (added || held->second != results.problem()) {
      held->second = results.problem();
      show_message(results.problem());
    }
    return FetchOutcome::deferred;
  }
  deferred_.erase(job.id);
  const bool placed = connection_.command_send_getstk(job.id, results);
  // Results received whole end their job, wherever they went; a stream out
  // of step ends none.
  if (results.end() && *results.end() != StagingEnd::unmarked) stamps_.end(job.id);
  if (!placed && results.end() != StagingEnd::kept) return FetchOutcome::ended;
  const std::string note = placed ? translate(usable_results ? msg::kProjectChanged : msg::kProjectNotChanged)
                                  : translate(msg::kResultsKeptNote) + " " + results.folder();
  log_lines.push_back(translate(msg::kProjectNameHead) + " " + job.path);
  log_lines.push_back(end_status_text(*this, job.end_code, job.result_kind) + " " + note);
  log_lines.push_back("");
  return FetchOutcome::ended;
}

std::vector<std::string> ClientSession::place_kept_results(const std::string& sys_path) {
  std::vector<std::string> log_lines;
  tell(kept_.place(sys_path, localize()), log_lines);
  return log_lines;
}

std::vector<std::string> ClientSession::place_watched_results() {
  std::vector<std::string> log_lines;
  tell(kept_.place_watched(localize()), log_lines);
  return log_lines;
}

void ClientSession::tell(const std::vector<KeptNotice>& notices, std::vector<std::string>& log_lines) {
  for (const KeptNotice& notice : notices) {
    if (notice.kind != KeptNotice::Kind::placed) {
      show_message(notice.text);
      continue;
    }
    log_lines.push_back(translate(msg::kProjectNameHead) + " " + notice.project);
    log_lines.push_back(translate(kKeptResultsPlacedText) + " " +
                        translate(notice.mark_solved ? msg::kProjectChanged : msg::kProjectNotChanged));
    log_lines.push_back("");
  }
}

bool ClientSession::stop_all() {
  if (!connection_.command_send_delsche()) {
    connection_.disconnect();
    return false;
  }
  // The server drops this client's jobs it has not finished. One that
  // finished since the last read cannot be told from them: its note goes
  // with theirs, and its results are kept as of an unknown model.
  stamps_.end_all_but(own_finished_ids());
  return true;
}

std::optional<ScheduleHead> ClientSession::schedule_job_at(int32_t index) const {
  const std::vector<std::string>& lines = schedule_.lines;
  if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) return std::nullopt;
  return read_schedule_entry_line(lines[static_cast<std::size_t>(index - index % 2)]);
}

bool ClientSession::stop_job(int32_t id) {
  if (!connection_.command_send_delproj(id)) {
    connection_.disconnect();
    return false;
  }
  stamps_.end(id);
  return true;
}

void ClientSession::farewell() {
  if (connection_.command_send_delsche()) stamps_.end_all_but(own_finished_ids());
  connection_.command_send_end();
  connection_.disconnect();
}

}  // namespace qv::relayjob
