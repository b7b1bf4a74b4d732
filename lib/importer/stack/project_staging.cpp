#include "importer/stack/project_staging.h"

#include "common/component_names.h"
#include "common/files/paths.h"
#include "platform/files/files.h"
#include "project/sys_file.h"

namespace qv {
namespace {

struct Component {
  int index;
  std::string ProjectPaths::*path;
};

// The order the files move in: the volume first, the header that names the
// project's components last.
constexpr Component kCommitOrder[] = {
    {COMP_CTM, &ProjectPaths::ctm},
    {COMP_SET, &ProjectPaths::set},
    {COMP_PAI, &ProjectPaths::pai},
    {COMP_SYS, &ProjectPaths::sys},
};

}  // namespace

int make_project_paths(const std::string& sys_path, ProjectPaths& paths) {
  ProjectPaths made;
  for (auto [member, ext] : {std::pair{&ProjectPaths::sys, kExtSys}, std::pair{&ProjectPaths::set, kExtSet},
                             std::pair{&ProjectPaths::pai, kExtPai}, std::pair{&ProjectPaths::ctm, kExtCtm}}) {
    const int result = replace_extension(sys_path, ext, made.*member);
    if (result != 1) return result;
  }
  paths = made;
  return 1;
}

ProjectStaging::ProjectStaging(const ProjectPaths& target) : target_(target) {
  auto [folder, name] = split_path(target.sys);
  reserved_ = create_unique_file(folder, "." + name + ".");
  if (reserved_.empty()) return;
  staged_ = {reserved_ + std::string(kExtSys), reserved_ + std::string(kExtSet), reserved_ + std::string(kExtPai),
             reserved_ + std::string(kExtCtm)};
}

ProjectStaging::~ProjectStaging() {
  if (reserved_.empty()) return;
  for (const Component& c : kCommitOrder) remove_file(staged_.*c.path);
  remove_file(reserved_);
}

int ProjectStaging::commit() {
  ProjectPaths resolved;
  for (const Component& c : kCommitOrder) {
    resolved.*c.path = resolve_path(target_.*c.path);
    const auto status = file_status(resolved.*c.path);
    if (status && !status->is_regular) return c.index;
  }
  for (const Component& c : kCommitOrder)
    if (!rename_replace(staged_.*c.path, resolved.*c.path)) return c.index;
  return -1;
}

}  // namespace qv
