#include "jobdeck/run_outputs.h"

#include <string_view>

#include "common/component_names.h"
#include "common/files/file_ops.h"
#include "common/files/paths.h"
#include "project/results/bdsp_file.h"
#include "project/results/bstr_file.h"
#include "project/solver/solver_work_names.h"

namespace jobdeck {
namespace {

// Outputs of the solver that the runner holds no path of its own for.
constexpr std::string_view kOtherSolverOutputs[] = {
    qv::kSolverRestartOutName, qv::kSolverLogName,  qv::kSolverListingName, qv::kSolverAdspName,
    qv::kSolverAstrName,       qv::kWorkAdspName,   qv::kWorkAstrName,      qv::kWorkLogName,
    qv::kSolverListingKeptName};

// The project's component of extension `ext`; empty when the path cannot be
// built (then every use of it fails).
std::string component(const std::string& sys_path, std::string_view ext) {
  std::string path;
  return qv::replace_extension(sys_path, ext, path) == 1 ? path : std::string();
}

}  // namespace

bool has_partial_results(const RunnerState& s) {
  int32_t bdsp_steps = 0;
  int32_t bstr_steps = 0;
  return qv::count_bdsp_steps(s.work_bdsp_path, bdsp_steps) == 1 && bdsp_steps >= 1 &&
         qv::count_bstr_steps(s.work_bstr_path, bstr_steps) == 1 && bstr_steps >= 1;
}

void remove_stale_solver_outputs(const RunnerState& s) {
  for (const std::string* path :
       {&s.converted_input_path, &s.restart_copy_path, &s.sol_copy_path, &s.shl_copy_path, &s.work_bdsp_path,
        &s.work_bstr_path, &s.result_bdsp_path, &s.result_bstr_path, &s.result_rst_path, &s.result_sol_path,
        &s.result_shl_path, &s.solver_log_path})
    qv::delete_file(*path);
  for (std::string_view name : kOtherSolverOutputs) qv::delete_file(s.work_folder + std::string(name));
}

bool copy_solver_log(const RunnerState& s, const std::string& sys_path) {
  return qv::copy_file(s.solver_log_path, component(sys_path, qv::kExtLog)) == 1;
}

}  // namespace jobdeck
