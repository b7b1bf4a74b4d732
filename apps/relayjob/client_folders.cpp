/*
 * Builds the remote client's folders from the program's own folder, resolving paths textually
 * without touching the disk. apply_preferences reads root_folder, so it runs after
 * make_client_folders. It moves the work folder and the solver input path together, so that the
 * input follows the folder. delete_solver_logs tries each fixed log name in the work folder,
 * whether or not the file exists.
 */
#include "relayjob/client_folders.h"

#include <cstdio>
#include <vector>

#include "common/files/file_ops.h"
#include "common/language/localize.h"
#include "common/pref_file.h"
#include "platform/files/files.h"
#include "relayjob/client_settings.h"

namespace qv::relayjob {
namespace {

// An absolute path with "." and ".." segments resolved by name, without a
// closing '/' (except for the root itself).
std::string expand_path(const std::string& whole) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  // Using "<=" also takes the segment after the last '/'. For example, "/a/b/../c/" gives the
  // parts a and b, then ".." pops b, then c is added, giving "/a/c".
  while (at <= whole.size()) {
    std::size_t next = whole.find('/', at);
    if (next == std::string::npos) next = whole.size();
    std::string part = whole.substr(at, next - at);
    // A ".." with nothing left to pop is dropped, so "/.." resolves to "/".
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = next + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  return result.empty() ? "/" : result;
}

std::string with_closing_slash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

ClientFolders make_client_folders(const std::string& program_folder) {
  ClientFolders folders;
  folders.program_folder = expand_path(program_folder);
  // program_folder has no closing '/', so "/../.." brings its own separator. For example,
  // "/opt/qv/bin/x86" gives "/opt/qv".
  folders.root_folder = expand_path(folders.program_folder + "/../..");
  folders.work_folder = with_closing_slash(join_path(folders.root_folder, kDefaultWorkFolder));
  folders.solver_input_path = folders.work_folder + kClientSolverInputName;
  folders.settings_file_path = join_path(join_path(folders.root_folder, kSettingsFolder), kSettingsFileName);
  folders.language_file_path = join_path(folders.root_folder, kLanguageFileName);
  return folders;
}

void apply_preferences(ClientFolders& folders) {
  const std::string pref_path = join_path(join_path(folders.root_folder, kPrefFileFolder), kPrefFileName);
  PrefData pref;
  // When the file is missing or does not read, the default work folder and input path from
  // make_client_folders stay.
  if (!is_regular_file(resolve_path(pref_path)) || read_pref_file(resolve_path(pref_path), pref) != 1) return;
  folders.work_folder = with_closing_slash(pref.batchtemp_dir);
  folders.solver_input_path = folders.work_folder + kClientSolverInputName;
}

void delete_solver_logs(const std::string& work_folder) {
  // All 1000 names are tried. "%03d" pads to three digits, so 7 gives "solv_log.007", and 16 bytes
  // hold the 12 characters and the null.
  for (int i = 0; i <= 999; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "solv_log.%03d", i);
    delete_file(join_path(work_folder, name));
  }
}

}  // namespace qv::relayjob
