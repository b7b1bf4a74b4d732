/*
 * Offsets surface nodes along averaged triangle normals in two passes. The first adds each
 * triangle's normal to its three nodes and counts the triangle at each. The second turns each
 * node's mean into a unit direction and moves that node in a copy of the points, which replaces
 * moved only after both passes succeed.
 */
#include "kernel/mesh/surface_offset.h"

#include <algorithm>
#include <new>

#include "kernel/core/node_ids.h"
#include "kernel/core/vector3.h"
#include "kernel/geometry/measures.h"

namespace qv {

using detail::Vec3;
using detail::widen;

int offset_surface_nodes(int node_count, int triangle_count, const Point3fData* points,
                         const int32_t* triangles, const float* distance,
                         std::vector<Point3fData>& moved) {
  moved.clear();
  if (node_count <= 0) return -1;
  const int64_t corners = 3 * static_cast<int64_t>(std::max(triangle_count, 0));
  if (!detail::ids_below(triangles, corners, node_count)) return -1;
  try {
    std::vector<Vec3> sums(static_cast<std::size_t>(node_count), Vec3{0, 0, 0});
    std::vector<int32_t> counts(static_cast<std::size_t>(node_count), 0);
    for (int64_t t = 0; t < corners / 3; ++t) {
      const int32_t* nodes = triangles + 3 * t;
      const Point3fData corner[3] = {points[nodes[0]], points[nodes[1]], points[nodes[2]]};
      Point3dData normal;
      // A triangle without a normal still counts, shortening the mean: one good and one degenerate
      // triangle at a node give half the normal before normalising.
      const bool has_normal = compute_triangle_normal_fd(corner, &normal) == 1;
      for (int k = 0; k < 3; ++k) {
        if (has_normal) sums[nodes[k]] = sums[nodes[k]] + widen(normal);
        ++counts[nodes[k]];
      }
    }
    std::vector<Point3fData> out(points, points + node_count);
    for (int32_t n = 0; n < node_count; ++n) {
      if (counts[n] == 0) continue;
      Point3dData unit;
      normalise_vector_d(detail::to_double(sums[n] * (1.0 / counts[n])), &unit);
      // The offset is summed in double and rounded to float once.
      out[n] = detail::to_float(widen(points[n]) + widen(unit) * *distance);
    }
    moved = std::move(out);
    return 1;
  } catch (const std::bad_alloc&) {
    moved.clear();
    return -1;
  }
}

}  // namespace qv
