// The suite's preferences file "pref.ini" in the temp folder of the
// installation root. The suite's main application writes it; the batch
// programs read it for the work folder (BATCHTEMP_DIR) and keep the rest.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qv {

// Path of the preferences file below the installation root.
inline constexpr char kPrefFileFolder[] = "temp";
inline constexpr char kPrefFileName[] = "pref.ini";

// The preferences with their built-in defaults. Folder fields hold at most
// kMaxPathBytes bytes and no trailing '/', blank, CR or LF.
struct PrefData {
  int32_t screen_width = 1280;
  int32_t screen_height = 1024;
  int32_t child_width = 1024;
  int32_t child_height = 768;
  int32_t child_saved = 0;
  int32_t view_2d_render = 0;
  int32_t view_3d_render = 1;
  int32_t view_cache = 24;
  std::array<int32_t, 6> units_setting = {0, 0, 0, 0, 0, 0};
  int32_t def_corenum = 1;
  std::string dicom_dir = "/opt/qvscope_se/data";
  std::string project_dir = "/opt/qvscope_se/data";
  std::string temp_dir = "/opt/qvscope_se/temp";
  std::string batchtemp_dir = "/opt/qvscope_se/temp_batch";
  std::string mesh_dir;
  int32_t icem_vers = 5;

  friend bool operator==(const PrefData&, const PrefData&) = default;
};

// Sets `pref` to the defaults, then to what the file at `path` says.
// 0 when the file cannot be opened or read (not a regular file, a read
// error: the defaults stay), else 1: lines that
// are malformed, name no setting, or give an empty or overlong folder leave
// their fields as they were.
int read_pref_file(const std::string& path, PrefData& pref);

// Writes `pref` to `path` with LF line ends, replacing any old file
// atomically. 1 when the file is in place; 0 when it cannot be written or a
// folder field is longer than kMaxPathBytes or holds a line break (the old
// file then stays as it was, and last_error() says why).
int write_pref_file(const std::string& path, const PrefData& pref);

}  // namespace qv
