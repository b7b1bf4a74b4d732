// Results handed over to a program (downloaded by a fetch, computed by a
// run) are never thrown away because they cannot be put into their project
// now. They are kept in a visible folder inside the project's folder, named
// after the project and the time ("proj_kept_20240131_090500"), under the
// project's own names ("proj.Bdsp", "proj.log", ...), with a record of the
// set (kept_record.h). Once the project is free they are put in place as
// one file group (platform/files/file_group.h); the folder goes only after
// that commit, and then only the files the keep made.
//
// A set is put in place only while the project still holds the very
// results it held when the set was kept (each by its file identity), so
// newer results are never replaced by older ones.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/kept/kept_record.h"

namespace qv {

// The project's results now, each found without regard to case.
HeldResults held_results(const std::string& sys_path);

// One result to keep: the file that holds it, the extension of the
// project's result it is (one of kResultExtensions), and whether the file
// goes once the kept copy is durable (a move) or stays (a copy).
struct ResultToKeep {
  std::string source;
  std::string_view extension;
  bool move = false;
};

// Keeps `results` of the project `sys_path`, which held `held` when they
// were made: a new folder in the project's folder, named from the
// project's name and `time` (a further number when that name is taken;
// an existing folder is never used), takes each result under the project's
// name for it, as a second name of its file where the source lies on the
// project's file system, else as a copy; every file, the record and the
// folders are synced before any source to move goes. Result: the kept
// folder's absolute path; nullopt (a reason in last_error) when the set
// could not be kept: nothing of it is left then and every source is as it
// was.
std::optional<std::string> keep_results(const std::string& sys_path, const std::vector<ResultToKeep>& results,
                                        const HeldResults& held, const AfterPlacing& after, const std::tm& time);

// One kept set of a project.
struct KeptResults {
  std::string folder;  // absolute path of the kept folder
  KeptRecord record;
};

// The kept sets of the project `sys_path`, oldest first: the folders beside
// it (no links) named as keep_results names them, whose record reads and
// names the project (without regard to case). Found from the folder's
// listing alone, as another run of a program left them.
std::vector<KeptResults> find_kept_results(const std::string& sys_path);

enum class Placing {
  placed,            // the set is in the project and its folder gone
  busy,              // another program writes the project now: try later
  newer_in_project,  // the project's results changed since the set was kept
  failed,            // a reason in last_error
};

// Puts the kept set `kept` into the project `sys_path` as one group: the
// project settled first, its results compared with those the set recorded
// (again once the commit keeps other writers off, before anything moves),
// the kept files checked against their recorded sizes, and the commit made
// without waiting for another program's write. Only once it succeeded are
// the record and the kept files removed, and the folder with them when
// nothing else is inside; anything else leaves the set where it is.
Placing place_kept_results(const std::string& sys_path, const KeptResults& kept);

}  // namespace qv
