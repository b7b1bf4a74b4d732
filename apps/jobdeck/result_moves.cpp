/*
 * Gathers a finished run's result files from the work folder and gets them into a kept set of the
 * project. finished_run_results lists which files exist and which of them are to move, and every
 * other function works from that list. kept_since_run_ended checks whether an existing set already
 * holds them. hand_over_run_results writes a new set and passes it to the project's watch.
 * leave_results_to_user writes a set without handing it over. Sources marked to move leave the
 * work folder only through let_go_of_kept_results.
 */
#include "jobdeck/result_moves.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>

#include "common/component_names.h"
#include "common/files/file_ops.h"
#include "common/language/system_reasons.h"
#include "platform/files/files.h"
#include "platform/files/group_names.h"
#include "platform/last_error.h"
#include "project/solver/solver_work_names.h"
#include "project/solver/solver_workfolder.h"

namespace jobdeck {
namespace {

// The first of `paths` that names a regular file, as spelled on the disk.
std::optional<std::string> first_there(std::initializer_list<std::string> paths) {
  for (const std::string& path : paths) {
    std::string found = qv::resolve_path(path);
    // The first path that exists wins, so the name under `result_..._path` beats the work-folder
    // name listed after it.
    if (qv::is_regular_file(found)) return found;
  }
  return std::nullopt;
}

// True when the set `kept` holds a file of `result`'s kind with its bytes.
bool set_holds(const qv::KeptResults& kept, const qv::ResultToKeep& result) {
  // Only the first record file of a matching extension is compared: its bytes decide the answer
  // even if a later file would match.
  for (const qv::KeptRecord::File& file : kept.record.files)
    if (qv::kResultExtensions[static_cast<std::size_t>(file.result)] == result.extension)
      return qv::same_bytes(result.source, qv::join_path(kept.folder, qv::kept_file_name(kept.record, file)));
  return false;
}

qv::HandoverOutcome not_kept(const std::string& sys_path, const qv::Localize& localize) {
  qv::HandoverOutcome outcome;
  outcome.end = qv::HandoverOutcome::End::not_kept;
  // The reason is reported against the project's folder, not the project file itself.
  outcome.text = localize.Translate(qv::kResultsNotKeptText) + "\n" +
                 qv::with_system_reason(qv::split_path(sys_path).first, qv::last_error_number(), localize);
  return outcome;
}

// leave_results_to_user in the folder of `anchor` (a project path, or
// one in the work folder).
std::optional<std::string> leave_beside(const std::string& anchor, const RunResults& results, const std::tm& time) {
  qv::KeptSetWriter set(anchor, time);
  if (!set.is_open()) return std::nullopt;
  // Holds the folder of the last file taken, so that folder is synced once after every file in it
  // has been synced.
  std::string hidden_folder;
  for (const qv::ResultToKeep& result : results.files) {
    // Any failing take or sync returns before reveal, so the set never gets its visible name and
    // no source is removed.
    if (!set.take(result)) return std::nullopt;
    const std::string taken = set.file_path(result.extension);
    if (!qv::sync_file_to_disk(taken)) return std::nullopt;
    hidden_folder = qv::split_path(taken).first;
  }
  if (!qv::sync_folder(hidden_folder)) return std::nullopt;
  std::optional<std::string> left = set.reveal();
  // Sources are removed only once the set has its visible name.
  if (left) let_go_of_kept_results(results);
  return left;
}

}  // namespace

RunResults finished_run_results(const RunnerState& s) {
  const std::string& work = s.work_folder;
  RunResults results;
  const auto take = [&](std::optional<std::string> source, std::string_view extension, bool move) {
    // A found file is listed even if another is missing: with no log, bdsp and bstr are still
    // listed but `whole` is false.
    if (source) results.files.push_back({std::move(*source), extension, move});
    return source.has_value();
  };
  const bool bdsp = take(first_there({s.result_bdsp_path, s.work_bdsp_path}), qv::kExtBdsp, true);
  const bool bstr = take(first_there({s.result_bstr_path, s.work_bstr_path}), qv::kExtBstr, true);
  const bool log =
      take(first_there({s.solver_log_path, work + std::string(qv::kSolverLogName)}), qv::kExtLog, false);
  // The restart file and its companions never affect `whole`.
  results.whole = bdsp && bstr && log;
  // The solver's companions share their names with the copies of a restart
  // the run started from: they are this run's only beside its own restart
  // file of the second version.
  const std::optional<std::string> restart =
      first_there({s.result_rst_path, work + std::string(qv::kSolverRestartOutName)});
  int32_t version = 0;
  // A restart file goes in only when the probe returns 1; a version 1 file adds only itself, and
  // version 2 also adds sol and shl.
  if (restart && qv::probe_restart_version(*restart, version) == 1) {
    take(restart, qv::kExtRst, true);
    if (version == 2) {
      take(first_there({s.result_sol_path, s.sol_copy_path}), qv::kExtSol, true);
      take(first_there({s.result_shl_path, s.shl_copy_path}), qv::kExtShl, true);
    }
  }
  return results;
}

bool kept_since_run_ended(const RunNote& note, const RunResults& results) {
  if (!holds_results(results)) return false;
  const qv::FolderNames listing(qv::split_path(note.project).first);
  for (const qv::KeptResults& kept : qv::find_kept_results(note.project, listing)) {
    const auto held = [&](const qv::ResultToKeep& result) { return set_holds(kept, result); };
    // A set counts only if it was made at or after the noted end and holds every listed file, the
    // log included.
    if (kept.record.kept_ns >= note.ended_ns && std::all_of(results.files.begin(), results.files.end(), held))
      return true;
  }
  return false;
}

void let_go_of_kept_results(const RunResults& results) {
  for (const qv::ResultToKeep& result : results.files)
    if (result.move && qv::remove_file(result.source) == 1) qv::sync_folder(qv::split_path(result.source).first);
}

bool holds_results(const RunResults& results) {
  return std::any_of(results.files.begin(), results.files.end(),
                     [](const qv::ResultToKeep& result) { return result.move; });
}

std::optional<std::string> leave_results_to_user(const RunnerState& s, const std::string& sys_path,
                                                 const RunResults& results, const std::tm& time) {
  // A set beside the project is tried first, and the work folder is used only when that fails.
  if (std::optional<std::string> left = leave_beside(sys_path, results, time)) return left;
  return leave_beside(s.work_folder + qv::split_path(sys_path).second, results, time);
}

qv::HandoverOutcome hand_over_run_results(RunnerState& s, const RunNote& note, const RunResults& results,
                                          const std::tm& time) {
  // The watch is registered before the set is written, so the project is already watched whether
  // or not the set gets written.
  s.kept_results.watch(note.project);
  qv::KeptSetWriter set(note.project, time);
  if (!set.is_open()) return not_kept(note.project, s.localize);
  for (const qv::ResultToKeep& result : results.files)
    if (!set.take(result)) return not_kept(note.project, s.localize);
  return s.kept_results.hand_over(note.project, set, note.model, note.after, s.project_wait,
                                  qv::kChangedAfterAnalysisText, false, s.localize);
}

}  // namespace jobdeck
