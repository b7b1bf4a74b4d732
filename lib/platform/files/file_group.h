// Files that belong together (a project's components, the results of one
// fetch) replaced, and some deleted, as one: the group is wholly old or
// wholly new, even after a failure or a kill half-way.
//
// The new files are staged under a name reserved beside the group's anchor
// (a held file, held_files.h). A commit first writes a journal beside the
// anchor, ".name.journal" (the anchor's name in lower case, so that every
// spelling of it that names the same files names one journal too), naming
// every file that moves; the journal is put in place only where none is, so
// one group has one committer at a time. Then each old file moves aside
// under the reserved name, each new file takes its place, and only once all
// are in place is the journal removed and are the old files deleted. A
// failure on the way puts every old file back; a commit that a kill or a
// crash interrupted is finished or undone by the next tidy_file_group of
// that anchor, from the journal it left.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files/held_files.h"

namespace qv {

struct FileGroupEntry;  // one file of a commit's journal

class FileGroup {
 public:
  // Reserves the staging name beside `anchor` (a path in the group's
  // folder); is_open() tells whether that worked.
  explicit FileGroup(const std::string& anchor);
  // Removes every staged file still there and the reserved name.
  ~FileGroup();
  FileGroup(const FileGroup&) = delete;
  FileGroup& operator=(const FileGroup&) = delete;

  bool is_open() const { return reserved_.is_open(); }

  // Adds the file `target` (a path in the anchor's folder) to the group and
  // returns where its new content is to be written: the reserved name
  // followed by `suffix`, a text that differs for each file of the group.
  std::string stage(const std::string& target, std::string_view suffix);

  // Adds the file `target` (a path in the anchor's folder) to the group as
  // one to delete: the commit moves it aside with the old files, and it is
  // gone once the new files are in place, or back with the old ones. One
  // that is not there, or cannot be moved aside, stays as it is without
  // failing the commit.
  void stage_removal(const std::string& target);

  // Syncs every staged file and moves it over its target, and deletes the
  // files to delete (each found without regard to case, as another program
  // may have spelled it), all or nothing. Before anything moves, a target
  // that exists but is not a regular file fails the commit. Result: -1
  // every new file is in place; otherwise the index (in the order of stage)
  // of the file that could not be put in place (the first file's when the
  // folder failed the group as a whole: the journal, a sync, another
  // process committing the group, EBUSY), with a reason in last_error;
  // every old file is then as it was (or, when even putting it back failed,
  // the journal stays for the next tidy_file_group).
  int commit();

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
// temporary files that no running process holds. Result: 1 done, also when
// nothing was left over; 0 another process is committing the group; -1 the
// journal cannot be acted on (a reason with the system's error in
// last_error) or read (a reason without one); everything is then left as
// it is, for a later attempt.
int tidy_file_group(const std::string& anchor);

}  // namespace qv
