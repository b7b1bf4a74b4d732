// The folder of a kept set (kept_results.h) on the disk: its names, visible
// and hidden, the files a set puts into it, and the steps that give it a
// name, leave it to the user or remove it. Shared by the set's writer and
// the look that finds the sets of a project.
//
// A set is made under a hidden name, "." + its visible name + a mark + six
// letters or digits, the mark telling where its files come from; a set
// given up is hidden the same way before it is emptied:
//
//   ".qv~new-"   made of files taken from elsewhere, which stay there until
//                the set is made (a run's results in its work folder)
//   ".qv~recv-"  made of files received into it (a download): nothing else
//                holds their bytes
//   ".qv~gone-"  given up
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Where a hidden set folder's files come from, or that it is given up.
enum class HiddenSet { taken, received, given_up };

// Names a step tries for a set folder before it gives up.
inline constexpr int kSetNameAttempts = 100;

// The absolute path of the project's folder `folder` ("" the current one).
std::string absolute_folder(const std::string& folder);

// How the kept folders of the project `sys_name` begin: its name without
// leading dots, cut at a character boundary, then "_kept_"
// (stamped_names.h).
std::string kept_folder_prefix(const std::string& sys_name);

// A new hidden name of the set folder `name` of `kind`.
std::string hidden_set_name(const std::string& name, HiddenSet kind);

// What the hidden folder `name` is, when it is the hidden name of a set
// folder of the project whose kept folders begin with `prefix`; the
// visible name it stands for in `visible`.
std::optional<HiddenSet> hidden_set_kind(std::string_view name, const std::string& prefix, std::string& visible);

// True for a file a set of the project `sys_name` puts into its folder:
// the record, the note, one of the project's results (in any spelling), or
// a temporary file of one, which a copy or a write cut short leaves.
bool is_set_file_name(const std::string& name, const std::string& sys_name);

// Removes the files of a set of the project `sys_name` from `folder`, then
// the folder when nothing else is inside. The reason of an earlier failure
// stays.
void remove_set_folder(const std::string& folder, const std::string& sys_name);

// True when a result in the set folder `folder` of the project `sys_name`
// holds a byte, but for those named in `except`.
bool holds_result_bytes(const std::string& folder, const std::string& sys_name,
                        const std::vector<std::string>& except = {});

// Renames the folder `from` to the first free name of `name`, `name`_2,
// ... in `parent`. The new path; nullopt (a reason in last_error) when none
// could be taken.
std::optional<std::string> rename_to_visible_name(const std::string& from, const std::string& parent,
                                                  const std::string& name);

// Renames the folder `from` to a new hidden name of `name` of `kind` in
// `parent`. The new path; nullopt (a reason in last_error) when none could
// be taken.
std::optional<std::string> rename_to_hidden_name(const std::string& from, const std::string& parent,
                                                 const std::string& name, HiddenSet kind);

// Leaves what came of the set of received results in `folder` to the user,
// under the visible name `name` in `parent`: the files of the set that hold
// no received byte go first (the record, the note, a result that had not
// begun), and the folder with them when nothing else is left. The visible
// folder; nullopt when nothing was left, or (with a reason in last_error
// and `kept` true) when the folder could not be given its name and stays
// hidden. `kept` tells whether anything was left.
std::optional<std::string> leave_received_to_user(const std::string& folder, const std::string& parent,
                                                  const std::string& name, const std::string& sys_name, bool& kept);

}  // namespace qv
