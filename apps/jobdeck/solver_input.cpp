/*
 * Prepares the work folder for the solver in two steps run in order. write_solver_binary_input
 * writes the binary input from the head entry's records, retrying on failure. convert_solver_input
 * then needs that file: it runs the converter, removes the binary input, picks the solver from the
 * converted input's version, and copies the restart files when the set file asks for a restart.
 * Both take the pause as a callback, so the caller decides how waiting is done.
 */
#include "jobdeck/solver_input.h"

#include "common/component_names.h"
#include "common/files/file_ops.h"
#include "common/files/paths.h"
#include "jobdeck/child_starts.h"
#include "project/set_file.h"
#include "project/solver/solver_workfolder.h"

namespace jobdeck {

bool retry_with_pause(int attempts, int pause_ms, const std::function<bool()>& attempt,
                      const std::function<void(int)>& pause) {
  // With 3 attempts, pauses come only after attempts 1 and 2. An attempts value of 0 or less calls
  // nothing and returns false.
  for (int i = 1; i <= attempts; ++i) {
    if (attempt()) return true;
    if (i < attempts) pause(pause_ms);
  }
  return false;
}

bool write_solver_binary_input(RunnerState& s, int32_t rerun_override, const std::function<void(int)>& pause) {
  if (s.queue_count < 1) return false;
  // The head entry is index 0 of each queue list; the queue_count check above is what allows
  // indexing here.
  qv::CQvfilesData& records = *s.queue_entries[0];
  const std::string& project = s.queue_paths[0];
  if (!records.IsLoaded() && records.Load(project) != 1) return false;
  return retry_with_pause(
      kWriteAttempts, kWriteRetryPauseMs,
      [&] { return records.WriteSolverInput(s.solver_input_path, project, rerun_override) == 1; }, pause);
}

bool convert_solver_input(RunnerState& s, const Notifier& notifier, int poll_ms,
                          const std::function<void(int)>& pause) {
  if (s.queue_count < 1 || qv::file_exists(s.solver_input_path) != 1) return false;
  auto converter = start_child(converter_launch(s), notifier, qv::ChildProcess::Output::Discard);
  if (!converter) return false;
  while (converter->running()) pause(poll_ms);
  converter.reset();

  qv::delete_file(s.solver_input_path);
  // "EXEC.BINP" still existing after the delete means the delete failed, and the step fails rather
  // than leave that input behind.
  if (qv::file_exists(s.converted_input_path) != 1 || qv::file_exists(s.solver_input_path) == 1) return false;
  int32_t version = 0;
  // A probe result of 0 fails the step. A version other than 1 or 2 leaves solver_path as the
  // previous run set it.
  if (qv::probe_title_version(s.converted_input_path, version) == 0) return false;
  if (version == 1) s.solver_path = s.solver1_path;
  if (version == 2) s.solver_path = s.solver2_path;

  const std::string& project = s.queue_paths[0];
  std::string rst, sol, shl, set_path;
  if (qv::replace_extension(project, qv::kExtRst, rst) != 1 || qv::replace_extension(project, qv::kExtSol, sol) != 1 ||
      qv::replace_extension(project, qv::kExtShl, shl) != 1 || qv::replace_extension(project, qv::kExtSet, set_path) != 1)
    return false;
  const bool has_restart = qv::file_exists(rst) == 1;
  qv::SetData set{};
  if (qv::read_set_file(set_path, set) != 1) return false;
  // With no restart requested, the step succeeds without needing a ".rst".
  if (set.restart_input == 0) return true;
  if (!has_restart || qv::copy_file(rst, s.restart_copy_path) != 1) return false;
  int32_t restart_version = 0;
  if (qv::probe_restart_version(rst, restart_version) != 1) return false;
  // For restart version 2 the ".sol" and ".shl" copies are attempted, but their results do not
  // affect the return value.
  if (restart_version == 2) {
    qv::copy_file(sol, s.sol_copy_path);
    qv::copy_file(shl, s.shl_copy_path);
  }
  return true;
}

}  // namespace jobdeck
