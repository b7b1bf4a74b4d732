/*
 * Reads, writes and rebuilds the project header, and applies the status updates that follow a
 * mesh, model or analysis. Those updates share one path: load_status reads the header and settings
 * beside the project, a change edits the status values in memory, and store_status writes the
 * settings before the header. mark_project_solved deletes the restart files it lets go only after
 * both writes succeed.
 */
#include "project/sys_file.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "common/component_names.h"
#include "common/files/file_ops.h"
#include "common/files/paths.h"
#include "platform/last_error.h"
#include "project/component_io.h"
#include "project/magics.h"
#include "project/model/geom_file.h"
#include "project/set_file.h"

namespace qv {
namespace {

// Ties the enum indices to the extension table, so refresh_sys_flags' loop up to kComponentCount
// looks at each component's own file and never touches indices 15-17.
static_assert(kComponentExtensions[COMP_SYS] == kExtSys && kComponentExtensions[COMP_SET] == kExtSet &&
                  kComponentExtensions[COMP_GEOM] == kExtGeom &&
                  kComponentExtensions[COMP_BDSP] == kExtBdsp &&
                  kComponentExtensions[COMP_BSTR] == kExtBstr &&
                  kComponentExtensions[COMP_RST] == kExtRst && kComponentCount == COMP_RST + 1,
              "component-status indices follow the component order");

struct SysVersion {
  const char* magic;  // first six characters
  int32_t major;
  int32_t minor;
};

// Searched in order with a six-character compare and the first match wins; a magic not listed
// keeps the 0.0 set before the read.
constexpr SysVersion kSysVersions[] = {
    {"SYS100", 10, 0}, {"SYS9.0", 9, 0}, {"SYS8.0", 8, 0}, {"SYS7.0", 7, 0},
    {"SYS6.2", 6, 2},  {"SYS6.1", 6, 1}, {"SYS6.0", 6, 0}, {"SYS5.2", 5, 2},
    {"SYS5.0", 5, 0},  {"SYS3.5", 3, 5}, {"SYS3.4", 3, 4}, {"SYS3.3", 3, 3},
    {"SYS3.2", 3, 2},  {"SYS3.1", 3, 1}, {"SYS3.0", 3, 0}, {"SYS2.0", 2, 0},
};

// The project's header and settings, read together for a status update.
struct ProjectStatus {
  std::string sys_path;
  std::string set_path;
  SysData sys{};
  SetData set{};
};

// Makes both paths and reads both files. 1, or -1 at the first failure.
int load_status(const std::string& project, ProjectStatus& s) {
  if (replace_extension(project, kExtSys, s.sys_path) != 1 ||
      replace_extension(project, kExtSet, s.set_path) != 1)
    return -1;
  if (read_sys_file(s.sys_path, s.sys) != 1 || read_set_file(s.set_path, s.set) != 1) return -1;
  return 1;
}

// Clears the ready flag and writes the settings, then the header. 1 or -1.
int store_status(ProjectStatus& s) {
  s.set.ready_flag = 0;
  if (write_set_file(s.set_path, s.set) != 1) return -1;
  return write_sys_file(s.sys_path, s.sys) == 1 ? 1 : -1;
}

// The common pattern of the updates that change only header values.
template <typename Change>
int update_status(const std::string& project, Change change) {
  ProjectStatus s;
  if (load_status(project, s) != 1) return -1;
  change(s.sys.status);
  return store_status(s);
}

}  // namespace

int read_sys_file(const std::string& path, SysData& data) {
  BinaryReader r(resolve_path(path));
  if (!r.is_open()) return 0;
  // Zeroed before any read, so a failed or unlisted header leaves version 0.0 rather than values
  // from an earlier record.
  data.version_major = 0;
  data.version_minor = 0;
  r.bytes(data.magic, sizeof data.magic);
  // Only the first three characters are required; the whole magic stays in the record and
  // write_sys_file writes it back as read.
  if (!r.ok() || std::strncmp(data.magic, "SYS", 3) != 0) return -1;
  r.i32s(data.status, kSysStatusCount);
  r.i32s(data.reserved, 2);
  if (!r.ok()) {
    set_last_error("short project header " + path);
    return -1;
  }
  for (const SysVersion& v : kSysVersions) {
    if (std::strncmp(data.magic, v.magic, 6) == 0) {
      data.version_major = v.major;
      data.version_minor = v.minor;
      break;
    }
  }
  return 1;
}

int write_sys_file(const std::string& path, const SysData& data) {
  int result = write_component_file(path, [&](BinaryWriter& w) {
    w.bytes(data.magic, sizeof data.magic);
    w.i32s(data.status, kSysStatusCount);
    w.i32s(data.reserved, 2);
  });
  return result == 1 ? 1 : -1;
}

SysData new_project_sys_data() {
  SysData data{};
  // data{} has already zeroed the status and reserved values; strncpy fills the rest of the 8-byte
  // magic with NUL bytes after a shorter kSysMagic.
  std::strncpy(data.magic, kSysMagic, sizeof data.magic);
  for (int component : {COMP_SYS, COMP_SET, COMP_PAI, COMP_CTM}) data.status[component] = 1;
  return data;
}

int refresh_sys_flags(const std::string& path, SysData& data) {
  if (read_sys_file(path, data) != 1) return -1;
  // All 18 values are cleared first, so 15-17 end 0 and a component whose file is gone reads 0;
  // the reserved values keep what was read.
  std::fill(std::begin(data.status), std::end(data.status), 0);
  for (int component = 0; component < kComponentCount; ++component) {
    std::string file;
    if (replace_extension(path, kComponentExtensions[component], file) != 1) return -1;
    if (component == COMP_GEOM) {
      int32_t model_flag = 0;
      // A ".geom" whose model flag cannot be read stays 0, as though absent; flag 0 gives 1 (mesh
      // only), any other flag 2.
      if (read_geom_model_flag(file, model_flag) == 1) data.status[component] = model_flag != 0 ? 2 : 1;
    } else {
      data.status[component] = file_exists(file) == 1 ? 1 : 0;
    }
  }
  std::string sys_path;
  if (replace_extension(path, kExtSys, sys_path) != 1) return -1;
  return write_sys_file(sys_path, data) == 1 ? 1 : -1;
}

int mark_project_meshed(const std::string& project) {
  return update_status(project, [](int32_t* status) { status[COMP_GEOM] = 1; });
}

int mark_project_modelled(const std::string& project) {
  return update_status(project, [](int32_t* status) { status[COMP_GEOM] = 2; });
}

int mark_project_all_done(const std::string& project) {
  return update_status(project, [](int32_t* status) {
    status[COMP_GEOM] = 2;
    for (int component : {COMP_PROP, COMP_BDSP, COMP_BSTR, COMP_LOG}) status[component] = 1;
  });
}

bool apply_solved_marks(SysData& sys, SetData& set, bool restart_present) {
  const bool keep = set.keep_restart == 1 && restart_present;
  for (int component : {COMP_BDSP, COMP_BSTR, COMP_LOG}) sys.status[component] = 1;
  // With keep_restart 1 but no ".rst" this is still 0, so the header never claims a restart file
  // that does not exist.
  sys.status[COMP_RST] = keep ? 1 : 0;
  set.ready_flag = 0;
  return keep;
}

int mark_project_solved(const std::string& project) {
  std::string rst, sol, shl;
  if (replace_extension(project, kExtRst, rst) != 1 || replace_extension(project, kExtSol, sol) != 1 ||
      replace_extension(project, kExtShl, shl) != 1)
    return -1;
  ProjectStatus s;
  if (load_status(project, s) != 1) return -1;
  const bool keep = apply_solved_marks(s.sys, s.set, file_exists(rst) == 1);
  if (store_status(s) != 1) return -1;
  // Only once the header says so are the restart files let go.
  if (!keep)
    for (const std::string* path : {&rst, &sol, &shl}) delete_file(*path);
  return 1;
}

}  // namespace qv
