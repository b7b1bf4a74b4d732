// How the client reaches a project's files: each component found by name
// without regard to case; and the texts that tell the user why a project's
// files could not be used.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "relayjob/wire_view.h"

namespace qv::relayjob {

// The project component `extension` beside `project_path`, as spelled on
// disk when another case of it exists; nullopt when the path is too long.
std::optional<std::string> component_path(const std::string& project_path, std::string_view extension);

// The text of `key`, then on a line of its own `where` (a file or folder)
// with the system's reason for the last failure, when it gave one.
std::string failure_text(const WireView& view, std::string_view key, const std::string& where);

}  // namespace qv::relayjob
