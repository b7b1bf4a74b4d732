// A generated analysis-ready project: a cube of k x k x k cells of six
// tetrahedra each (two bone materials, left and right half), shells on the
// bottom face, densities rising along the elements with every 64th nearly
// empty, so that the density floor raises some, and no load cases. Written through the library's
// record writers (the model file, which no program of the suite writes, field
// by field), so that the benchmarks and the sample of a first run need no
// project file of unknown origin.
//
// Test and benchmark equipment: not part of any program.
#pragma once

#include <cstdint>
#include <string>

namespace qv::sample {

struct CubeProjectShape {
  int cells_per_side = 4;  // k: 6 k^3 tetrahedra, 2 k^2 shell triangles
  // The shells lie below the floor and take their values from the solids
  // under them (the floor then builds its face table); otherwise above it.
  bool shells_from_solids = false;
};

// Writes "<base>.sys", ".set", ".geom", ".prop", ".forc" and ".cond"; the
// header carries the status of a finished model and the settings are marked
// ready for analysis, with the density floor switched on. Results of an
// earlier analysis beside it (".Bdsp", ".Bstr", ".log", ".rst", ".sol",
// ".shl") are removed, so that none stands beside the fresh model. True when
// every file was written and every old result removed.
bool write_cube_project(const std::string& base, const CubeProjectShape& shape);

// True when the project header at `sys_path` reads and still shows a
// finished model without results (the state write_cube_project leaves).
bool cube_project_ready(const std::string& sys_path);

// Synthetic result files of a cube project as a solver would leave them:
// "<base>.Bdsp" with one step whose nodes are pressed down in proportion to
// their height, "<base>.Bstr" with one step of unstressed solids, and "<base>.log"
// saying that no analysis was computed. Nothing here is an analysis result.
// True when every file was written.
bool write_synthetic_results(const std::string& base, const CubeProjectShape& shape);

}  // namespace qv::sample
