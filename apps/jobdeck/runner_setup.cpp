/*
 * Sets up the batch runner's paths and clears old child logs. set_up_runner_paths works from the
 * program folder: the root is two folders above it, and the work folder comes from the preferences
 * or the default. Every program and sound path is then built on program_folder, and every work
 * file and the kept-results watch on work_folder. The work folder must therefore be final before
 * those lines run. delete_old_child_logs lists the work folder and removes each non-folder entry
 * whose name matches_log_name accepts, counting only the removals that succeed.
 */
#include "jobdeck/runner_setup.h"

#include <cctype>
#include <filesystem>

#include "common/pref_file.h"
#include "common/programs/outside_programs.h"
#include "platform/files/files.h"
#include "project/solver/solver_work_names.h"

namespace jobdeck {
namespace {

// A folder path made absolute and lexically clean, ending in one '/'.
std::string folder_path(const std::string& path) {
  // absolute() resolves a relative path against the current folder, and lexically_normal resolves
  // "." and ".." by name only. For example, "bin/" run from "/opt/qv" gives "/opt/qv/bin/".
  std::string folder = std::filesystem::absolute(path).lexically_normal().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder == "/" ? folder : folder + "/";
}

bool matches_log_name(const std::string& name) {
  // A name must be exactly 12 characters: an 8-character head, a '.', and 3 digits. "SOLV_LOG.007"
  // passes; "solv_log.1000" has 13 characters and is refused.
  if (name.size() != 12 || name[8] != '.') return false;
  std::string head = name.substr(0, 8);
  // The head is lowered on a copy so the compare ignores case while the real name stays unchanged
  // for the delete.
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (head != "solv_log" && head != "mesh_log") return false;
  for (std::size_t i = 9; i < 12; ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

}  // namespace

std::string pref_file_path(const std::string& root_folder) {
  return root_folder + qv::kPrefFileFolder + "/" + qv::kPrefFileName;
}

void set_up_runner_paths(RunnerState& s, const std::string& program_folder) {
  s.program_folder = folder_path(program_folder);
  // program_folder already ends in '/', so "/opt/qv/bin/x86/" + "../.." normalizes to "/opt/qv/".
  s.root_folder = folder_path(s.program_folder + "../..");
  s.installation_info_path = s.root_folder;
  s.language_file_path = s.root_folder + qv::kLanguageFileName;

  s.work_folder = s.root_folder + "temp_batch";
  qv::PrefData pref;
  const std::string pref_path = pref_file_path(s.root_folder);
  // The default stays unless the preferences file is a regular file and read_pref_file returns 1.
  if (qv::is_regular_file(pref_path) && qv::read_pref_file(pref_path, pref) == 1) s.work_folder = pref.batchtemp_dir;
  // Every work path below is formed by plain concatenation, so the folder must end in '/'. This
  // adds one only when it is missing.
  if (s.work_folder.empty() || s.work_folder.back() != '/') s.work_folder += '/';

  const std::string& p = s.program_folder;
  const std::string& w = s.work_folder;
  s.mesher_path = p + std::string(qv::kMesherProgram);
  s.work_base_name = std::string(qv::kWorkBaseName);
  s.replay_script_path = w + "replay.med";
  s.fidap_file_path = w + s.work_base_name + ".FDNEUT";
  s.solver1_path = p + std::string(qv::kSolver1Program);
  s.solver2_path = p + std::string(qv::kSolver2Program);
  // This is only the starting choice; convert_solver_input may switch solver_path to solver1_path
  // or solver2_path by the converted input's title version.
  s.solver_path = s.solver2_path;
  s.converter_path = p + std::string(qv::kConverterProgram);
  s.solver_input_path = w + std::string(kSolverInputName);
  s.converted_input_path = w + std::string(qv::kConvertedInputName);
  s.restart_copy_path = w + std::string(kRestartCopyName);
  s.sol_copy_path = w + std::string(qv::kSolverSolName);
  s.shl_copy_path = w + std::string(qv::kSolverShlName);
  s.work_bdsp_path = w + std::string(qv::kSolverBdspName);
  s.work_bstr_path = w + std::string(qv::kSolverBstrName);
  s.result_bdsp_path = w + std::string(qv::kWorkBdspName);
  s.result_bstr_path = w + std::string(qv::kWorkBstrName);
  s.result_rst_path = w + s.work_base_name + ".RST";
  s.result_sol_path = w + s.work_base_name + ".SOL";
  s.result_shl_path = w + s.work_base_name + ".SHL";
  s.solver_log_path = w + std::string(qv::kSolverLogKeptName);
  s.run_note_path = w + std::string(kRunNoteName);
  // The watch list lives in the work folder, so it follows the preferences' folder when one was
  // read.
  s.kept_results = qv::KeptResultsWatch(w + std::string(kKeptWatchListName));
  s.complete_sound_path = p + "wavcomplet.w";
  s.fail_sound_path = p + "wavfail.w";
}

int delete_old_child_logs(const std::string& work_folder) {
  auto entries = qv::list_folder(work_folder);
  if (!entries) return 0;
  int deleted = 0;
  for (const qv::FolderEntry& entry : *entries)
    if (!entry.is_folder && matches_log_name(entry.name) && qv::remove_file(qv::join_path(work_folder, entry.name)) == 1)
      ++deleted;
  return deleted;
}

}  // namespace jobdeck
