// The walk over a project's components shared by copy_or_delete_components,
// copy_project and delete_project.
#include "common/files/file_ops.h"

namespace qv {
namespace {

struct ComponentStep {
  int flag;               // index into a ComponentMask
  std::string_view ext;
  bool counted;           // a -1 of this step makes the whole walk fail
  bool follows_restart;   // belongs to the restart group led by ".rst"
};

// Results and restart data first, the project header last.
constexpr ComponentStep kSteps[] = {
    {14, kExtRst, true, false},  {14, kExtSol, false, true}, {14, kExtShl, false, true},
    {13, kExtLog, false, false}, {11, kExtAstr, false, false}, {10, kExtAdsp, false, false},
    {11, kExtBstr, true, false}, {10, kExtBdsp, true, false}, {9, kExtCond, true, false},
    {8, kExtForc, true, false},  {7, kExtProp, true, false},  {12, kExtPhan, true, false},
    {6, kExtGeom, true, false},  {5, kExtMesh, true, false},  {4, kExtRoi, true, false},
    {3, kExtCtm, true, false},   {2, kExtPai, true, false},   {1, kExtSet, true, false},
    {0, kExtSys, true, false},
};

// Runs `action` on every step in order; 1, or -1 when a counted step gave -1.
template <typename Action>
int walk_components(Action action) {
  bool failed = false;
  for (const ComponentStep& step : kSteps)
    if (action(step) == -1 && step.counted) failed = true;
  return failed ? -1 : 1;
}

// Whether a mask-free walk over `project` takes the step: the restart group
// only when the project has a ".rst", uncounted companions always, every
// other component when it exists.
bool present_in(const std::string& project, const ComponentStep& step, bool has_restart) {
  if (step.follows_restart || step.ext == kExtRst) return has_restart;
  if (!step.counted) return true;
  return component_exists(project, step.ext) == 1;
}

}  // namespace

int copy_or_delete_components(const ComponentMask& mask_a, const std::string& project_a,
                              const ComponentMask& mask_b, const std::string& project_b) {
  return walk_components([&](const ComponentStep& step) {
    const auto flag = static_cast<std::size_t>(step.flag);
    if (mask_a[flag]) return copy_component(project_a, project_b, step.ext);
    if (mask_b[flag]) return delete_component(project_b, step.ext);
    return 0;
  });
}

int copy_project(const std::string& project_a, const std::string& project_b) {
  const bool has_restart = component_exists(project_a, kExtRst) == 1;
  return walk_components([&](const ComponentStep& step) {
    return present_in(project_a, step, has_restart) ? copy_component(project_a, project_b, step.ext) : 0;
  });
}

int delete_project(const std::string& project) {
  const bool has_restart = component_exists(project, kExtRst) == 1;
  return walk_components([&](const ComponentStep& step) {
    return present_in(project, step, has_restart) ? delete_component(project, step.ext) : 0;
  });
}

}  // namespace qv
