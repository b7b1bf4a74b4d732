#include "relayjob/project_files.h"

#include "common/files/paths.h"
#include "platform/files/file_group.h"
#include "platform/files/files.h"
#include "platform/last_error.h"
#include "relayjob/wire_messages.h"

namespace qv::relayjob {

std::optional<std::string> component_path(const std::string& project_path, std::string_view extension) {
  std::string path;
  if (replace_extension(project_path, extension, path) != 1) return std::nullopt;
  return resolve_path(path);
}

bool settle_project(const WireView& view, const std::string& project_path, std::string& problem) {
  switch (tidy_file_group(project_path)) {
    case 1:
      return true;
    case 0:
      problem = view.translate(msg::kProjectBeingWritten) + "\n" + project_path;
      return false;
    default:
      problem = failure_text(view, msg::kProjectWriteUnsettled, file_group_journal(project_path));
      return false;
  }
}

std::string failure_text(const WireView& view, std::string_view key, const std::string& where) {
  const std::string reason = view.system_reason(last_error_number());
  return view.translate(key) + "\n" + where + (reason.empty() ? "" : ": " + reason);
}

}  // namespace qv::relayjob
