/*
 * Prepares and completes the local side of a result download. The constructor settles the
 * project's files, picks the result files for the job's kind, registers the project with the
 * kept-results watch, opens a result set and creates one unbuffered file per result; ready_ is set
 * only when all of that succeeded. The download then calls expect and append per file, and finish
 * closes the files, checks each one's format mark and hands the set to the watch. On any failure
 * problem_ holds the text to show and folder_ the place partial results were left, if any.
 */
#include "relayjob/result_staging.h"

#include <cerrno>
#include <climits>

#include "common/component_names.h"
#include "common/files/project_settle.h"
#include "common/language/system_reasons.h"
#include "platform/files/files.h"
#include "platform/last_error.h"
#include "platform/system.h"
#include "project/results/result_marks.h"
#include "relayjob/project_files.h"
#include "relayjob/wire_messages.h"

namespace qv::relayjob {
namespace {

// The result files in the order the server sends them; the ".log" always
// comes and may be empty.
constexpr ResultFile kResultFiles[] = {
    {kExtBdsp, 1, msg::kReceiveBdsp}, {kExtBstr, 1, msg::kReceiveBstr}, {kExtRst, 2, msg::kReceiveRst},
    {kExtSol, 3, msg::kReceiveSol},   {kExtShl, 3, msg::kReceiveShl},   {kExtLog, INT32_MIN, msg::kReceiveLog},
};

}  // namespace

ResultStaging::ResultStaging(const WireView& view, KeptResultsWatch& watch, const std::string& project_path,
                             int32_t kind, std::optional<ModelStamp> model, const GroupWait& wait,
                             const AfterPlacing& after)
    : view_(view), watch_(watch), project_path_(project_path), model_(std::move(model)), wait_(wait), after_(after) {
  // The fetch tries again by itself at the next poll.
  if (!settle_project_files(project_path, view.localize(), problem_, wait, kProjectWrittenNowText)) {
    problem_ += "\n" + view.translate(msg::kResultsStayOnServer);
    return;
  }
  std::vector<const ResultFile*> files;
  // A file is included when the kind reaches its minimum; the ".log" minimum is INT32_MIN so it is
  // always included. Example: kind 2 gives ".bdsp", ".bstr", ".rst" and ".log".
  for (const ResultFile& file : kResultFiles)
    if (kind >= file.min_kind) files.push_back(&file);
  // Every path is checked before the watch or the set is touched, so a too-long path leaves
  // nothing behind.
  for (const ResultFile* file : files)
    if (!component_path(project_path, file->extension)) {
      set_last_error("the path is too long", ENAMETOOLONG);
      fail_to_prepare(file->receive_failed, project_path);
      return;
    }
  // Watched before the set is begun: a start after a kill looks for it.
  watch.watch(project_path);
  ReceivedResults received{{}, model_, after_};
  for (const ResultFile* file : files) received.extensions.push_back(file->extension);
  set_.emplace(project_path, local_time_now(), received);
  if (!set_->is_open()) {
    fail_to_prepare(files.front()->receive_failed, split_path(project_path).first);
    return;
  }
  for (const ResultFile* file : files) {
    Staged& staged = staged_.emplace_back(Staged{file, set_->file_path(file->extension)});
    // The "x" flag makes the open fail when the file already exists, so an earlier file is never
    // overwritten.
    staged.stream.reset(std::fopen(staged.path.c_str(), "wbxe"));
    if (!staged.stream) {
      set_last_error_from_errno("cannot create " + staged.path);
      fail_to_prepare(file->receive_failed, staged.path);
      return;
    }
    // Every byte that came is on the disk, whenever the client is stopped.
    std::setvbuf(staged.stream.get(), nullptr, _IONBF, 0);
  }
  ready_ = true;
}

void ResultStaging::fail_to_prepare(std::string_view key, const std::string& where) {
  problem_ = failure_text(view_, key, where) + "\n" + view_.translate(msg::kResultsStayOnServer);
}

void ResultStaging::expect(std::size_t index, int64_t size) { set_->note_size(staged_[index].file->extension, size); }

// The write error is saved before close_files, which may record its own error, and restored so the
// text names the failed write.
bool ResultStaging::append(std::size_t index, const char* bytes, std::size_t size) {
  Staged& staged = staged_[index];
  if (std::fwrite(bytes, 1, size, staged.stream.get()) == size) return true;
  set_last_error_from_errno("cannot write " + staged.path);
  const std::string reason = last_error();
  const int error_number = last_error_number();
  close_files();
  set_last_error(reason, error_number);
  leave_received(staged);
  return false;
}

const ResultStaging::Staged* ResultStaging::close_files() {
  const Staged* failed = nullptr;
  for (Staged& staged : staged_) {
    if (!staged.stream) continue;
    // errno is cleared so a failure that sets no errno is not reported with a stale one.
    errno = 0;
    const bool written = !std::ferror(staged.stream.get()) && std::fflush(staged.stream.get()) == 0;
    const bool closed = std::fclose(staged.stream.release()) == 0;
    // Every stream is still closed; only the first failure is recorded and returned.
    if ((!written || !closed) && !failed) {
      set_last_error_from_errno("cannot write " + staged.path);
      failed = &staged;
    }
  }
  return failed;
}

void ResultStaging::leave_received(const Staged& failed) {
  const int error_number = last_error_number();
  const std::string name = split_path(failed.path).second;
  const std::optional<std::string> left = set_->leave_received();
  folder_ = left.value_or("");
  // The file is named inside the folder it was left in when the set could be kept, otherwise at
  // its staged path.
  problem_ = view_.translate(failed.file->receive_failed) + "\n" +
             with_system_reason(left ? join_path(*left, name) : failed.path, error_number, view_.localize()) +
             left_in_text();
}

// Returns the text appended after a failed receive; it is empty when nothing could be kept.
std::string ResultStaging::leave_what_came() {
  close_files();
  folder_ = set_->leave_received().value_or("");
  return left_in_text();
}

void ResultStaging::drop() {
  close_files();
  set_->drop();
}

std::string ResultStaging::left_in_text() const {
  if (folder_.empty()) return "";
  return "\n" + view_.translate(kResultsLeftInText) + "\n" + folder_ + "\n" + view_.translate(kResultsIncompleteText);
}

StagingEnd ResultStaging::finish() {
  // Closing comes first so every byte is flushed before the marks are read from disk.
  if (const Staged* failed = close_files()) {
    leave_received(*failed);
    return ended_as(StagingEnd::not_kept);
  }
  for (const Staged& staged : staged_) {
    // One unmarked file discards the whole set, so no result of this download reaches the project.
    if (!carries_result_mark(staged.file->extension, staged.path)) {
      set_->drop();
      problem_ = view_.translate(staged.file->receive_failed);
      return ended_as(StagingEnd::unmarked);
    }
  }
  HandoverOutcome outcome = watch_.hand_over(project_path_, *set_, model_, after_, wait_,
                                             kChangedAfterSubmissionText, true, view_.localize());
  problem_ = std::move(outcome.text);
  folder_ = std::move(outcome.folder);
  switch (outcome.end) {
    case HandoverOutcome::End::placed:
      return ended_as(StagingEnd::placed);
    case HandoverOutcome::End::kept:
      return ended_as(StagingEnd::kept);
    case HandoverOutcome::End::not_kept:
      // not_kept falls out of the switch to the same return as a failed close.
      break;
  }
  return ended_as(StagingEnd::not_kept);
}

}  // namespace qv::relayjob
