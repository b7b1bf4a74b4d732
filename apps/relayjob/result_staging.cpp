#include "relayjob/result_staging.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include "common/component_names.h"
#include "common/files/project_settle.h"
#include "platform/files/files.h"
#include "platform/last_error.h"
#include "project/kept/kept_results_watch.h"
#include "project/results/bdsp_file.h"
#include "project/results/bstr_file.h"
#include "project/solver/solver_workfolder.h"
#include "relayjob/project_files.h"
#include "relayjob/wire_messages.h"

namespace qv::relayjob {
namespace {

// The result files in the order the server sends them; the ".log" always
// comes and may be empty. ".sol", ".shl" and ".log" have no mark.
constexpr ResultFile kResultFiles[] = {
    {kExtBdsp, 1, msg::kReceiveBdsp, probe_bdsp_version},
    {kExtBstr, 1, msg::kReceiveBstr, probe_bstr_version},
    {kExtRst, 2, msg::kReceiveRst, probe_restart_version},
    {kExtSol, 3, msg::kReceiveSol, nullptr},
    {kExtShl, 3, msg::kReceiveShl, nullptr},
    {kExtLog, INT32_MIN, msg::kReceiveLog, nullptr},
};

}  // namespace

ResultStaging::ResultStaging(const WireView& view, const std::string& project_path, int32_t kind,
                             const GroupWait& wait, const AfterPlacing& after)
    : view_(view), project_path_(project_path), after_(after) {
  // The fetch tries again by itself at the next poll.
  if (!settle_project_files(project_path, view.localize(), problem_, wait, kProjectWrittenNowText)) {
    problem_ += "\n" + view.translate(msg::kResultsStayOnServer);
    return;
  }
  held_ = held_results(project_path);
  std::vector<const ResultFile*> files;
  for (const ResultFile& file : kResultFiles)
    if (kind >= file.min_kind) files.push_back(&file);
  group_.emplace(project_path, wait);
  if (!group_->is_open()) {
    fail_to_prepare(files.front()->receive_failed, split_path(project_path).first);
    return;
  }
  for (const ResultFile* file : files) {
    std::optional<std::string> target = component_path(project_path, file->extension);
    if (!target) {
      set_last_error("the path is too long", ENAMETOOLONG);
      fail_to_prepare(file->receive_failed, project_path);
      return;
    }
    Staged& staged = staged_.emplace_back(Staged{file, *target, group_->stage(*target, file->extension)});
    staged.stream.reset(std::fopen(staged.path.c_str(), "wbxe"));
    if (!staged.stream) {
      set_last_error_from_errno("cannot create " + staged.path);
      fail_to_prepare(file->receive_failed, staged.target);
      return;
    }
  }
  // Staged after every result, so that a failed commit's index names one.
  for (const Staged& staged : staged_)
    for (const std::string& spelling : other_spellings(staged.target)) group_->stage_removal(spelling);
  ready_ = true;
}

void ResultStaging::fail_to_prepare(std::string_view key, const std::string& where) {
  problem_ = failure_text(view_, key, where) + "\n" + view_.translate(msg::kResultsStayOnServer);
}

bool ResultStaging::append(std::size_t index, const char* bytes, std::size_t size) {
  Staged& staged = staged_[index];
  if (std::fwrite(bytes, 1, size, staged.stream.get()) == size) return true;
  set_last_error_from_errno("cannot write " + staged.target);
  problem_ = failure_text(view_, staged.file->receive_failed, staged.target);
  return false;
}

StagingEnd ResultStaging::finish() {
  for (Staged& staged : staged_) {
    errno = 0;
    const bool written = !std::ferror(staged.stream.get()) && std::fflush(staged.stream.get()) == 0;
    if (!written || std::fclose(staged.stream.release()) != 0) {
      set_last_error_from_errno("cannot write " + staged.target);
      problem_ = failure_text(view_, staged.file->receive_failed, staged.target);
      return StagingEnd::not_written;
    }
  }
  for (const Staged& staged : staged_) {
    int32_t version = 0;
    if (staged.file->probe_mark && staged.file->probe_mark(staged.path, version) != 1) {
      problem_ = view_.translate(staged.file->receive_failed);
      return StagingEnd::unmarked;
    }
  }
  const int failed = group_->commit();
  return failed < 0 ? StagingEnd::placed : keep(failed);
}

StagingEnd ResultStaging::keep(int failed) {
  const Staged& at = staged_[std::min(static_cast<std::size_t>(failed), staged_.size() - 1)];
  const PlacingFailure why{group_->met_another_committer(), at.target, last_error_number()};
  // A failed commit hands every result back under its staged name.
  std::vector<ResultToKeep> results;
  for (const Staged& staged : staged_) results.push_back({staged.path, staged.file->extension, true});
  KeepOutcome outcome = keep_handed_over_results(project_path_, results, held_, after_, why, view_.localize());
  problem_ = std::move(outcome.text);
  if (!outcome.folder) return StagingEnd::not_written;
  kept_folder_ = std::move(*outcome.folder);
  return StagingEnd::kept;
}

}  // namespace qv::relayjob
