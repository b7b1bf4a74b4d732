/*
 * Builds plane equations from three points: one with an unnormalised normal and d on the right,
 * one with a unit normal and d on the left.
 */
#include "kernel/geometry/planes.h"

#include <cmath>

#include "kernel/core/constants.h"
#include "kernel/core/vector3.h"
#include "kernel/geometry/measures.h"

namespace qv {

using detail::Vec3;
using detail::widen;

int make_plane_through_points(const Point3dData* points, PlaneData* out, double* length) {
  const Vec3 p0 = widen(points[0]), p1 = widen(points[1]), p2 = widen(points[2]);
  // d = p0·(p1 x p2) equals normal·p0, so the equation holds at p0.
  const Vec3 normal = cross(p1 - p0, p2 - p0);
  *out = {normal.x, normal.y, normal.z, dot(p0, cross(p1, p2))};
  *length = 0.0;
  const double squared = dot(normal, normal);
  if (squared < kMinSquaredLength) return -1;
  *length = std::sqrt(squared);
  return 1;
}

int make_triangle_plane(const Point3dData* triangle, PlaneData* out) {
  PlaneData plane;
  if (compute_triangle_normal_d(triangle, &plane) != 1) return -1;
  // d = -n·p0 makes the expression zero at p0.
  plane.d = -(plane.a * triangle[0].x + plane.b * triangle[0].y + plane.c * triangle[0].z);
  *out = plane;
  return 1;
}

}  // namespace qv
