/*
 * Maps points and segments by the pivot transform through rotate_translate_points_d, and chains a
 * rotation onto an existing matrix with multiply_matrices_d.
 */
#include "kernel/geometry/pivot_transforms.h"

#include "kernel/core/vector3.h"
#include "kernel/geometry/matrix.h"
#include "kernel/geometry/measures.h"
#include "kernel/geometry/point_transforms.h"
#include "kernel/geometry/vector_angles.h"

namespace qv {

void transform_points_3x4(const Matrix4dData& m, const Point3dData& shift, const Point3dData& pivot, int n,
                          Point3fData* points) {
  // points is passed as both source and destination.
  rotate_translate_points_d(n, points, m, shift, pivot, points);
}

void transform_segment_3x4(const Matrix4dData& m, const Point3dData& shift, const Point3dData& pivot,
                           double* segment, double* direction, double* x_angle, double* y_angle) {
  // Endpoints are rounded to float before mapping, so the doubles written back carry float
  // precision.
  Point3fData ends[2];
  for (int k = 0; k < 2; ++k) {
    ends[k] = detail::to_float({segment[3 * k], segment[3 * k + 1], segment[3 * k + 2]});
  }
  rotate_translate_points_d(2, ends, m, shift, pivot, ends);
  Point3fData unit;
  compute_unit_direction(ends[0], ends[1], &unit);  // (0, 0, 1) when the ends meet
  float x, y;
  compute_direction_angles_yx(unit, &x, &y);
  for (int k = 0; k < 2; ++k) {
    segment[3 * k] = ends[k].x;
    segment[3 * k + 1] = ends[k].y;
    segment[3 * k + 2] = ends[k].z;
  }
  direction[0] = unit.x;
  direction[1] = unit.y;
  direction[2] = unit.z;
  *x_angle = x;
  *y_angle = y;
}

void compose_transforms_3x4(const Matrix4dData& m, double* point, Matrix4dData* n) {
  // m turns the point about the origin only; no pivot or shift is applied here.
  const detail::Vec3 turned = detail::row_times({point[0], point[1], point[2]}, m);
  point[0] = turned.x;
  point[1] = turned.y;
  point[2] = turned.z;
  multiply_matrices_d(*n, m, n);  // the product is formed apart, so n may be m
}

}  // namespace qv
