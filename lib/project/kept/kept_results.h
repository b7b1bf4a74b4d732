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
// way round: hidden first, then emptied. The hidden name tells where the
// set's files come from (kept_set_folder.h): taken from files that stay
// where they are until the set is made, or received into it, which nothing
// else holds.
//
// What a maker that died left hidden is seen to by the next look for the
// project's sets. A set whose record was written was whole: it takes its
// visible name. A set of received results whose note (kept_note.h) shows
// every file whole is made as its maker would have made it. Any other set
// of received results is left to the user under a visible name, with only
// the files that hold no received byte removed, and the look says so; the
// rest (a set of taken files, one given up) is removed.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/held_files.h"
#include "project/kept/kept_note.h"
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

// A set of results received into it (a download): the results to come,
// each one of kResultExtensions, and what its record will say, known
// before the first byte comes.
struct ReceivedResults {
  std::vector<std::string_view> extensions;
  std::optional<ModelStamp> model;
  AfterPlacing after;
};

class KeptSetWriter {
 public:
  // Makes the hidden folder of a new set of the project `sys_path` in the
  // project's folder, named after the project and `time`, and holds it,
  // for files taken from elsewhere (take()); is_open() tells whether that
  // worked (a reason in last_error).
  KeptSetWriter(const std::string& sys_path, const std::tm& time);
  // The same for the results `received` lists, to be written into the set
  // as they come (file_path()): the set's note says what they are before
  // any of them is there; is_open() is false when it could not be written.
  KeptSetWriter(const std::string& sys_path, const std::tm& time, const ReceivedResults& received);
  // Unless the set was made, revealed, left or dropped: a set of taken
  // files goes with what was put into it; a set of received results goes
  // only while none of its results holds a byte, and otherwise stays hidden
  // as it is, for the next look.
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

  // A set of received results: notes that the result of `extension` holds
  // `size` bytes once whole, before its first byte is written, so that a
  // set whose every byte reached the disk is known to be whole. False (a
  // reason in last_error) when the note could not be rewritten: should the
  // maker die, what came is then left to the user rather than made a set.
  bool note_size(std::string_view extension, int64_t size);

  // Makes the set of the files written or taken: syncs each, writes the
  // record (`model` the results were computed from, when known, `after` the
  // status they give the project, and the results the project holds now),
  // syncs it and the folder, gives the folder its visible name (never over
  // anything) and syncs the project's folder. From then on the set is kept;
  // only then do the sources taken as moves go. The visible folder's
  // absolute path; nullopt (a reason in last_error) when a step failed:
  // the files are then still in the hidden folder (the visible name it
  // took given back when the project's folder could not be synced), for
  // reveal() or to go with the writer.
  std::optional<std::string> commit(const std::optional<ModelStamp>& model, const AfterPlacing& after);

  // The record of the set, once made.
  const KeptRecord& record() const { return record_; }

  // After a failed commit: the file or folder it failed on, where it lies
  // now (revealed or not): a file of the set, the set's folder, or the
  // project's folder.
  std::string failed_path() const;

  // After a failed commit: gives the hidden folder a visible name as it is,
  // so that bytes that came whole are never removed: a set when its record
  // was written, else the user's folder. Its absolute path; nullopt (a
  // reason in last_error) when even that failed.
  std::optional<std::string> reveal();

  // A set of received results that cannot come whole (the download broke
  // off, the disk refused a byte): leaves what came to the user, the files
  // that hold no received byte removed. The visible folder; nullopt when
  // nothing came (the set is gone), or when the folder could not be given
  // its name (it stays hidden, for the next look to leave to the user).
  std::optional<std::string> leave_received();

  // Gives the set up with everything in it: what was written is no results
  // after all.
  void drop();

 private:
  // Makes and holds the hidden folder of a new set.
  void open(const std::tm& time);

  // Gives the hidden folder the first visible name that is free and syncs
  // the project's folder; with `durable`, a failed sync takes the name back
  // and fails.
  std::optional<std::string> make_visible(bool durable);
  // Lets go of the folder: made, revealed, left or dropped.
  void finish();

  std::string sys_path_;
  std::string project_folder_;  // absolute
  std::string visible_name_;    // the name the folder takes, before a further number
  std::string path_;            // the hidden folder
  std::string revealed_;        // the visible folder, once revealed
  HeldFolder folder_;
  KeptRecord record_;
  std::vector<std::string> moved_sources_;
  // What a failed commit failed on: a name in the set's folder (the folder
  // itself when empty), or the project's folder.
  std::string failed_name_;
  bool failed_on_project_folder_ = false;
  bool received_ = false;
  KeptNote note_;  // a set of received results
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

// What a look did with the sets of received results that makers which
// died left hidden, and were not whole.
struct UnmadeSets {
  // Folders of results whose download was cut short, left to the user
  // under a visible name.
  std::vector<std::string> cut_short;
  // Sets left hidden, as a step failed: a whole set that could not be made
  // durable, or one cut short that could not be given its name. The next
  // look tries again.
  struct Unfinished {
    std::string folder;  // the hidden folder
    std::string where;   // the file or folder that failed
    int error_number = 0;
  };
  std::vector<Unfinished> unfinished;
};

// The kept sets of the project `sys_path` in the folder `listing` lists,
// oldest first: the folders beside it (no links) named as a set is named,
// whose record reads and names the project (without regard to case).
// Hidden folders of the project's sets that no running program holds are
// seen to on the way. One whose record (in place, or whole under its
// temporary name) and every file it names are there takes its visible
// name, and is found. One of received results whose note names the
// project and shows every file whole, each carrying its kind's mark, is
// made as its maker would have made it (its files synced, the record
// written, the folder synced, then the visible name), and found; one whose
// files lack a mark is removed. Any other one of received results is left
// to the user when `unmade` is given (leave_received_to_user, noted there)
// and stays as it is otherwise, for a look that can tell the user. The
// rest (sets of taken files, sets given up) are removed with the files of
// a set in them; anything else in them stays.
std::vector<KeptResults> find_kept_results(const std::string& sys_path, const FolderNames& listing,
                                           UnmadeSets* unmade = nullptr);

// Gives up the set `kept`: its folder is hidden at once, then the record
// and the files the set holds go, and the folder when nothing else is
// inside. False (a reason in last_error) when it could not be hidden: the
// set is then as it was.
bool discard_kept_results(const KeptResults& kept);

}  // namespace qv
