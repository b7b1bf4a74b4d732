// The project header file (".sys"): which component files a project has and
// in what state, so that the front ends can tell at a glance whether it can
// be meshed or analysed. Its full path is the project path of the suite; the
// other components lie beside it (replace_extension).
//
// File: 88 bytes, little-endian: the magic ("SYS100" and two NUL bytes),
// int32[18] component-status values, int32[2] reserved.
#pragma once

#include <cstdint>
#include <string>

namespace qv {

struct SetData;

// Indices of the component-status values. Each is 0 when the component is
// absent and 1 when present, except COMP_GEOM: 0 absent, 1 mesh only (model
// flag 0), 2 model present. Indices 15-17 are unused and stay 0. ".sol" and
// ".shl" have no value of their own: they travel with ".rst".
enum SysComponent : int {
  COMP_SYS = 0,
  COMP_SET = 1,
  COMP_PAI = 2,
  COMP_CTM = 3,
  COMP_ROI = 4,
  COMP_MESH = 5,
  COMP_GEOM = 6,
  COMP_PROP = 7,
  COMP_FORC = 8,
  COMP_COND = 9,
  COMP_BDSP = 10,
  COMP_BSTR = 11,
  COMP_PHAN = 12,
  COMP_LOG = 13,
  COMP_RST = 14,
};

inline constexpr int kSysStatusCount = 18;

struct SysData {
  char magic[8];                    // "SYS100" and two NUL bytes
  int32_t status[kSysStatusCount];  // indexed by SysComponent
  int32_t reserved[2];              // carried unchanged; 0 in a new header
  // In memory only: the version the magic names (see read_sys_file).
  int32_t version_major;
  int32_t version_minor;
};

// Reads a header (found without regard to case). The magic must begin with
// "SYS"; its first six characters give the version ("SYS100" 10.0, "SYS9.0"
// 9.0 ... "SYS2.0" 2.0), a magic outside that table gives 0.0. The seventh
// and eighth bytes are never compared.
// Result: 1 read; 0 the file cannot be opened; -1 other magic or short file.
int read_sys_file(const std::string& path, SysData& data);

// Writes the header with the record's own magic as an atomic replace (an
// existing file spelled in another case is replaced under its own name).
// Result: 1 written; -1 otherwise, the old file left as it was.
int write_sys_file(const std::string& path, const SysData& data);

// A new project's header: "SYS100", COMP_SYS, COMP_SET, COMP_PAI and COMP_CTM
// set, everything else 0.
SysData new_project_sys_data();

// Rebuilds every status value of the header at `path` from the component
// files present (".geom" by its model flag) and rewrites the header.
// `data` receives the new record. Result: 1, or -1 when the header cannot
// be read, a component path cannot be made or the write fails.
int refresh_sys_flags(const std::string& path, SysData& data);

// Status updates after a finished mesh, model or analysis. Each reads the
// project's header and settings, changes the header, clears the settings'
// ready_flag, then writes the settings and the header, in that order. Any
// failed step returns -1 at once: a failed settings write leaves both files
// as they were; a failed header write leaves the new settings and the old
// header. `project` is any path of the project (its extension is replaced).
//
// mark_project_meshed: COMP_GEOM = 1 (a ".geom" with the mesh part only).
int mark_project_meshed(const std::string& project);
// mark_project_modelled: COMP_GEOM = 2.
int mark_project_modelled(const std::string& project);
// mark_project_solved: the marks of apply_solved_marks, with a restart file
// present when the project has a ".rst"; the restart files the marks let go
// (".rst", ".sol" and ".shl") are deleted after the two writes, and their
// results are not checked, so a failed update never loses a restart file.
int mark_project_solved(const std::string& project);

// The marks of a finished analysis on a project's header and settings in
// memory: COMP_BDSP, COMP_BSTR, COMP_LOG = 1, the settings' ready_flag
// cleared, and the restart rule: with keep_restart 1 and a restart file
// present (`restart_present`) COMP_RST = 1 and the restart files stay;
// otherwise COMP_RST = 0 and they go (with keep_restart 1 there is no
// ".rst" then, only its companions ".sol" and ".shl"). True when the
// restart files stay.
bool apply_solved_marks(SysData& sys, SetData& set, bool restart_present);
// mark_project_all_done: COMP_GEOM = 2; COMP_PROP, COMP_BDSP, COMP_BSTR,
// COMP_LOG = 1.
int mark_project_all_done(const std::string& project);

}  // namespace qv
