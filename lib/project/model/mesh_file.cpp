/*
 * Reads, writes and probes the surface mesh file, whose layout is a magic naming the version, one
 * present flag per group, each present named group and item group with its nodes and triangles,
 * the law flags and law blocks, and from version 80 on a list of extra points. read_body walks
 * this layout on reading and the writer's lambda walks it in the same order, sharing
 * transfer_item_tables and transfer_laws so both sides move those parts field by field in one
 * order. The readers release what MeshData held, fill it, and release it again on failure; results
 * are 1 read, 0 not opened, -1 refused. probe_mesh_file steps over the same layout without loading
 * it and grades the file 0, 1 or 2.
 */
#include "project/model/mesh_file.h"

#include <cstring>
#include <new>

#include "platform/files/files.h"
#include "platform/last_error.h"
#include "project/component_io.h"

namespace qv {
namespace {

// probe_mesh_file skips kMeshItemTableBytes for each item group, so this size must equal what
// transfer_item_tables moves; the assert pins it.
static_assert(kMeshItemTableBytes == 3284);

// One point is three float32, and one triangle is three int32, so both take 12 bytes.
constexpr int64_t kPointBytes = 12;
// One law block: law_kind and the four tables.
constexpr int64_t kMeshLawBlockBytes = 4 + 8 * (30 + 15 + 5 + 5);
// Files of this version and up carry the extra-point list after the law blocks; older ones end at
// the laws.
constexpr int32_t kExtraPointsVersion = 80;
// read_body refuses any lower version, including the 0 that parse_mesh_version gives for an
// unknown magic.
constexpr int32_t kOldestReadableVersion = 70;

// Field-by-field transfer shared by the reader and the writer, so that both
// walk the flat parts of the layout in one order.
void transfer(BinaryReader& in, int32_t* v, std::size_t n) { in.i32s(v, n); }
// Unsigned fields go through bytes(), 4 raw bytes per value, rather than through the int32 path.
void transfer(BinaryReader& in, uint32_t* v, std::size_t n) { in.bytes(v, 4 * n); }
void transfer(BinaryReader& in, float* v, std::size_t n) { in.f32s(v, n); }
void transfer(BinaryReader& in, double* v, std::size_t n) { in.f64s(v, n); }
void transfer(BinaryReader& in, char* v, std::size_t n) { in.bytes(v, n); }
void transfer(BinaryWriter& out, const int32_t* v, std::size_t n) { out.i32s(v, n); }
void transfer(BinaryWriter& out, const uint32_t* v, std::size_t n) { out.bytes(v, 4 * n); }
void transfer(BinaryWriter& out, const float* v, std::size_t n) { out.f32s(v, n); }
void transfer(BinaryWriter& out, const double* v, std::size_t n) { out.f64s(v, n); }
void transfer(BinaryWriter& out, const char* v, std::size_t n) { out.bytes(v, n); }

// The part of group 7 + g after its triangles (kMeshItemTableBytes).
template <typename Io, typename Mesh>
void transfer_item_tables(Io& io, Mesh& mesh, int g) {
  transfer(io, &mesh.item_group_value[g], 1);
  for (auto& name : mesh.item_name[g]) transfer(io, name, kMeshNameBytes);
  transfer(io, mesh.item_int_a[g], kMeshItems);
  transfer(io, mesh.item_int_b[g], kMeshItems);
  transfer(io, &mesh.item_six[g][0][0], kMeshItems * 6);
  transfer(io, &mesh.item_vector_a[g][0][0], kMeshItems * 3);
  transfer(io, &mesh.item_vector_b[g][0][0], kMeshItems * 3);
  transfer(io, mesh.item_scale[g], kMeshItems);
  transfer(io, &mesh.item_matrix_a[g][0][0][0], kMeshItems * 9);
  transfer(io, &mesh.item_vector_c[g][0][0], kMeshItems * 3);
  transfer(io, &mesh.item_matrix_b[g][0][0][0], kMeshItems * 9);
}

// law_flags and the five law blocks.
template <typename Io, typename Mesh>
void transfer_laws(Io& io, Mesh& mesh) {
  transfer(io, mesh.law_flags, kMeshLaws);
  for (int k = 0; k < kMeshLaws; ++k) {
    transfer(io, &mesh.law_kind[k], 1);
    transfer(io, mesh.law_table_a[k], 30);
    transfer(io, mesh.law_table_b[k], 15);
    transfer(io, mesh.law_table_c[k], 5);
    transfer(io, mesh.law_table_d[k], 5);
  }
}

void write_points(BinaryWriter& out, const std::vector<Point3fData>& points) {
  for (const Point3fData& p : points) {
    out.f32(p.x);
    out.f32(p.y);
    out.f32(p.z);
  }
}

// Runs before the present flag is checked, so an absent group ends up with zero counts, empty
// arrays and a zeroed name rather than what an earlier read left.
void clear_named_group(MeshData& mesh, int g) {
  mesh.node_count[g] = mesh.triangle_count[g] = 0;
  mesh.nodes[g].clear();
  mesh.triangles[g].clear();
  mesh.group_int_value[g] = 0;
  mesh.group_real_value[g] = 0;
  std::memset(mesh.group_name[g], 0, sizeof mesh.group_name[g]);
}

// Group 7 + g before reading: empty tables, unit scales, identity matrices.
void clear_item_group(MeshData& mesh, int g) {
  // Item group g lives at slot kMeshNamedGroups + g of the shared count and array tables, while
  // its item tables are indexed by g alone.
  const int group = kMeshNamedGroups + g;
  mesh.node_count[group] = mesh.triangle_count[group] = 0;
  mesh.nodes[group].clear();
  mesh.triangles[group].clear();
  mesh.item_group_value[g] = 0;
  std::memset(mesh.item_name[g], 0, sizeof mesh.item_name[g]);
  std::memset(mesh.item_int_a[g], 0, sizeof mesh.item_int_a[g]);
  std::memset(mesh.item_int_b[g], 0, sizeof mesh.item_int_b[g]);
  std::memset(mesh.item_six[g], 0, sizeof mesh.item_six[g]);
  std::memset(mesh.item_vector_a[g], 0, sizeof mesh.item_vector_a[g]);
  std::memset(mesh.item_vector_b[g], 0, sizeof mesh.item_vector_b[g]);
  std::memset(mesh.item_vector_c[g], 0, sizeof mesh.item_vector_c[g]);
  for (int k = 0; k < kMeshItems; ++k) {
    mesh.item_scale[g][k] = 1.0f;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        mesh.item_matrix_a[g][k][r][c] = mesh.item_matrix_b[g][k][r][c] = (r == c) ? 1.0f : 0.0f;
  }
}

// The counts, nodes and triangles of `group` (counts already read). Refuses
// empty groups and triangles naming a node outside the group.
int read_group_arrays(BinaryReader& in, MeshData& mesh, int group, int skip) {
  // Called only once both counts have been read into the record; a group present in the file must
  // hold at least one node and one triangle.
  const int32_t n = mesh.node_count[group];
  const int32_t m = mesh.triangle_count[group];
  if (n < 1 || m < 1) return -1;
  if (read_or_skip_array(mesh.nodes[group], n, in, skip) != 1) return -1;
  if (read_or_skip_array(mesh.triangles[group], 3 * static_cast<int64_t>(m), in, skip) != 1)
    return -1;
  // Each triangle index is local to its group: with n = 5 nodes, only 0 to 4 are allowed. With
  // skip set the triangle array stays empty and this loop has nothing to check.
  for (int32_t index : mesh.triangles[group])
    if (index < 0 || index >= n) return -1;
  return 1;
}

int read_body(BinaryReader& in, MeshData& mesh, int skip) {
  in.bytes(mesh.magic, sizeof mesh.magic);
  if (!in.ok()) return -1;
  mesh.version = parse_mesh_version(mesh.magic);
  // Example: "MES7.0" gives 70 and is read; "MES6.2" gives 62 and is refused.
  if (mesh.version < kOldestReadableVersion) return -1;
  transfer(in, mesh.group_present, kMeshGroups);
  for (int g = 0; g < kMeshNamedGroups; ++g) {
    clear_named_group(mesh, g);
    if (!mesh.group_present[g]) continue;
    mesh.group_int_value[g] = in.i32();
    mesh.group_real_value[g] = in.f64();
    mesh.node_count[g] = in.i32();
    mesh.triangle_count[g] = in.i32();
    // The name follows the triangles in the file, so it is read only after the arrays.
    if (!in.ok() || read_group_arrays(in, mesh, g, skip) != 1) return -1;
    in.bytes(mesh.group_name[g], kMeshNameBytes);
  }
  for (int g = 0; g < kMeshItemGroups; ++g) {
    const int group = kMeshNamedGroups + g;
    clear_item_group(mesh, g);
    if (!mesh.group_present[group]) continue;
    mesh.node_count[group] = in.i32();
    mesh.triangle_count[group] = in.i32();
    if (!in.ok() || read_group_arrays(in, mesh, group, skip) != 1) return -1;
    transfer_item_tables(in, mesh, g);
  }
  // The laws follow the last present item group, so every group must have been read or skipped
  // before this.
  transfer_laws(in, mesh);
  if (!in.ok()) return -1;
  return read_mesh_extra(in, mesh);
}

// Every group's arrays and the extra points hold what their counts say.
bool arrays_match_counts(const MeshData& mesh) {
  // Only present groups are checked, because the writer writes counts and arrays only for those;
  // absent groups may hold anything.
  for (int g = 0; g < kMeshGroups; ++g) {
    if (!mesh.group_present[g]) continue;
    if (mesh.node_count[g] < 0 || mesh.triangle_count[g] < 0 ||
        mesh.nodes[g].size() != static_cast<std::size_t>(mesh.node_count[g]) ||
        mesh.triangles[g].size() != 3 * static_cast<std::size_t>(mesh.triangle_count[g]))
      return false;
  }
  return mesh.extra_point_count >= 0 &&
         mesh.extra_points.size() == static_cast<std::size_t>(mesh.extra_point_count);
}

}  // namespace

// Only the first six characters are compared; a magic not in the list gives 0.
int32_t parse_mesh_version(const char* magic) {
  static constexpr struct {
    const char* magic;
    int32_t version;
  } kVersions[] = {{"MES8.0", 80}, {"MES7.0", 70}, {"MES6.2", 62}, {"MES6.0", 60},
                   {"MES5.2", 52}, {"MES5.0", 50}, {"MES3.4", 34}};
  for (const auto& v : kVersions)
    if (std::strncmp(magic, v.magic, 6) == 0) return v.version;
  return 0;
}

int read_mesh_file(const std::string& path, MeshData& mesh) {
  return read_mesh_file_with_mode(path, mesh, 0);
}

int load_mesh_file(const std::string& path, MeshData& mesh) {
  return read_mesh_file_with_mode(path, mesh, 0);
}

// Releasing first means that even a 0 result, a file that cannot be opened, leaves the record
// without arrays. Allocation failure inside read_body becomes -1 like any other refusal.
int read_mesh_file_with_mode(const std::string& path, MeshData& mesh, int skip) {
  free_mesh_data(mesh);
  BinaryReader in(resolve_path(path));
  if (!in.is_open()) return 0;
  int result = -1;
  try {
    result = read_body(in, mesh, skip);
  } catch (const std::bad_alloc&) {
    result = -1;
  }
  if (result != 1) {
    set_last_error("not a readable surface mesh file: " + path);
    free_mesh_data(mesh);
  }
  return result;
}

int read_mesh_extra(BinaryReader& in, MeshData& mesh) {
  // Reset first so a file older than kExtraPointsVersion leaves no stale points behind.
  mesh.extra_point_count = 0;
  mesh.extra_points.clear();
  if (mesh.version < kExtraPointsVersion) return 1;
  int32_t count = in.i32();
  if (!in.ok() || read_or_skip_array(mesh.extra_points, count, in, 0) != 1) return -1;
  // The count is stored only after its points were read, so the record never names points it does
  // not hold.
  mesh.extra_point_count = count;
  return 1;
}

int read_or_skip_array(std::vector<Point3fData>& out, int64_t count, BinaryReader& in, int skip) {
  // Cleared first, so a skip or a refusal leaves the vector empty; the fits check runs before
  // resize so a count from the file cannot size more than the rest of the file holds.
  out.clear();
  if (!in.fits(count, kPointBytes)) return -1;
  if (skip) {
    in.skip(count * kPointBytes);
    return in.ok() ? 1 : -1;
  }
  try {
    out.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  for (Point3fData& p : out) {
    p.x = in.f32();
    p.y = in.f32();
    p.z = in.f32();
  }
  if (in.ok()) return 1;
  // Swapping with an empty vector gives back the capacity, which clear() would keep.
  std::vector<Point3fData>().swap(out);
  return -1;
}

int read_or_skip_array(std::vector<int32_t>& out, int64_t count, BinaryReader& in, int skip) {
  out.clear();
  if (!in.fits(count, 4)) return -1;
  if (skip) {
    in.skip(count * 4);
    return in.ok() ? 1 : -1;
  }
  try {
    out.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  in.i32s(out.data(), out.size());
  if (in.ok()) return 1;
  std::vector<int32_t>().swap(out);
  return -1;
}

int skip_mesh_group_arrays(const MeshData& mesh, BinaryReader& in, int group) {
  if (group < 0 || group >= kMeshGroups) return -1;
  // Triangles use kPointBytes too: 3 int32 are 12 bytes. Example: 10 nodes and 4 triangles give
  // 120 + 48 = 168 bytes. A negative result from checked_byte_count refuses the group.
  int64_t nodes = checked_byte_count(mesh.node_count[group], kPointBytes);
  int64_t triangles = checked_byte_count(mesh.triangle_count[group], kPointBytes);
  if (nodes < 0 || triangles < 0) return -1;
  in.skip(nodes + triangles);
  // Success here is 0, not the 1 the readers return.
  return in.ok() ? 0 : -1;
}

int seek_past_mesh_group(const MeshData& mesh, BinaryReader& in, int group) {
  return skip_mesh_group_arrays(mesh, in, group);
}

void probe_mesh_file(const std::string& path, int32_t& verdict) {
  verdict = 0;
  BinaryReader in(resolve_path(path));
  // Only the version-80 magic passes the probe; every other file keeps verdict 0.
  if (!in.is_open() || !in.magic("MES8.0", 6)) return;
  int32_t present[kMeshGroups];
  in.i32s(present, kMeshGroups);
  int32_t group0_nodes = 0;
  int32_t group0_triangles = 0;
  for (int g = 0; g < kMeshGroups && in.ok(); ++g) {
    if (!present[g]) continue;
    const bool named = g < kMeshNamedGroups;
    if (named) in.skip(4 + 8);  // group_int_value, group_real_value
    int32_t n = in.i32();
    int32_t m = in.i32();
    // Unlike the reader, the probe stops at the first refused group instead of going on.
    if (!in.ok() || n < 1 || m < 1) return;
    if (g == 0) {
      group0_nodes = n;
      group0_triangles = m;
    }
    // Steps over what the reader reads; a group that runs past the end of
    // the file makes it unreadable.
    in.skip(kPointBytes * n + kPointBytes * m + (named ? kMeshNameBytes : kMeshItemTableBytes));
  }
  // Group 0 must be present with nodes and triangles; otherwise its counts stay 0 and the verdict
  // stays 0.
  if (!in.ok() || group0_nodes < 1 || group0_triangles < 1) return;
  verdict = 1;
  // The law switches count only when the five law blocks after them are
  // all there.
  int32_t law_flags[kMeshLaws];
  in.i32s(law_flags, kMeshLaws);
  // Each block is 4 + 8 x (30 + 15 + 5 + 5) = 444 bytes.
  in.skip(kMeshLawBlockBytes * kMeshLaws);
  if (!in.ok()) return;
  for (int32_t flag : law_flags)
    if (flag) verdict = 2;
}

int write_mesh_file(const std::string& path, const MeshData& mesh) {
  // The writer takes counts and arrays from separate fields, so arrays that disagreed with their
  // counts would give a file whose counts do not describe its bytes.
  if (!arrays_match_counts(mesh)) {
    set_last_error("the surface mesh arrays do not match their counts");
    return -1;
  }
  return write_component_file(path, [&](BinaryWriter& out) {
    transfer(out, mesh.magic, sizeof mesh.magic);
    transfer(out, mesh.group_present, kMeshGroups);
    for (int g = 0; g < kMeshNamedGroups; ++g) {
      if (!mesh.group_present[g]) continue;
      out.i32(mesh.group_int_value[g]);
      out.f64(mesh.group_real_value[g]);
      out.i32(mesh.node_count[g]);
      out.i32(mesh.triangle_count[g]);
      write_points(out, mesh.nodes[g]);
      out.i32s(mesh.triangles[g].data(), mesh.triangles[g].size());
      out.bytes(mesh.group_name[g], kMeshNameBytes);
    }
    for (int g = 0; g < kMeshItemGroups; ++g) {
      const int group = kMeshNamedGroups + g;
      if (!mesh.group_present[group]) continue;
      out.i32(mesh.node_count[group]);
      out.i32(mesh.triangle_count[group]);
      write_points(out, mesh.nodes[group]);
      out.i32s(mesh.triangles[group].data(), mesh.triangles[group].size());
      transfer_item_tables(out, mesh, g);
    }
    transfer_laws(out, mesh);
    // The extra-point count and points are written after the laws, as read_mesh_extra reads them
    // for version 80 and up.
    write_mesh_extra(out, mesh);
  });
}

int write_mesh_extra(BinaryWriter& out, const MeshData& mesh) {
  // Refuses a count that disagrees with the vector, so the count written always matches the points
  // after it.
  if (mesh.extra_point_count < 0 ||
      mesh.extra_points.size() != static_cast<std::size_t>(mesh.extra_point_count))
    return -1;
  out.i32(mesh.extra_point_count);
  write_points(out, mesh.extra_points);
  return out.ok() ? 1 : -1;
}

// Releases the arrays only; counts, present flags, tables and laws keep their values.
void free_mesh_data(MeshData& mesh) {
  for (int g = 0; g < kMeshGroups; ++g) {
    std::vector<Point3fData>().swap(mesh.nodes[g]);
    std::vector<int32_t>().swap(mesh.triangles[g]);
  }
  std::vector<Point3fData>().swap(mesh.extra_points);
}

}  // namespace qv
