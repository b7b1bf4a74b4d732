/*
 * Prepares and finishes a batch-mesher run for the head queue entry. Before the run,
 * write_icem_replay_script turns the entry's settings and mesh files into a script, and
 * write_stl_surfaces writes each usable surface group as a binary STL in the work folder; both
 * find the entry's files through head_component. After the run, import_fidap_mesh reads the
 * exported tetrahedral mesh, extracts region boundaries and writes the result through
 * write_mesh_geom into the entry's geometry file. delete_icem_work_files removes the run's
 * leftovers. Failures come back only as false, with fits_text_buffer also recording a last-error
 * text.
 */
#include "jobdeck/icem_route.h"

#include <cstdio>
#include <vector>

#include "common/component_names.h"
#include "common/files/file_ops.h"
#include "common/files/paths.h"
#include "kernel/formats/fidap_reader.h"
#include "kernel/formats/icem_script.h"
#include "kernel/formats/stl_file.h"
#include "kernel/geometry/measures.h"
#include "kernel/mesh/region_boundaries.h"
#include "platform/files/files.h"
#include "platform/last_error.h"
#include "project/component_io.h"
#include "project/magics.h"
#include "project/model/mesh_file.h"
#include "project/set_file.h"

namespace jobdeck {
namespace {

// The head entry's component with extension `ext`; false when the queue is
// empty or the name cannot be made.
bool head_component(const RunnerState& state, std::string_view ext, std::string& out) {
  // Both the count and the list are checked, so an empty or not yet filled list is never indexed
  // at element 0.
  if (state.queue_count < 1 || state.queue_paths.empty()) return false;
  return qv::replace_extension(state.queue_paths[0], ext, out) == 1;
}

// Texts the script writer takes into fixed buffers: too long is refused.
bool fits_text_buffer(const std::string& text) {
  // A text of exactly kMaxPathBytes bytes still passes. One byte more is refused, and the
  // offending text is kept as the last error.
  if (text.size() <= qv::kMaxPathBytes) return true;
  qv::set_last_error("path too long: " + text);
  return false;
}

// The mesh part of a model file as the ICEM route leaves it.
struct ImportedMesh {
  int32_t node_count = 0;
  int32_t tetra_count = 0;
  int32_t region_count = 0;
  int32_t triangle_count = 0;
  // distinct_pairs is read two values per pair by write_mesh_geom, so it must hold at least 2 *
  // pair_count entries.
  int32_t pair_count = 0;
  std::vector<qv::Point3fData> coordinates;
  std::vector<int32_t> tetras;
  std::vector<int32_t> tetra_regions;
  std::vector<int32_t> triangles;
  std::vector<int32_t> triangle_pairs;
  std::vector<int32_t> distinct_pairs;
};

// The header order is fixed: magic, model flag, then the node, tetra, triangle, region and pair
// counts, then a zero record count. A reader depends on exactly this sequence.
void write_mesh_geom(qv::BinaryWriter& out, const ImportedMesh& m) {
  out.magic(qv::kGeomMagic);
  out.i32(0);  // model flag: mesh only
  out.i32(m.node_count);
  out.i32(m.tetra_count);
  out.i32(m.triangle_count);
  out.i32(m.region_count);
  out.i32(m.pair_count);
  out.i32(0);  // special-material records
  // One -1 is written per region, so the header grows by region_count integers.
  for (int32_t g = 0; g < m.region_count; ++g) out.i32(-1);
  // Coordinates are written as single-precision floats, while the centre below is written as
  // doubles.
  for (const qv::Point3fData& p : m.coordinates) {
    out.f32(p.x);
    out.f32(p.y);
    out.f32(p.z);
  }
  out.i32s(m.tetras.data(), m.tetras.size());
  out.i32s(m.tetra_regions.data(), m.tetra_regions.size());
  out.i32s(m.triangles.data(), m.triangles.size());
  out.i32s(m.triangle_pairs.data(), m.triangle_pairs.size());
  // Each pair becomes three integers: its two values and a trailing 0.
  for (int32_t p = 0; p < m.pair_count; ++p) {
    out.i32(m.distinct_pairs[2 * p]);
    out.i32(m.distinct_pairs[2 * p + 1]);
    out.i32(0);
  }
  // The centroid over node_count nodes follows, then a 4x4 identity matrix as 16 doubles, row by
  // row.
  qv::Point3fData centre{};
  qv::compute_centroid(m.node_count, m.coordinates.data(), &centre);
  out.f64(centre.x);
  out.f64(centre.y);
  out.f64(centre.z);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.f64(r == c ? 1.0 : 0.0);
}

}  // namespace

bool write_icem_replay_script(const RunnerState& state) {
  std::string set_path;
  std::string mesh_path;
  // Both names are made before anything is read, so an empty queue fails here without touching a
  // file.
  if (!head_component(state, qv::kExtSet, set_path) || !head_component(state, qv::kExtMesh, mesh_path))
    return false;
  qv::SetData settings{};
  if (qv::read_set_file(set_path, settings) != 1) return false;
  qv::MeshData mesh;
  if (qv::read_mesh_file(mesh_path, mesh) != 1) return false;

  // Regions are the indices of present groups in ascending order: with groups 0, 3 and 7 present,
  // regions is {0, 3, 7}.
  std::vector<int32_t> regions;
  for (int32_t g = 0; g < qv::kMeshGroups; ++g)
    if (mesh.group_present[g]) regions.push_back(g);

  qv::IcemScriptData script;
  script.script_path = state.replay_script_path;
  script.model_name = state.work_base_name;
  script.install_folder = state.icem_folder;
  script.output_name = state.work_base_name;
  script.version = state.icem_version;
  script.regions = regions;
  // Only intersect mode 2 turns intersect_all on; every other mode gives 0.
  script.intersect_all = settings.intersect_mode == 2 ? 1 : 0;
  script.sizes = {settings.mesh_gref, settings.mesh_gmax, settings.mesh_gnat};
  script.curve_flags = settings.region_curve_flags;
  script.scale_factors = settings.region_scale_factors;
  script.box_sizes = settings.region_box_sizes;
  script.box_flags = settings.region_box_flags;
  script.keep_stock = 0;
  script.processor_count = settings.processor_count;
  script.edge_factor = settings.edge_factor;
  script.points = mesh.extra_points;
  // The three texts are checked in order, and the first one that is too long stops the chain
  // before the writer runs. output_name is the same text as model_name, so it needs no check of
  // its own.
  const bool written = fits_text_buffer(script.script_path) && fits_text_buffer(script.model_name) &&
                       fits_text_buffer(script.install_folder) && qv::write_icem_script(script) == 1;
  // Freed whether or not the script was written.
  qv::free_mesh_data(mesh);
  return written;
}

bool write_stl_surfaces(const RunnerState& state) {
  std::string mesh_path;
  if (!head_component(state, qv::kExtMesh, mesh_path)) return false;
  qv::MeshData mesh;
  if (qv::read_mesh_file(mesh_path, mesh) != 1) return false;
  const std::string base = state.work_folder + state.work_base_name;
  for (int g = 0; g < qv::kMeshGroups; ++g) {
    // A group gets a file only when it is present and has at least one node and one triangle.
    // Skipped groups leave no file behind.
    if (!mesh.group_present[g] || mesh.node_count[g] < 1 || mesh.triangle_count[g] < 1) continue;
    char extension[8];
    // The group number is written in two digits: group 5 gives ".st05" and group 13 gives ".st13",
    // both well inside the 8-byte buffer.
    std::snprintf(extension, sizeof extension, ".st%02d", g);
    qv::StlData stl;
    // A name that cannot be made skips only this group. A failed write, by contrast, ends the
    // whole call and leaves the files already written in place.
    if (qv::replace_extension(base, extension, stl.path) != 1) continue;
    stl.triangle_count = mesh.triangle_count[g];
    stl.points = mesh.nodes[g];
    stl.triangles = mesh.triangles[g];
    if (qv::write_binary_stl_file(stl) != 1) {
      qv::free_mesh_data(mesh);
      return false;
    }
  }
  qv::free_mesh_data(mesh);
  return true;
}

bool import_fidap_mesh(const RunnerState& state) {
  std::string geom_path;
  if (!head_component(state, qv::kExtGeom, geom_path)) return false;
  ImportedMesh m;
  // The reader's tetra list is kept apart because extract_region_boundaries builds m.tetras from
  // it, together with the triangles and pairs.
  std::vector<int32_t> file_tetras;
  if (qv::read_fidap_file(qv::resolve_path(state.fidap_file_path), m.node_count, m.tetra_count,
                          m.region_count, m.coordinates, file_tetras, m.tetra_regions) != 1)
    return false;
  // A reader or extraction failure returns before the geometry file is touched.
  if (qv::extract_region_boundaries(m.node_count, m.tetra_count, file_tetras.data(),
                                    m.tetra_regions.data(), m.coordinates.data(), m.triangle_count,
                                    m.pair_count, m.tetras, m.triangles, m.triangle_pairs,
                                    m.distinct_pairs) != 1)
    return false;
  // write_component_file receives a writer callback, so the whole layout of the file comes from
  // write_mesh_geom.
  return qv::write_component_file(geom_path, [&](qv::BinaryWriter& out) { write_mesh_geom(out, m); }) == 1;
}

void delete_icem_work_files(const RunnerState& state) {
  const std::string base = state.work_folder + state.work_base_name;
  // Each extension is appended to the work folder plus base name. Deletion results are ignored, so
  // a missing file does not stop the rest.
  for (std::string_view extension : kIcemWorkExtensions) qv::delete_file(base + std::string(extension));
  qv::delete_file(state.replay_script_path);
  qv::delete_file(state.fidap_file_path);
}

}  // namespace jobdeck
