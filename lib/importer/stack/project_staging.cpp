/*
 * Derives a project's four file paths from its header path and stages them through a FileGroup.
 * One table gives, for each component, its status index, its ProjectPaths member and its
 * extension.
 */
#include "importer/stack/project_staging.h"

#include <utility>

#include "common/component_names.h"
#include "common/files/paths.h"
#include "project/sys_file.h"

namespace qv {
namespace {

struct Component {
  int index;
  // A pointer to member lets one loop fill or read each path.
  std::string ProjectPaths::*path;
  std::string_view ext;
};

// The order of the group: the volume first, the header that names the
// project's components last.
constexpr Component kCommitOrder[] = {
    {COMP_CTM, &ProjectPaths::ctm, kExtCtm},
    {COMP_SET, &ProjectPaths::set, kExtSet},
    {COMP_PAI, &ProjectPaths::pai, kExtPai},
    {COMP_SYS, &ProjectPaths::sys, kExtSys},
};

}  // namespace

int make_project_paths(const std::string& sys_path, ProjectPaths& paths) {
  ProjectPaths made;
  for (const Component& c : kCommitOrder) {
    const int result = replace_extension(sys_path, c.ext, made.*c.path);
    if (result != 1) return result;
  }
  // The caller's paths change only when all four succeeded.
  paths = made;
  return 1;
}

ProjectStaging::ProjectStaging(const ProjectPaths& target, GroupWait wait) : group_(target.sys, std::move(wait)) {
  for (const Component& c : kCommitOrder) staged_.*c.path = group_.stage(target.*c.path, c.ext);
}

int ProjectStaging::commit() {
  const int failed = group_.commit();
  // The group reports a position in staging order, which follows this table. For example, failed 0
  // maps to COMP_CTM.
  return failed < 0 ? -1 : kCommitOrder[failed].index;
}

}  // namespace qv
