#include "jobdeck/result_moves.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "common/component_names.h"
#include "common/files/file_ops.h"
#include "common/files/paths.h"
#include "platform/files/file_group.h"
#include "platform/files/files.h"
#include "platform/last_error.h"
#include "project/kept/kept_results_watch.h"

namespace jobdeck {
namespace {

struct Result {
  const std::string* source;
  std::string_view ext;
  bool moved;  // false: copied, the source stays
};

// The results of the run, in the order the project takes them.
std::vector<Result> results_of(const RunnerState& s) {
  std::vector<Result> results = {
      {&s.solver_log_path, qv::kExtLog, false},
      {&s.result_bdsp_path, qv::kExtBdsp, true},
      {&s.result_bstr_path, qv::kExtBstr, true},
  };
  if (qv::file_exists(s.result_rst_path) == 1) {
    results.push_back({&s.result_rst_path, qv::kExtRst, true});
    for (const auto& [source, ext] : {std::pair{&s.result_sol_path, qv::kExtSol}, {&s.result_shl_path, qv::kExtShl}})
      if (qv::file_exists(*source) == 1) results.push_back({source, ext, true});
  }
  return results;
}

// Puts the bytes of `result` under the staged name `staged`. A result to
// move gets the staged name as a second name where both lie on one file
// system, so that the move costs no copy and the work folder keeps it
// until the group is in place; anything else is copied.
bool stage(const Result& result, const std::string& staged) {
  const std::string source = qv::resolve_path(*result.source);
  return (result.moved ? qv::link_or_copy_file(source, staged) : qv::copy_file(source, staged)) == 1;
}

// Puts `results` into the project as one group, once an earlier write of
// it is settled; `held` gets the results the project holds by then.
// nullopt when they are in place, else why not.
std::optional<qv::PlacingFailure> place(const std::vector<Result>& results, const std::string& sys_path,
                                        const qv::GroupWait& wait, qv::HeldResults& held) {
  const int settled = qv::tidy_file_group(sys_path, wait);
  held = qv::held_results(sys_path);
  if (settled == 0) return qv::PlacingFailure{true, sys_path, 0};
  if (settled < 0) return qv::PlacingFailure{false, qv::file_group_journal(sys_path), qv::last_error_number()};
  qv::FileGroup group(sys_path, wait);
  if (!group.is_open()) return qv::PlacingFailure{false, qv::split_path(sys_path).first, qv::last_error_number()};
  std::vector<std::string> targets;
  for (const Result& result : results) {
    std::string& target = targets.emplace_back();
    if (qv::replace_extension(sys_path, result.ext, target) != 1 || !stage(result, group.stage(target, result.ext)))
      return qv::PlacingFailure{false, target.empty() ? sys_path : target, qv::last_error_number()};
  }
  const int failed = group.commit();
  if (failed < 0) return std::nullopt;
  return qv::PlacingFailure{group.met_another_committer(),
                            targets[std::min(static_cast<std::size_t>(failed), targets.size() - 1)],
                            qv::last_error_number()};
}

}  // namespace

ResultsMove collect_result_files(const RunnerState& s, const std::string& sys_path, const qv::AfterPlacing& after) {
  const std::vector<Result> results = results_of(s);
  // A run whose results are not all there has nothing whole to put in place.
  for (const Result& result : results)
    if (!qv::is_regular_file(qv::resolve_path(*result.source))) return {ResultsMove::End::failed, {}, {}};
  qv::HeldResults held;
  const std::optional<qv::PlacingFailure> failure = place(results, sys_path, s.project_wait, held);
  if (!failure) {
    for (const Result& result : results)
      if (result.moved) qv::delete_file(*result.source);
    return {ResultsMove::End::placed, {}, {}};
  }
  std::vector<qv::ResultToKeep> kept;
  for (const Result& result : results) kept.push_back({*result.source, result.ext, result.moved});
  qv::KeepOutcome outcome = qv::keep_handed_over_results(sys_path, kept, held, after, *failure, s.localize);
  if (!outcome.folder) return {ResultsMove::End::failed, "", std::move(outcome.text)};
  return {ResultsMove::End::kept, std::move(*outcome.folder), std::move(outcome.text)};
}

}  // namespace jobdeck
