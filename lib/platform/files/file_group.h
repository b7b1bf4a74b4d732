// Files that belong together (a project's components, the results of one
// fetch) replaced, and some deleted, as one: the group is wholly old or
// wholly new, even after a failure or a kill half-way.
//
// The new files are staged under a name reserved beside the group's anchor
// (a held file, held_files.h). A commit first writes a journal beside the
// anchor, ".name.qv~journal" (the anchor's name in lower case, so that every
// spelling of it that names the same files names one journal too), naming
// every file that moves; the journal is put in place only where none is, so
// one group has one committer at a time. Then each old file moves aside
// under the reserved name, each new file takes its place, and only once all
// are in place is the journal removed and are the old files deleted. A
// failure on the way puts every old file back and every new one under its
// staged name; a commit that a kill or a crash interrupted is finished or
// undone by the next tidy_file_group of that anchor, from the journal it
// left.
//
// A step that meets another process's live commit of the group (its
// journal held) waits for it to end, then goes on; a journal that nobody
// holds is settled at once. A wait looks at the journal alone: the folder
// is listed once a step, to settle the group.
//
// A group touches only its own files: its targets, the anchor's own files
// (the anchor's stem, "." and an extension), and the hidden files named
// after its reserved names that no other group in the folder may own
// (group_names.h), such as those of a project named after one of them
// ("p.sys.qv~backup.sys" beside "p.sys"). Every hidden name a group gives
// carries the suite's mark: a hidden file without it, however its name
// looks, is never touched, read as a journal or waited for.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/group_names.h"
#include "platform/files/held_files.h"
#include "platform/system.h"

namespace qv {

// A commit holds its journal only while it renames a handful of files and
// syncs the folder: milliseconds, a second at worst on a busy disk. A
// journal still held after this long belongs to a committer that is stuck
// (stopped, or on a file system that no longer answers): a step waiting for
// it then gives up and says so rather than leave its program hanging.
inline constexpr int kGroupWaitMs = 10000;

// How a step waits for another process's commit of the same group.
struct GroupWait {
  int limit_ms = kGroupWaitMs;
  // Passes the time between two looks at the journal; on a window's thread,
  // one that keeps the window painting.
  std::function<void(int milliseconds)> pause = sleep_ms;
};

struct FileGroupEntry;  // one file of a commit's journal

class FileGroup {
 public:
  // Reserves the staging name beside `anchor` (a path in the group's
  // folder); is_open() tells whether that worked. A commit that meets
  // another process's commit waits for it as `wait` says.
  explicit FileGroup(const std::string& anchor, GroupWait wait = {});
  // Removes every staged file still there and the reserved name.
  ~FileGroup();
  FileGroup(const FileGroup&) = delete;
  FileGroup& operator=(const FileGroup&) = delete;

  bool is_open() const { return reserved_.is_open(); }

  // Adds the file `target` (a path in the anchor's folder, one of the
  // anchor's own files) to the group and returns where its new content is
  // to be written: the reserved name followed by `suffix`, "." and a text
  // that differs for each file of the group (its extension, say).
  std::string stage(const std::string& target, std::string_view suffix);

  // Adds the file `target` (a path in the anchor's folder, one of the
  // anchor's own files) to the group as one to delete: the commit moves it aside with the old files, and it is
  // gone once the new files are in place, or back with the old ones. One
  // that is not there, or cannot be moved aside, stays as it is without
  // failing the commit.
  void stage_removal(const std::string& target);

  // Syncs every staged file and moves it over its target, and deletes the
  // files to delete (each found without regard to case, as another program
  // may have spelled it), all or nothing. Before anything moves, a target
  // that exists but is not a regular file fails the commit, and so does one
  // that is not the anchor's own file or is staged under a suffix that does
  // not begin with "." (EINVAL), and one whose exact name is not there in a
  // folder that cannot be listed, which leaves its spelling on disk unknown
  // (the system's reason). `precondition`, when given, runs once the
  // journal keeps other committers off and the plan holds, before anything
  // moves; when it answers false the commit removes its journal and
  // returns 0 with precondition_failed() (last_error as `precondition` left
  // it). Result: -1 every new file is in place; otherwise the index (in the
  // order of stage) of the file that could not be put in place (the first
  // file's when the folder failed the group as a whole: the journal, a
  // sync, another process committing the group past the wait, EBUSY), with
  // a reason in last_error and what the commit failed on in failed_on(). After any failure every old file is as it was
  // and every staged file holds its bytes under its staged name, until the
  // group is destroyed (or, when even putting them back failed, the journal
  // stays for the next tidy_file_group). A journal of another commit found
  // in place is waited for while its committer runs, settled as
  // tidy_file_group does when nobody holds it, and the commit then plans
  // anew. Memory running out before every new file is in place throws
  // std::bad_alloc with the files as on any failure; once they are all in
  // place nothing fails the commit.
  int commit(const std::function<bool()>& precondition = nullptr);

  // The last commit failed because another process was committing the
  // group all the time it waited.
  bool met_another_committer() const { return met_another_committer_; }
  // The last commit failed because its precondition answered false.
  bool precondition_failed() const { return precondition_failed_; }
  // What the last failed commit failed on: the target of a file that could
  // not be put in place or whose new content the disk did not take; the
  // journal, or the temporary file it is written to, when that could not be
  // made, written or put in place, or when another process's commit holds
  // it; the group's folder when no file could be made in it or a sync of
  // its entries failed.
  const std::string& failed_on() const { return failed_on_; }

 private:
  struct Move {
    std::string target;
    std::string staged;  // "" for a file to delete
  };

  // The journal's entries for the files as the folder holds them now; -1,
  // or the index of a file whose target is there but no regular file.
  int plan(std::vector<FileGroupEntry>& entries) const;

  std::string anchor_;
  std::string folder_;
  HeldFile reserved_;
  std::vector<Move> moves_;
  GroupWait wait_;
  bool met_another_committer_ = false;
  bool precondition_failed_ = false;
  std::string failed_on_;
  // A commit whose undo failed leaves its journal and staged files to the
  // next tidy_file_group.
  bool left_to_tidy_ = false;
};

// The journal of the group beside `anchor`, as spelled on disk when one is
// there.
std::string file_group_journal(const std::string& anchor);

// Finishes a commit of the group beside `anchor` that ended before its
// journal was removed (when every new file is shown in place: its staged
// name gone, its target there and the old file it replaced still kept
// aside) or undoes it (every old file back), then removes the group's
// temporary files that no running process holds. A commit another process
// is running is waited for as `wait` says. Result: 1 done, also when
// nothing was left over; 0 another process was committing the group all
// the time it waited; -1 the journal cannot be acted on (a reason with the
// system's error in last_error) or read (a reason without one: also a
// journal naming a target that is not one of the anchor's own files, or as
// staged or kept aside a file that is not one of the group's hidden files);
// everything is then left as it is, for a later attempt. The folder is
// listed once, however long the wait.
int tidy_file_group(const std::string& anchor, const GroupWait& wait = {});
// The same with the folder as `listing` lists it, for a step that lists the
// group's folder once; the new files an undo hands back join it.
int tidy_file_group(const std::string& anchor, const GroupWait& wait, FolderNames& listing);

}  // namespace qv
