// How the client reaches a project's files: each component found by name
// without regard to case, and the project's file group settled before its
// files are read or written (a commit of them, a build or an earlier fetch,
// that a kill cut short is finished or undone first from the journal it
// left, file_group.h); and the texts that tell the user why a project's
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

// Settles the file group of the project `project_path` (its ".sys" path).
// True when settled, also when nothing was left over. Otherwise false with
// `problem` the text to show: another program is writing the project now
// (try again later), or an interrupted write left a journal that cannot be
// settled (the journal named, with what the user can do).
bool settle_project(const WireView& view, const std::string& project_path, std::string& problem);

// The text of `key`, then on a line of its own `where` (a file or folder)
// with the system's reason for the last failure, when it gave one.
std::string failure_text(const WireView& view, std::string_view key, const std::string& where);

}  // namespace qv::relayjob
