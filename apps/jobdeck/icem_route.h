// The files around an ICEM CFD mesh run of the head queue entry: the batch
// script and one STL file per surface group written into the work folder
// before the run, the import of the FIDAP neutral file it exports into the
// project's ".geom" after it, and the removal of its work files.
#pragma once

#include <string_view>

#include "jobdeck/runner_state.h"

namespace jobdeck {

// ICEM CFD's work files beside its FIDAP export, each "qv_tmp" + extension,
// in the order they are deleted.
inline constexpr std::string_view kIcemWorkExtensions[] = {".FDREAD", ".fbc_old", ".fbc", ".tin",
                                                           ".uns"};

// Writes the batch script (replay_script_path) for the head entry from its
// ".set" and ".mesh": one region per present surface group (0-13
// ascending), the settings' mesh sizes and per-region values, and the mesh's
// extra points as marker points. False when the queue is empty, a file does
// not read, a path is too long, or the script writer fails.
bool write_icem_replay_script(const RunnerState& state);

// Writes "qv_tmp.stNN" (NN the group number 00-13) in the work folder as a
// binary STL for every present group of the head's ".mesh" that has nodes
// and triangles. False when the queue is empty, the ".mesh" does not read,
// or a file cannot be written (the files written before it stay).
bool write_stl_surfaces(const RunnerState& state);

// Turns the FIDAP export (fidap_file_path) into the head entry's ".geom":
// the header and mesh section with model flag 0, nodes renumbered by
// extract_region_boundaries, centre and identity matrix. The old ".geom"
// is replaced only when the new one was written whole. False when the queue
// is empty, the export does not read, it has no region boundary, or the
// ".geom" cannot be written.
bool import_fidap_mesh(const RunnerState& state);

// Deletes ICEM CFD's work files, the script and the FIDAP export, whatever
// their case on disk; files that are missing or cannot be deleted are
// passed over.
void delete_icem_work_files(const RunnerState& state);

}  // namespace jobdeck
