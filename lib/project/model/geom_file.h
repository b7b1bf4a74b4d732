// The model file (".geom"): a mesh part, as the mesher leaves it, followed
// (when the model flag is nonzero) by the analysis model. GeomData holds the
// model part only; the mesh part and the special-material records are
// skipped. No program of the suite writes the model part.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "project/record_arrays.h"

namespace qv {

// Node groups a model holds at most.
inline constexpr int kMaxGeomGroups = 50;

// The model part of a ".geom" file. The counts come first in file order;
// the arrays are empty when their count is 0 (and after free_geom_data).
struct GeomData {
  char magic[8];              // "GEO100"
  int32_t node_count;         // n, at least 1
  int32_t tetra_count;        // e, at least 1
  int32_t count_c;            // third count of the model header, carried
  int32_t triangle_count;     // t, shell triangles
  int32_t set_a_count;        // a, set-A items
  int32_t set_b_count;        // b, set-B items
  int32_t set_block_count;    // blocks in which the set items are stored
  int32_t surface_tri_total;  // triangles of all paired surfaces
  int32_t surface_pair_count; // p, surface pairs
  int32_t pair_item_count;    // q, pair items
  int32_t group_entry_total;  // entries of all node groups
  int32_t group_count;        // node groups, 0 to kMaxGeomGroups
  int32_t family_count;       // at least 1
  // Element counts by material: rows 0/1 solid/shell elements of bone
  // materials 0-4, rows 2/3 those of the other materials 0-4.
  int32_t material_counts[5][10];

  // The large arrays, filled whole by the reader, are not zeroed first
  // (UnsetVector: resize() leaves new items unset).
  UnsetVector<float> coords;          // [3n] the requested coordinate set
  UnsetVector<int32_t> tetra_nodes;   // [4e]
  UnsetVector<int32_t> tetra_bits;    // [e] material bits
  UnsetVector<int32_t> tri_nodes;     // [3t]
  UnsetVector<int32_t> tri_bits;      // [t]
  std::vector<int32_t> set_a_nodes;   // [2a]
  std::vector<int32_t> set_a_values;  // [3a]
  std::vector<int32_t> set_a_extra;   // [2a]
  std::vector<int32_t> set_b_nodes;   // [6b]
  std::vector<int32_t> surface_counts;  // [2p] triangles of each pair's first, second surface
  std::vector<int32_t> surface_tris;    // [3 x surface_tri_total] pair by pair
  std::vector<int32_t> pair_items;      // [2q]
  int32_t group_sizes[kMaxGeomGroups];  // entries of each node group
  std::array<std::vector<int32_t>, kMaxGeomGroups> group_lists;  // two int32 an entry

  // Material-law tables, one row per material family.
  int32_t law_flags[5];
  int32_t law_kind[5];
  double law_table_a[5][30];
  double law_table_b[5][15];
  double law_table_c[5][5];
  double law_table_d[5][5];
};

// Reads the model part of a ".geom" file (found without regard to case) with
// coordinate set `coordinate_set` (0, 1 or 2) into `data`, releasing what
// `data` held first.
// Result: 1 read; 0 the file cannot be opened; -1 otherwise: another magic, a
// model flag of 0 (mesh part only), a truncated file, or counts that do not
// fit the file or one another (the items of the set blocks, the triangles of
// the surface pairs and the entries of the groups must each add up to their
// header total). On -1 the record holds no arrays.
int read_geom_file(const std::string& path, int coordinate_set, GeomData& data);

// The arrays of the model part, for read_geom_arrays.
enum GeomArrays : unsigned {
  kGeomCoordinates = 1u << 0,  // coords
  kGeomTetraNodes = 1u << 1,   // tetra_nodes
  kGeomTetraBits = 1u << 2,    // tetra_bits
  kGeomTriangles = 1u << 3,    // tri_nodes, tri_bits
  kGeomOtherArrays = 1u << 4,  // set items, surface pairs, pair items, node groups (with their sizes)
  kGeomAllArrays = (1u << 5) - 1,
};

// read_geom_file filling only the arrays named in `arrays` (GeomArrays
// or-ed); the others stay empty, and group_sizes stays 0 without
// kGeomOtherArrays. The file is checked exactly as read_geom_file checks it.
// Result: 1 / 0 / -1 as read_geom_file.
int read_geom_arrays(const std::string& path, int coordinate_set, unsigned arrays, GeomData& data);

// Reads the model flag: 0 when the file holds the mesh part only.
// Result: 1 the magic is "GEO100" and the flag was read; 0 the file cannot be
// opened; -1 short file or another magic (the flag is stored all the same
// when it could be read).
int read_geom_model_flag(const std::string& path, int32_t& model_flag);

// Reads the model counts, material_counts and the trailing material-law
// block, seeking over everything between; fills no array.
// Result: 1 / 0 / -1 as read_geom_file.
int read_geom_material_laws(const std::string& path, GeomData& data);

// Releases every array of `data`, the group lists included, and zeroes the
// group sizes. Harmless on a released record.
void free_geom_data(GeomData& data);

}  // namespace qv
