// Where the remote client finds and keeps its files: the folders derived from
// the program's own folder, the work folder (default or from the
// preferences), and the clean-up of old solver logs there.
#pragma once

#include <string>

namespace qv::relayjob {

// Name of the solver input the client writes and uploads. It differs from
// the batch runner's "EXEC.BINP", which shares the work folder, so neither
// program can send or delete the other's file; only the file's bytes go on
// the wire.
inline constexpr char kClientSolverInputName[] = "relayjob_EXEC.BINP";

// Default work folder below the installation root.
inline constexpr char kDefaultWorkFolder[] = "temp_batch";

struct ClientFolders {
  std::string program_folder;      // the program's folder
  std::string root_folder;         // two folders above it
  std::string work_folder;         // with a closing '/'
  std::string solver_input_path;   // work_folder + kClientSolverInputName
  std::string settings_file_path;  // root + "temp/relayjob.ini"
  std::string language_file_path;  // root + "avsenv"
};

// The folders of a program in the absolute folder `program_folder` ("." and
// ".." segments resolved by name), with the default work folder.
ClientFolders make_client_folders(const std::string& program_folder);

// Moves the work folder to the preferences' BATCHTEMP_DIR when the root's
// "temp/pref.ini" exists and reads; the folder keeps one closing '/'.
void apply_preferences(ClientFolders& folders);

// Deletes "solv_log.000" to "solv_log.999" from `work_folder` (found
// without regard to case).
void delete_solver_logs(const std::string& work_folder);

}  // namespace qv::relayjob
