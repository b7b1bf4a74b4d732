/*
 * Finds a project's component files beside its path, and builds failure texts that add the
 * system's reason.
 */
#include "relayjob/project_files.h"

#include "common/files/paths.h"
#include "common/language/system_reasons.h"
#include "platform/files/files.h"
#include "platform/last_error.h"

namespace qv::relayjob {

std::optional<std::string> component_path(const std::string& project_path, std::string_view extension) {
  std::string path;
  // Any result of replace_extension other than 1 yields nullopt.
  if (replace_extension(project_path, extension, path) != 1) return std::nullopt;
  return resolve_path(path);
}

std::string failure_text(const WireView& view, std::string_view key, const std::string& where) {
  return view.translate(key) + "\n" + with_system_reason(where, last_error_number(), view.localize());
}

}  // namespace qv::relayjob
