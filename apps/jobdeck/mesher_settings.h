// The mesher settings the batch runner takes from the suite's preferences
// file, read here by the runner itself: the ANSYS ICEM CFD folder
// ("MESH_DIR", the folder on the line after the key), its version code
// ("ICEM_VERS", the integer after the key) and, from them, the mesh route.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "jobdeck/runner_state.h"

namespace jobdeck {

// The runner's own defaults, used when the file does not say otherwise.
inline constexpr std::string_view kDefaultIcemFolder = "/opt/ansys inc/v110/icemcfd/win";
inline constexpr int32_t kDefaultIcemVersion = 3;

struct MesherSettings {
  std::string icem_folder = std::string(kDefaultIcemFolder);
  std::string icem_batch_path;  // icem_folder + "/bin/med_batch"
  int32_t icem_version = kDefaultIcemVersion;
  // ICEM CFD when the file names its folder, else the suite's own mesher.
  MeshRoute mesh_route = MeshRoute::own_mesher;
};

// The ICEM batch program inside an ICEM folder.
std::string icem_batch_program(const std::string& icem_folder);

// A folder text from the preferences file with its trailing '/', blanks and
// line ends removed (never its first character).
std::string normalize_path(std::string_view text);

// The defaults, then what the file at `pref_path` says; later lines win.
// Comment lines ("#" first) and lines under 5 characters are passed over;
// the key is the first word of a line, blanks before it allowed. A "MESH_DIR"
// whose value line is missing, blank or longer than the path buffers keeps
// the folder read so far; an "ICEM_VERS" without an integer keeps the
// version. A missing or unreadable file leaves the defaults.
MesherSettings read_mesher_settings(const std::string& pref_path);

// Sets icem_folder, icem_batch_path, icem_version and mesh_route of `state`
// from the preferences file below its installation root.
void read_icem_settings(RunnerState& state);

}  // namespace jobdeck
