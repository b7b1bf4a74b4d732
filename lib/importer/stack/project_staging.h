// The four files of a new project (".ctm", ".sys", ".set", ".pai") written
// beside its header under a reserved name and put in place as one group
// (file_group.h) only when all four are complete: a failed or interrupted
// build leaves an old project of the same name exactly as it was. What a
// killed build left is settled by tidy_file_group of the header's path.
#pragma once

#include <string>

#include "platform/files/file_group.h"

namespace qv {

// The paths of a new project's four files, in the order of the project
// header's component-status values COMP_SYS .. COMP_CTM.
struct ProjectPaths {
  std::string sys, set, pai, ctm;
};

// The four paths of the project whose header is `sys_path` (its extension
// replaced). 1 done; 0 an empty path; -1 a path longer than the suite's
// path buffers.
int make_project_paths(const std::string& sys_path, ProjectPaths& paths);

class ProjectStaging {
 public:
  // Reserves the temporary names beside `target.sys`; is_open() tells
  // whether that worked. The commit waits for another program's write of
  // the project as `wait` says.
  explicit ProjectStaging(const ProjectPaths& target, GroupWait wait = {});

  bool is_open() const { return group_.is_open(); }

  // Where the writers put each file.
  const ProjectPaths& staged() const { return staged_; }

  // Adds a file of the old project (a component its header marked) to
  // delete with the commit; a failed deletion is ignored.
  void delete_with_commit(const std::string& path) { group_.stage_removal(path); }

  // Moves the four files over the project's own (each found without regard
  // to case, as another program may have spelled it) and deletes the files
  // to delete, all or nothing.
  // Result: -1 all moved; otherwise the component-status index (COMP_SYS ..
  // COMP_CTM) of the file that could not be put in place, with every old
  // file as it was and a reason in last_error.
  int commit();

  // The last commit failed because another program was writing the project
  // all the time it waited.
  bool met_another_committer() const { return group_.met_another_committer(); }
  // What the last commit failed on: one of the project's files, or the
  // group's journal or the project's folder (FileGroup::failed_on).
  const std::string& failed_on() const { return group_.failed_on(); }

 private:
  FileGroup group_;
  ProjectPaths staged_;
};

}  // namespace qv
