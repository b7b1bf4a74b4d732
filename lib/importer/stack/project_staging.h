// The four files of a new project (".ctm", ".sys", ".set", ".pai") written
// beside its header under temporary names and moved into place only when
// all four are complete, so that a failed build leaves an old project of
// the same name exactly as it was and no file of its own behind.
#pragma once

#include <array>
#include <string>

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
  // whether that worked.
  explicit ProjectStaging(const ProjectPaths& target);
  // Removes every temporary file that is still there.
  ~ProjectStaging();
  ProjectStaging(const ProjectStaging&) = delete;
  ProjectStaging& operator=(const ProjectStaging&) = delete;

  bool is_open() const { return !reserved_.empty(); }

  // Where the writers put each file.
  const ProjectPaths& staged() const { return staged_; }

  // Moves the four files over the project's own (each found without regard
  // to case, as another program may have spelled it), the header last.
  // Before anything moves, a project name taken by something other than a
  // file fails the whole step. Result: -1 all moved; otherwise the
  // component-status index (COMP_SYS .. COMP_CTM) of the file that could
  // not be put in place.
  int commit();

 private:
  ProjectPaths target_;
  ProjectPaths staged_;
  std::string reserved_;
};

}  // namespace qv
