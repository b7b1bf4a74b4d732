#include "jobdeck/result_moves.h"

#include <string_view>
#include <vector>

#include "common/component_names.h"
#include "common/files/file_ops.h"
#include "common/files/paths.h"
#include "platform/files/file_group.h"
#include "platform/files/files.h"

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
  return (result.moved && qv::link_file(source, staged)) || qv::copy_file(source, staged) == 1;
}

}  // namespace

ResultsMove collect_result_files(const RunnerState& s, const std::string& sys_path) {
  // An earlier write of the project that a kill cut short is settled first;
  // until it is, no commit of the group could begin.
  switch (qv::tidy_file_group(sys_path, s.project_wait)) {
    case 1: break;
    case 0: return ResultsMove::project_busy;
    default: return ResultsMove::failed;
  }
  const std::vector<Result> results = results_of(s);
  qv::FileGroup group(sys_path, s.project_wait);
  if (!group.is_open()) return ResultsMove::failed;
  for (const Result& result : results) {
    std::string target;
    if (qv::replace_extension(sys_path, result.ext, target) != 1 || !stage(result, group.stage(target, result.ext)))
      return ResultsMove::failed;
  }
  if (group.commit() >= 0) return group.met_another_committer() ? ResultsMove::project_busy : ResultsMove::failed;
  for (const Result& result : results)
    if (result.moved) qv::delete_file(*result.source);
  return ResultsMove::placed;
}

}  // namespace jobdeck
