/*
 * Small measures over nodes indexed by caller ids: the mean normal of a fan around a centre, a
 * subset's centroid and the member nearest it, and whether ids lie on a triangle.
 * find_subset_centre_node builds on compute_subset_centroid, and list_covers_triangle builds on
 * triangle_has_node.
 */
#include "kernel/surface/surface_nodes.h"

#include "kernel/core/vector3.h"
#include "kernel/geometry/measures.h"

namespace qv {

using detail::Vec3;
using detail::widen;

void compute_fan_normal(const Point3fData* nodes, const Point3fData& centre, int pair_count,
                        const int32_t* pairs, Point3fData* out) {
  *out = {0, 0, 1};
  Vec3 sum{0, 0, 0};
  int found = 0;
  for (int64_t k = 0; k < pair_count; ++k) {
    const Point3fData triangle[3] = {centre, nodes[pairs[2 * k]], nodes[pairs[2 * k + 1]]};
    Point3fData normal;
    if (compute_triangle_normal(triangle, &normal) != 1) continue;
    sum = sum + widen(normal);
    ++found;
  }
  // Dividing by found, not pair_count, averages only the normals that exist. Two opposite unit
  // normals average to zero, and the result is not made unit.
  if (found > 0) *out = detail::to_float(sum * (1.0 / found));
}

void compute_subset_centroid(const Point3fData* nodes, int n, const int32_t* ids, Point3fData* out) {
  *out = {0, 0, 0};
  if (n <= 0) return;
  // The sums stay in float, while find_subset_centre_node compares distances in double.
  Point3fData sum{0, 0, 0};
  for (int k = 0; k < n; ++k) {
    sum.x += nodes[ids[k]].x;
    sum.y += nodes[ids[k]].y;
    sum.z += nodes[ids[k]].z;
  }
  *out = {sum.x / n, sum.y / n, sum.z / n};
}

void find_subset_centre_node(const Point3fData* nodes, int n, const int32_t* ids, int32_t* out) {
  *out = -1;
  if (n <= 0) return;
  Point3fData centre;
  compute_subset_centroid(nodes, n, ids, &centre);
  double best = 0;
  for (int k = 0; k < n; ++k) {
    const Vec3 d = widen(nodes[ids[k]]) - widen(centre);
    const double squared = dot(d, d);
    // k == 0 seeds the search, and the strict < keeps the earlier id on a tie.
    if (k == 0 || squared < best) {
      best = squared;
      *out = ids[k];
    }
  }
}

int triangle_has_node(const int32_t* triangle, int32_t node) {
  return (triangle[0] == node || triangle[1] == node || triangle[2] == node) ? 1 : 0;
}

int list_covers_triangle(int length, const int32_t* list, const int32_t* triangle) {
  int covered = 0;
  // This counts list entries, not distinct nodes, so the list {5, 5, 5} covers any triangle
  // holding node 5.
  for (int k = 0; k < length; ++k) covered += triangle_has_node(triangle, list[k]);
  return covered >= 3 ? 1 : 0;
}

}  // namespace qv
