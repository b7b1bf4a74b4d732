/*
 * Validates and resets the mesh records and compacts a model's nodes. The local checks
 * nodes_in_range and holds compare each array's length with count times width before anything is
 * indexed, and nodes_in_range also passes the node numbers to detail::ids_below.
 * tetras_within_model and compact_mesh_nodes run these checks before they read tetras or triangles
 * by index. compact_mesh_nodes marks the used nodes, numbers them in ascending old order, then
 * copies those nodes and rewrites the element arrays through the new numbers.
 */
#include "kernel/mesh/mesh_model.h"

#include <new>

#include "kernel/core/node_ids.h"

namespace qv {
namespace {

// Whether `elements` holds `count` elements of `width` node numbers, all
// below `node_count`.
bool nodes_in_range(const std::vector<int32_t>& elements, int32_t count, int width,
                    int32_t node_count) {
  // A negative count fails before the cast. The product is taken in std::size_t, so count * width
  // cannot wrap in int.
  if (count < 0 || elements.size() < static_cast<std::size_t>(count) * width) return false;
  return detail::ids_below(elements.data(), static_cast<int64_t>(count) * width, node_count);
}

template <typename T>
bool holds(const std::vector<T>& array, int64_t count, int width = 1) {
  return count >= 0 && array.size() >= static_cast<std::size_t>(count) * width;
}

}  // namespace

void init_mesh_model(MeshModelData& model) { model = MeshModelData(); }
void init_grouped_mesh(GroupedMeshData& mesh) { mesh = GroupedMeshData(); }
void init_group_counts(GroupCountData& counts) { counts = GroupCountData(); }

// Assigning a fresh record releases the arrays as well as clearing them.
void free_mesh_model(MeshModelData& model) { model = MeshModelData(); }
void free_grouped_mesh(GroupedMeshData& mesh) { mesh = GroupedMeshData(); }
void free_group_counts(GroupCountData& counts) { counts = GroupCountData(); }

int check_grouped_mesh(const GroupedMeshData& mesh) {
  // Only lengths are checked here: node numbers inside tetras and triangles are not compared with
  // node_count. A negative count makes holds false, so it also gives -1.
  if (mesh.group_count < 0 || mesh.group_count > kMaxMeshGroups) return -1;
  bool ok = holds(mesh.nodes, mesh.node_count) && holds(mesh.tetras, mesh.tetra_count, 4) &&
            holds(mesh.tetra_properties, mesh.tetra_count) &&
            holds(mesh.triangles, mesh.triangle_count, 3) &&
            holds(mesh.triangle_properties, mesh.triangle_count, 2) &&
            holds(mesh.side_rules, mesh.side_rule_count, 3);
  return ok ? 1 : -1;
}

namespace detail {

bool tetras_within_model(const MeshModelData& model) {
  return holds(model.nodes, model.node_count) && nodes_in_range(model.tetras, model.tetra_count, 4, model.node_count);
}

}  // namespace detail

int compact_mesh_nodes(const MeshModelData& source, MeshModelData& out) {
  out.nodes.clear();
  out.tetras.clear();
  out.triangles.clear();
  out.tetra_materials.clear();
  out.triangle_materials.clear();
  out.node_count = out.tetra_count = out.triangle_count = 0;
  // Nothing to keep: out stays empty, since its arrays were cleared above, and 0 is returned.
  if (source.node_count <= 0 || (source.tetra_count <= 0 && source.triangle_count <= 0)) return 0;
  const int32_t tetra_count = source.tetra_count > 0 ? source.tetra_count : 0;
  const int32_t triangle_count = source.triangle_count > 0 ? source.triangle_count : 0;
  if (!holds(source.nodes, source.node_count) ||
      !nodes_in_range(source.tetras, tetra_count, 4, source.node_count) ||
      !nodes_in_range(source.triangles, triangle_count, 3, source.node_count))
    return -1;
  try {
    // -1 marks an unused node and 0 a used one for now; the loop below replaces each 0 with the
    // next new number. With node_count 5 and nodes 1, 3 and 4 used, this gives {-1, 0, -1, 1, 2}.
    std::vector<int32_t> new_number(static_cast<std::size_t>(source.node_count), -1);
    for (std::size_t k = 0; k < 4 * static_cast<std::size_t>(tetra_count); ++k)
      new_number[source.tetras[k]] = 0;
    for (std::size_t k = 0; k < 3 * static_cast<std::size_t>(triangle_count); ++k)
      new_number[source.triangles[k]] = 0;
    int32_t used = 0;
    for (int32_t& n : new_number)
      if (n == 0) n = used++;
    std::vector<Point3fData> nodes;
    nodes.reserve(static_cast<std::size_t>(used));
    // Old numbers are walked upward, in the same order the new numbers were handed out, so
    // nodes[new_number[old]] is source.nodes[old].
    for (int32_t old = 0; old < source.node_count; ++old)
      if (new_number[old] >= 0) nodes.push_back(source.nodes[old]);
    auto renumber = [&](const std::vector<int32_t>& elements, std::size_t size) {
      // Only the counted prefix is copied, so entries past count * width in the source are
      // dropped.
      std::vector<int32_t> result(elements.begin(), elements.begin() + size);
      for (int32_t& n : result) n = new_number[n];
      return result;
    };
    out.tetras = renumber(source.tetras, 4 * static_cast<std::size_t>(tetra_count));
    out.triangles = renumber(source.triangles, 3 * static_cast<std::size_t>(triangle_count));
    out.nodes = std::move(nodes);
  } catch (const std::bad_alloc&) {
    // Resets the whole record, counts included, so a failure leaves no partial arrays.
    free_mesh_model(out);
    return -1;
  }
  // Counts are written only after every array has been built.
  out.node_count = static_cast<int32_t>(out.nodes.size());
  out.tetra_count = source.tetra_count;
  out.triangle_count = source.triangle_count;
  return 1;
}

}  // namespace qv
