// The solver input "EXEC.BINP" (magic "EXE100"), written in one pass from a
// project's five analysis records. Every byte reaches the outside converter
// and solver: little-endian, int32 and float64 unless a field says float32,
// no padding. The file is, in order:
//   header     char[8] magic, int32 solver_kind
//   mesh       seven counts, coordinates, elements with their group numbers
//              and first-family flags, set items, node-group entries
//   settings   the 208-byte block of exe_settings.h
//   materials  the element property arrays (after the density floor), named
//              tables scaled by their node group's size
//   loads      steps, load records, constraint groups, extra records, paired
//              surfaces
// exe_file_reader.h reads the same layout back.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/binary_io.h"
#include "project/magics.h"
#include "project/model/cond_file.h"
#include "project/model/forc_file.h"
#include "project/model/geom_file.h"
#include "project/model/prop_file.h"
#include "project/set_file.h"

namespace qv {

// Writes the solver input at `output_path` from the five records of the
// project at `project_path`. The file is written under a temporary name in
// its folder and takes its name only when complete. Before the material
// section the density floor runs (apply_density_floor): it may raise low
// element densities in `prop` and rewrites the project's ".set". An override
// above 0 replaces the settings' iteration limit.
// Result: 1 written; -1 the records do not fit together or hold a value the
// file cannot carry (checked before anything is written or changed), the
// file cannot be created, a write fails or the density floor fails. On -1 no
// file is left under `output_path` (an older one stays as it was).
int write_exe_file(const std::string& output_path, const std::string& project_path,
                   const SetData& set, const GeomData& geom, PropData& prop, const ForcData& forc,
                   const CondData& cond, int32_t iteration_override);

// The section writers, in file order, each at the writer's position.
// Result: 1 written; -1 a write failed (the writer's sticky failure) or the
// records hold what the section cannot carry.

// Magic and solver kind.
int write_exe_header(BinaryWriter& file, const SetData& set);

// Counts, coordinates, elements, set items and node-group entries; the
// properties give the shells' seventh array and the set items' properties.
// -1 also when the properties do not fit the model (analysis_records_consistent).
int write_exe_mesh(BinaryWriter& file, const GeomData& geom, const PropData& prop);

// The settings block with the settings' own iteration limit, or with
// `iteration_override` in its place.
int write_exe_settings(BinaryWriter& file, const SetData& set);
int write_exe_settings_override(BinaryWriter& file, const SetData& set, int32_t iteration_override);

// Solid and shell arrays, set-A properties, and the named tables with each
// second value divided by the size of the model's node group of the same
// index. -1 also for a table without a node group or whose group is empty.
int write_exe_materials(BinaryWriter& file, const PropData& prop, const GeomData& geom);

// Steps, load records, constraint groups, extra records and surfaces.
// -1 also for a load case of an unknown kind or mode, a curve reference
// outside 0-10, or a step count outside 0-11.
int write_exe_loads(BinaryWriter& file, const SetData& set, const GeomData& geom,
                    const PropData& prop, const ForcData& forc, const CondData& cond);

// The group number of an element from its material bits: k (1-9) when the
// bits are exactly bit k of the first, second or (tetrahedra only) third
// family of ten bits; 0 for every other value. The first-family flag is 1
// when any of bits 0-9 is set.
int32_t exe_group_number(int32_t material_bits, bool triangle);
int32_t exe_first_family_flag(int32_t material_bits);

// True when the named tables can be written against the model: each has a
// node group, and a table with pairs has a group with entries.
bool exe_tables_writable(const PropData& prop, const GeomData& geom);

// True when every used load case has a known kind (and kind-0 mode), every
// curve reference of its curve lies in 0-10 and the step count in 0-11.
bool exe_loads_writable(const ForcData& forc, const CondData& cond);

// Loads the project's records (load_analysis_components), writes the solver
// input with the settings' iteration limit, or with `iteration_override`,
// and releases the records. Result: 1 written; -1 otherwise.
int make_exe_file(const std::string& project_path, const std::string& output_path);
int make_exe_file_override(const std::string& project_path, int32_t iteration_override,
                           const std::string& output_path);

}  // namespace qv
