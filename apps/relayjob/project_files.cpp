#include "relayjob/project_files.h"

#include "common/files/paths.h"
#include "platform/files/files.h"
#include "platform/last_error.h"

namespace qv::relayjob {

std::optional<std::string> component_path(const std::string& project_path, std::string_view extension) {
  std::string path;
  if (replace_extension(project_path, extension, path) != 1) return std::nullopt;
  return resolve_path(path);
}

std::string failure_text(const WireView& view, std::string_view key, const std::string& where) {
  const std::string reason = view.system_reason(last_error_number());
  return view.translate(key) + "\n" + where + (reason.empty() ? "" : ": " + reason);
}

}  // namespace qv::relayjob
