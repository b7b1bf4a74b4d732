#include "jobdeck/project_queue.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/component_names.h"
#include "common/files/paths.h"
#include "common/files/project_settle.h"
#include "jobdeck/messages.h"
#include "platform/files/files.h"
#include "project/chosen_project.h"
#include "project/magics.h"
#include "project/set_file.h"
#include "project/status_patterns.h"

namespace jobdeck {
namespace {

// The two patterns a queue entry can have.
constexpr qv::StatusPattern kJobPatterns[] = {qv::kMeshPattern, qv::kAnalysisPattern};

// The component with the longest extension must fit the path buffers too,
// or some step would have to cut its path.
bool component_paths_fit(const std::string& sys_path) {
  std::string longest;
  return qv::replace_extension(sys_path, qv::kExtMesh, longest) == 1;
}

// Reads the header; a notifier given shows the read and the version
// message where they apply. True when it read and is current.
bool read_current_header(const std::string& path, qv::SysData& sys, const Notifier* notifier) {
  sys = qv::SysData{};
  bool ok = true;
  if (qv::read_sys_file(path, sys) != 1) {
    if (notifier) notifier->show(kReadFailedText);
    ok = false;
  }
  if (!is_current_header(sys)) {
    if (notifier) notifier->show(kOldVersionText);
    ok = false;
  }
  return ok;
}

// The tests of the header and the settings of input_path: can_add and
// missing_components. Every failed test runs the later ones too.
void test_chosen_project(RunnerState& s, const Notifier* notifier) {
  s.can_add = true;
  s.missing_components.clear();
  qv::SysData sys;
  if (!read_current_header(s.input_path, sys, notifier))
    s.can_add = false;
  else
    s.missing_components = qv::missing_components_of(sys, kJobPatterns);
  if (job_type_of(sys, s.mesh_route).empty()) s.can_add = false;
  std::string set_path;
  qv::SetData set{};
  if (qv::replace_extension(s.input_path, qv::kExtSet, set_path) != 1 || qv::read_set_file(set_path, set) != 1)
    s.can_add = false;
  else if (set.ready_flag != 1)
    s.can_add = false;
}

// Settles the project's file group, waiting for another program's write of
// it as `wait` says; shows why when it cannot be settled.
bool settle_chosen_project(const std::string& sys_path, const qv::GroupWait& wait, const Notifier& notifier) {
  std::string problem;
  if (qv::settle_project_files(sys_path, notifier.localize, problem, wait)) return true;
  notifier.dialogs.message_box(problem);
  return false;
}

// Puts the results kept beside the project in place, every notice in a
// box. True when a set went in.
bool place_kept_results_of(RunnerState& s, const std::string& sys_path, const Notifier& notifier) {
  bool placed = false;
  for (const qv::KeptNotice& notice : s.kept_results.place(sys_path, notifier.localize)) {
    notifier.dialogs.message_box(notice.text);
    placed = placed || notice.kind == qv::KeptNotice::Kind::placed;
  }
  return placed;
}

void swap_entries(RunnerState& s, int32_t a, int32_t b) {
  std::swap(s.queue_paths[a], s.queue_paths[b]);
  std::swap(s.queue_types[a], s.queue_types[b]);
  std::swap(s.queue_entries[a], s.queue_entries[b]);
}

}  // namespace

std::string_view job_type_of(const qv::SysData& sys, MeshRoute route) {
  if (qv::fits_status_pattern(sys, qv::kMeshPattern)) return route == MeshRoute::icem ? kJobIcem : kJobOwnMesher;
  if (qv::fits_status_pattern(sys, qv::kAnalysisPattern)) return kJobAnalysis;
  return {};
}

bool is_current_header(const qv::SysData& sys) { return std::strncmp(sys.magic, qv::kSysMagic, 6) == 0; }

ProjectChoice choose_project(RunnerState& s, const std::string& chosen, const Notifier& notifier) {
  s.input_path.clear();
  s.can_add = false;
  s.missing_components.clear();
  std::string sys_path;
  if (qv::replace_extension(chosen, qv::kExtSys, sys_path) != 1 || !component_paths_fit(sys_path)) {
    notifier.show(kPathTooLongText);
    return {true, chosen};
  }
  // A write of the project that a kill cut short is settled before the
  // project is looked at: it may have left the project without its header.
  if (!settle_chosen_project(sys_path, s.project_wait, notifier)) return {true, sys_path};
  if (!qv::is_regular_file(qv::resolve_path(sys_path))) {
    notifier.show(kNoSysFileText);
    return {true, sys_path};
  }
  place_kept_results_of(s, sys_path, notifier);
  s.input_path = sys_path;
  test_chosen_project(s, &notifier);
  return {false, sys_path};
}

bool add_chosen_project(RunnerState& s, const Notifier& notifier) {
  // A refused add also takes back the "can add" verdict of the earlier
  // check: the project cannot be added as it stands.
  auto refuse = [&](std::string_view key) {
    notifier.show(key);
    s.can_add = false;
    return false;
  };
  if (std::find(s.queue_paths.begin(), s.queue_paths.end(), s.input_path) != s.queue_paths.end())
    return refuse(kAlreadyQueuedText);
  if (!settle_chosen_project(s.input_path, s.project_wait, notifier)) {
    s.can_add = false;
    return false;
  }
  if (place_kept_results_of(s, s.input_path, notifier)) {
    // With its results in place the project may be one to analyse no more.
    test_chosen_project(s, nullptr);
    if (!s.can_add) return false;
  }
  qv::SysData sys{};
  if (qv::read_sys_file(s.input_path, sys) != 1) return refuse(kReadFailedText);
  if (!is_current_header(sys)) return refuse(kOldVersionText);
  std::string_view type = job_type_of(sys, s.mesh_route);
  if (type.empty()) return refuse(kWrongComponentsText);
  s.queue_paths.push_back(s.input_path);
  s.queue_types.emplace_back(type);
  s.queue_entries.push_back(std::make_unique<qv::CQvfilesData>());
  ++s.queue_count;
  s.input_path.clear();
  s.can_add = false;
  return true;
}

void remove_queue_entry(RunnerState& s, int32_t index) {
  if (index < 0 || index >= s.queue_count) return;
  const std::string removed = std::move(s.queue_paths[index]);
  s.queue_paths.erase(s.queue_paths.begin() + index);
  s.queue_types.erase(s.queue_types.begin() + index);
  s.queue_entries.erase(s.queue_entries.begin() + index);
  --s.queue_count;
  qv::judge_choice_after_removal(removed, s.input_path, [&s] { test_chosen_project(s, nullptr); });
}

bool delete_selected_entry(RunnerState& s) {
  if (s.selection < 0 || s.selection >= s.queue_count || (s.running && s.selection == 0)) return false;
  remove_queue_entry(s, s.selection);
  return true;
}

bool move_selected_entry_up(RunnerState& s) {
  if (s.selection < 1 || s.selection >= s.queue_count || (s.running && s.selection == 1)) return false;
  swap_entries(s, s.selection, s.selection - 1);
  --s.selection;
  return true;
}

bool move_selected_entry_down(RunnerState& s) {
  if (s.selection < 0 || s.selection >= s.queue_count - 1 || (s.running && s.selection == 0)) return false;
  swap_entries(s, s.selection, s.selection + 1);
  ++s.selection;
  return true;
}

}  // namespace jobdeck
