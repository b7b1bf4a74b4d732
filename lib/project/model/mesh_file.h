// The project's surface mesh file (".mesh", "MES8.0", also read as "MES7.0"):
// up to 14 groups of triangulated surfaces, five material-law blocks and, in
// "MES8.0", a list of extra points. Made by the suite's modelling program;
// the batch runner reads it for the ICEM route and carries everything else
// through unchanged.
//
// Layout (little-endian, no padding; n nodes and m triangles of a group):
//   char[8] magic; int32[14] group_present;
//   groups 0-6, each present one: int32 group_int_value, float64
//     group_real_value, int32 n, int32 m, float32[3n] nodes, int32[3m]
//     triangles, char[20] name;
//   groups 7-13, each present one: int32 n, int32 m, float32[3n] nodes,
//     int32[3m] triangles, then the item tables (kMeshItemTableBytes);
//   int32[5] law_flags, then per law: int32 kind, float64[30 + 15 + 5 + 5];
//   "MES8.0" only: int32 extra point count, float32[3 x count].
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/core/records.h"
#include "platform/files/binary_io.h"

namespace qv {

inline constexpr int kMeshGroups = 14;
inline constexpr int kMeshNamedGroups = 7;  // groups 0-6 carry a name and two values
inline constexpr int kMeshItemGroups = 7;   // groups 7-13 carry the item tables
inline constexpr int kMeshItems = 20;
inline constexpr int kMeshLaws = 5;
inline constexpr int kMeshNameBytes = 20;
// Bytes of a group 7-13 after its triangles: the group value, 20 names and
// the item tables (every value 4 bytes).
inline constexpr int64_t kMeshItemTableBytes =
    4 + kMeshItems * (kMeshNameBytes + 4 * (1 + 1 + 6 + 3 + 3 + 1 + 9 + 3 + 9));

// A surface mesh as read from a ".mesh" file; the record owns its arrays.
// Values whose meaning the suite does not use are kept as raw 4-byte words.
struct MeshData {
  int32_t version = 0;  // from the magic (parse_mesh_version)
  char magic[8] = {};
  int32_t group_present[kMeshGroups] = {};
  int32_t node_count[kMeshGroups] = {};
  int32_t triangle_count[kMeshGroups] = {};
  std::vector<Point3fData> nodes[kMeshGroups];   // node_count[i] points, or empty
  std::vector<int32_t> triangles[kMeshGroups];   // 3 x triangle_count[i] 0-based node indices
  char group_name[kMeshNamedGroups][kMeshNameBytes + 1] = {};
  int32_t group_int_value[kMeshNamedGroups] = {};
  double group_real_value[kMeshNamedGroups] = {};
  int32_t item_group_value[kMeshItemGroups] = {};
  char item_name[kMeshItemGroups][kMeshItems][kMeshNameBytes + 1] = {};
  int32_t item_int_a[kMeshItemGroups][kMeshItems] = {};
  int32_t item_int_b[kMeshItemGroups][kMeshItems] = {};
  uint32_t item_six[kMeshItemGroups][kMeshItems][6] = {};
  uint32_t item_vector_a[kMeshItemGroups][kMeshItems][3] = {};
  uint32_t item_vector_b[kMeshItemGroups][kMeshItems][3] = {};
  float item_scale[kMeshItemGroups][kMeshItems] = {};
  float item_matrix_a[kMeshItemGroups][kMeshItems][3][3] = {};
  uint32_t item_vector_c[kMeshItemGroups][kMeshItems][3] = {};
  float item_matrix_b[kMeshItemGroups][kMeshItems][3][3] = {};
  int32_t law_flags[kMeshLaws] = {};  // nonzero: the law is in use
  int32_t law_kind[kMeshLaws] = {};
  double law_table_a[kMeshLaws][30] = {};
  double law_table_b[kMeshLaws][15] = {};
  double law_table_c[kMeshLaws][5] = {};
  double law_table_d[kMeshLaws][5] = {};
  int32_t extra_point_count = 0;  // 0 for a "MES7.0" file
  std::vector<Point3fData> extra_points;
};

// Version number of a magic, compared over 6 characters: "MES8.0" 80,
// "MES7.0" 70, "MES6.2" 62, "MES6.0" 60, "MES5.2" 52, "MES5.0" 50,
// "MES3.4" 34, anything else 0.
int32_t parse_mesh_version(const char* magic);

// Reads a ".mesh" file of version 70 or later into `mesh`. 1 read; 0 the
// file cannot be opened; -1 a bad magic or version, a present group without
// nodes or triangles, a triangle naming a node outside its group, a count
// larger than the file, a short read or no memory. On -1 the arrays are
// released (free_mesh_data is still safe).
int read_mesh_file(const std::string& path, MeshData& mesh);
// The same as read_mesh_file.
int load_mesh_file(const std::string& path, MeshData& mesh);
// As read_mesh_file; with `skip` nonzero the node and triangle arrays are
// stepped over and left empty (the counts are still read).
int read_mesh_file_with_mode(const std::string& path, MeshData& mesh, int skip);

// The extra points at the reader's position: for a version below 80 the
// count becomes 0 and nothing is read. 1, or -1 on a short read, a count
// larger than the file or no memory.
int read_mesh_extra(BinaryReader& in, MeshData& mesh);

// Reads `count` points (12 bytes each) or `count` int32 values into `out`,
// or with `skip` nonzero steps over them and leaves `out` empty. 1, or -1
// when the count is negative or larger than the rest of the file, or a read
// or the allocation fails.
int read_or_skip_array(std::vector<Point3fData>& out, int64_t count, BinaryReader& in, int skip);
int read_or_skip_array(std::vector<int32_t>& out, int64_t count, BinaryReader& in, int skip);

// Steps over the node and triangle arrays of group `group` (12 bytes per
// node and per triangle, counts from the record). 0 done, -1 when the group
// index or a count is bad or the file ends first.
int skip_mesh_group_arrays(const MeshData& mesh, BinaryReader& in, int group);
// The same as skip_mesh_group_arrays.
int seek_past_mesh_group(const MeshData& mesh, BinaryReader& in, int group);

// A quick test whether a ".mesh" can be meshed, allocating nothing. The
// verdict: 0 unusable (not "MES8.0", short, a present group without nodes
// or triangles, or group 0 empty); 1 usable; 2 usable and some material law
// is in use.
void probe_mesh_file(const std::string& path, int32_t& verdict);

// Writes `mesh` (its magic as it stands; the extra part is always written).
// 1 written; 0 the file cannot be created; -1 an array that does not match
// its count (nothing written then) or a failed write. An existing file is
// replaced only when the whole new file was written.
int write_mesh_file(const std::string& path, const MeshData& mesh);

// Writes the extra point count and the points. 1, or -1 on a failed write or
// when the array does not hold the count.
int write_mesh_extra(BinaryWriter& out, const MeshData& mesh);

// Releases the node, triangle and extra-point arrays; the counts and every
// other field keep their values.
void free_mesh_data(MeshData& mesh);

}  // namespace qv
