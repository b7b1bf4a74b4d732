// Angles of vectors, in degrees (radians x 57.29577951; arccosine arguments
// clamped to [-1, 1]): the angle between two vectors, the projected angles
// that turn a vector's shadow on a coordinate plane onto an axis, and the
// direction angles of two successive axis rotations that lay a direction
// onto an axis, with the matrix built from them that turns one direction
// into another.
//
// Rotations are the Rx, Ry, Rz of rotation.h with points as row vectors.
// Plain variants take float vectors and give floats (worked in double,
// rounded once); _d variants are double throughout.
#pragma once

#include "kernel/core/records.h"

namespace qv {

// Angle between a and b in 0..180 into *out (preset 0). 1; -1 when either
// vector's squared length is below 1e-20.
int compute_vector_angle(const Point3fData& a, const Point3fData& b, float* out);
int compute_vector_angle_d(const Point3dData& a, const Point3dData& b, double* out);

// Projected angles. Each projects v on a coordinate plane (reference
// component u, other component w) and writes theta = acos(u / sqrt(u^2 +
// w^2)), negated by the rule below (a zero component counts as
// non-negative), or 0 when u^2 + w^2 < 1e-20. The rotation by theta about
// the plane's third axis brings the projection onto the positive reference
// axis.
//   xz_x: plane x-z onto +x by Ry, negated when z < 0
//   xy_x: plane x-y onto +x by Rz, negated when y >= 0
//   yz_y: plane y-z onto +y by Rx, negated when z >= 0
//   xy_y: plane x-y onto +y by Rz, negated when x < 0
//   yz_z: plane y-z onto +z by Rx, negated when y < 0
//   xz_z: plane x-z onto +z by Ry, negated when x >= 0
void compute_plane_angle_xz_x(const Point3fData& v, float* out);
void compute_plane_angle_xz_x_d(const Point3dData& v, double* out);
void compute_plane_angle_xy_x(const Point3fData& v, float* out);
void compute_plane_angle_xy_x_d(const Point3dData& v, double* out);
void compute_plane_angle_yz_y(const Point3fData& v, float* out);
void compute_plane_angle_yz_y_d(const Point3dData& v, double* out);
void compute_plane_angle_xy_y(const Point3fData& v, float* out);
void compute_plane_angle_xy_y_d(const Point3dData& v, double* out);
void compute_plane_angle_yz_z(const Point3fData& v, float* out);
void compute_plane_angle_yz_z_d(const Point3dData& v, double* out);
void compute_plane_angle_xz_z(const Point3fData& v, float* out);
void compute_plane_angle_xz_z_d(const Point3dData& v, double* out);

// Direction angles of v, named in axis order, so they feed the two-axis
// rotation builders directly. *first is the angle of the later rotation,
// *second that of the earlier one:
//   yx: q = xz_z(v), p = yz_z(v·Ry(q));  v·Ry(q)·Rx(p) lies along +z;
//       (first, second) = (x, y) = (p, q), and make_rotation_yx(p, q)
//       turns v onto +z
//   zx: q = xy_y(v), p = yz_y(v·Rz(q));  v·Rz(q)·Rx(p) lies along +y;
//       (x, z) = (p, q)
//   zy: q = xy_x(v), p = xz_x(v·Rz(q));  v·Rz(q)·Ry(p) lies along +x;
//       (y, z) = (p, q)
//   inverse_yx: the yx angles negated, so +z·Rx(-p)·Ry(-q) lies along v.
// The intermediate vector is stored in the point type. A zero vector gives
// (0, 0).
void compute_direction_angles_yx(const Point3fData& v, float* first, float* second);
void compute_direction_angles_yx_d(const Point3dData& v, double* first, double* second);
void compute_direction_angles_zx(const Point3fData& v, float* first, float* second);
void compute_direction_angles_zx_d(const Point3dData& v, double* first, double* second);
void compute_direction_angles_zy(const Point3fData& v, float* first, float* second);
void compute_direction_angles_zy_d(const Point3dData& v, double* first, double* second);
void compute_direction_angles_inverse_yx(const Point3fData& v, float* first, float* second);
void compute_direction_angles_inverse_yx_d(const Point3dData& v, double* first, double* second);

// A rotation matrix with (a / |a|)·M = b / |b|: Ry(qa)·Rx(pa) turns a onto
// +z and Rx(-pb)·Ry(-qb) turns +z onto b (yx direction angles). The
// identity when either vector's squared length is below 1e-20.
void make_turning_matrix_d(const Point3dData& a, const Point3dData& b, Matrix4dData* out);

}  // namespace qv
