/*
 * Finds an outward direction and two area weights for a node pair from the free faces of the
 * tetras around each node. compute_node_pair_normal finds those tetras by scanning the whole
 * model, then hands them to detail::node_pair_normal, which the model builder calls directly with
 * its indexed lists. walk_free_faces extracts the free faces of the listed tetras. For each face
 * that touches the node, it adds the face's unit normal and its angle-weighted area share.
 */
#include "kernel/mesh/node_pair_normal.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "kernel/core/constants.h"
#include "kernel/core/vector3.h"
#include "kernel/geometry/measures.h"
#include "kernel/geometry/vector_angles.h"
#include "kernel/mesh/tetra_faces.h"

namespace qv {

using detail::Vec3;
using detail::widen;

namespace {

Point3fData minus(const Point3fData& p, const Point3fData& q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }

// The share of face `corner`'s area that belongs to its vertex k: area x
// angle at k / angle sum. false when an angle cannot be measured.
bool area_share(const Point3fData corner[3], int k, double* share) {
  // For an equilateral face of area 3, the three angles are equal, so each vertex's share is 1.
  float angles[3];
  for (int v = 0; v < 3; ++v) {
    const Point3fData& at = corner[v];
    if (compute_vector_angle(minus(corner[(v + 1) % 3], at), minus(corner[(v + 2) % 3], at), &angles[v]) != 1)
      return false;
  }
  const double sum = static_cast<double>(angles[0]) + angles[1] + angles[2];
  // A zero angle sum would divide by zero, so the face adds nothing.
  if (sum == 0) return false;
  float area;
  compute_triangle_area(corner, &area);
  *share = area * (angles[k] / sum);
  return true;
}

// Walks the free faces at `node` of the listed tetras: adds their unit
// normals to *normal (when given) and their area shares to *weight.
// false when memory fails.
bool walk_free_faces(const MeshModelData& model, int32_t node, const int32_t* around, int64_t count,
                     Vec3* normal, double* weight) {
  // Only the listed tetras are passed, so a face counts as free when none of these tetras shares
  // it, even if other tetras in the model do.
  std::vector<int32_t> subset;
  subset.reserve(4 * static_cast<std::size_t>(count));
  for (int64_t k = 0; k < count; ++k)
    subset.insert(subset.end(), model.tetras.begin() + 4 * static_cast<int64_t>(around[k]),
                  model.tetras.begin() + 4 * static_cast<int64_t>(around[k]) + 4);
  int32_t face_count = 0;
  std::vector<int32_t> owners, faces;
  if (extract_free_faces(model.node_count, static_cast<int>(count), subset.data(), nullptr, face_count, owners,
                         faces) != 1)
    return false;
  for (int32_t f = 0; f < face_count; ++f) {
    const int32_t* ids = &faces[3 * static_cast<std::size_t>(f)];
    int at = -1;
    for (int k = 0; k < 3; ++k)
      if (ids[k] == node) at = k;
    // Free faces that do not hold the node are skipped.
    if (at < 0) continue;
    const Point3fData corner[3] = {model.nodes[ids[0]], model.nodes[ids[1]], model.nodes[ids[2]]};
    Point3fData unit;
    // A face whose normal cannot be computed adds no direction but may still add weight.
    if (normal && compute_triangle_normal(corner, &unit) == 1) *normal = *normal + widen(unit);
    double share;
    if (area_share(corner, at, &share)) *weight += share;
  }
  return true;
}

}  // namespace

namespace detail {

int node_pair_normal(const MeshModelData& model, int32_t a, const int32_t* around_a, int64_t count_a,
                     int32_t b, const int32_t* around_b, int64_t count_b, float direction[3],
                     float weights[2]) {
  // The presets are written first, so the early return and every failure leave them in place.
  direction[0] = direction[1] = 0;
  direction[2] = 1;
  weights[0] = weights[1] = 0;
  // A node on no tetra returns success with the presets.
  if (count_a == 0 || count_b == 0) return 1;
  try {
    Vec3 normal{0, 0, 0};
    double weight_a = 0, weight_b = 0;
    if (!walk_free_faces(model, a, around_a, count_a, &normal, &weight_a) ||
        !walk_free_faces(model, b, around_b, count_b, nullptr, &weight_b))
      return -1;
    const double squared = dot(normal, normal);
    // Below kMinSquaredLength the normals are taken to cancel, and the preset (0, 0, 1) stays.
    if (squared > kMinSquaredLength) {
      const Point3fData unit = to_float(normal * (1.0 / std::sqrt(squared)));
      direction[0] = unit.x, direction[1] = unit.y, direction[2] = unit.z;
    }
    weights[0] = static_cast<float>(weight_a);
    weights[1] = static_cast<float>(weight_b);
    return 1;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

}  // namespace detail

int compute_node_pair_normal(const MeshModelData& model, const int32_t pair[2], float direction[3],
                             float weights[2]) {
  direction[0] = direction[1] = 0;
  direction[2] = 1;
  weights[0] = weights[1] = 0;
  // Every tetra's node numbers must lie within the model before the walks index nodes with them.
  if (!detail::tetras_within_model(model)) return -1;
  const int64_t tetra_count = model.tetra_count;
  try {
    std::vector<int32_t> around[2];
    for (int64_t t = 0; t < tetra_count; ++t)
      for (int side = 0; side < 2; ++side) {
        const auto first = model.tetras.begin() + 4 * t;
        // A tetra holding both nodes enters both lists. Ascending t yields the ascending order
        // that node_pair_normal expects.
        if (std::find(first, first + 4, pair[side]) != first + 4) around[side].push_back(static_cast<int32_t>(t));
      }
    return detail::node_pair_normal(model, pair[0], around[0].data(), static_cast<int64_t>(around[0].size()),
                                    pair[1], around[1].data(), static_cast<int64_t>(around[1].size()),
                                    direction, weights);
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

}  // namespace qv
