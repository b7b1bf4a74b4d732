// Results handed over to a program (downloaded by a fetch, computed by a
// run) are in its custody from the moment they are whole, before it waits
// for anything or takes a step that can fail for another reason: they are
// made into a set in a visible folder inside the project's folder, named
// after the project and the time ("proj_kept_20240131_090500"), under the
// project's own names ("proj.Bdsp", "proj.log", ...), with a record of the
// set (kept_record.h). From there they are put into the project
// (kept_placing.h), at once or, when the project is not free, later.
//
// A set is made in a hidden folder that its maker holds (held_files.h) and
// takes its visible name only once its files, its record and the folder
// are durable, so a set is whole or not there. A set is given up the same
// way round: hidden first, then emptied. What a maker that died left of
// either is removed by the next look for the project's sets, but for a set
// whose record was written: that one was whole, and the look gives it its
// visible name.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/held_files.h"
#include "project/kept/kept_record.h"

namespace qv {

class FolderNames;

// The project's results now, each found without regard to case: in
// `listing` when given (a step that lists the folder once), else by
// resolve_path.
HeldResults held_results(const std::string& sys_path, const FolderNames* listing = nullptr);

// One result to take into a set: the file that holds it, the extension of
// the project's result it is (one of kResultExtensions), and whether the
// file goes once the set is made (a move) or stays (a copy).
struct ResultToKeep {
  std::string source;
  std::string_view extension;
  bool move = false;
};

class KeptSetWriter {
 public:
  // Makes the hidden folder of a new set of the project `sys_path` in the
  // project's folder, named after the project and `time`, and holds it;
  // is_open() tells whether that worked (a reason in last_error).
  KeptSetWriter(const std::string& sys_path, const std::tm& time);
  // Removes the hidden folder with what was put into it, unless the set was
  // made or the folder revealed.
  ~KeptSetWriter();
  KeptSetWriter(const KeptSetWriter&) = delete;
  KeptSetWriter& operator=(const KeptSetWriter&) = delete;

  bool is_open() const { return folder_.is_open(); }

  // Where the result of `extension` (one of kResultExtensions) is to be
  // written: the project's name for it in the hidden folder. The set holds
  // the file from then on.
  std::string file_path(std::string_view extension);

  // Puts `result` into the set: a second name of its file where it lies on
  // the project's file system, else a copy. False (a reason in last_error)
  // when that failed; the source is as it was.
  bool take(const ResultToKeep& result);

  // Makes the set of the files written or taken: syncs each, writes the
  // record (`model` the results were computed from, when known, `after` the
  // status they give the project, and the results the project holds now), syncs it and
  // the folder, gives the folder its visible name (never over anything)
  // and syncs the project's folder. From then on the set is kept; only then
  // do the sources taken as moves go. The visible folder's absolute path;
  // nullopt (a reason in last_error) when a step failed: the files are then
  // still in the hidden folder, for reveal() or to go with the writer.
  std::optional<std::string> commit(const std::optional<ModelStamp>& model, const AfterPlacing& after);

  // The record of the set, once made.
  const KeptRecord& record() const { return record_; }

  // After a failed commit: the name in the set's folder of the file it
  // failed on; empty when it failed on the folder itself.
  const std::string& failed_name() const { return failed_name_; }

  // After a failed commit: gives the hidden folder a visible name as it is,
  // without a record, so that bytes that came whole are never removed; the
  // folder is the user's then. Its absolute path; nullopt (a reason in
  // last_error) when even that failed.
  std::optional<std::string> reveal();

 private:
  // Gives the hidden folder the first visible name that is free.
  std::optional<std::string> make_visible();

  std::string sys_path_;
  std::string project_folder_;  // absolute
  std::string visible_name_;    // the name the folder takes, before a further number
  std::string path_;            // the hidden folder
  HeldFolder folder_;
  KeptRecord record_;
  std::vector<std::string> moved_sources_;
  std::string failed_name_;
  bool done_ = false;
};

// Takes `results` of the project `sys_path` into a new set (KeptSetWriter),
// `model` and `after` in its record. The kept folder's absolute path;
// nullopt (a reason in last_error) when the set could not be made: nothing
// of it is left then and every source is as it was.
std::optional<std::string> keep_results(const std::string& sys_path, const std::vector<ResultToKeep>& results,
                                        const std::optional<ModelStamp>& model, const AfterPlacing& after, const std::tm& time);

// One kept set of a project.
struct KeptResults {
  std::string folder;  // absolute path of the kept folder
  KeptRecord record;
};

// The kept sets of the project `sys_path` in the folder `listing` lists,
// oldest first: the folders beside it (no links) named as a set is named,
// whose record reads and names the project (without regard to case).
// Hidden folders of the project's sets that no running program holds (a
// set made or given up by a program that died) are removed on the way,
// with the files of a set in them; anything else in them stays. A set
// being made whose record (in place, or whole under its temporary name)
// and every file it names are there is given its visible name instead, and
// found.
std::vector<KeptResults> find_kept_results(const std::string& sys_path, const FolderNames& listing);

// Gives up the set `kept`: its folder is hidden at once, then the record
// and the files the set holds go, and the folder when nothing else is
// inside. False (a reason in last_error) when it could not be hidden: the
// set is then as it was.
bool discard_kept_results(const KeptResults& kept);

}  // namespace qv
