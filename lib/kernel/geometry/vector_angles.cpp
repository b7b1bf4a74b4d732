/*
 * Computes angles of vectors in degrees for float and double vectors, with shared templates doing
 * the work. Each plane rule picks a component pair and a sign test and hands them to
 * projected_angle, which takes the arccosine of the reference component over the projected length.
 * direction_angles chains two rules with a single-axis rotation about the origin between them.
 * make_turning_matrix_d joins one vector's yx angles with another's negated yx angles into one
 * matrix.
 */
#include "kernel/geometry/vector_angles.h"

#include <algorithm>
#include <cmath>

#include "kernel/core/constants.h"
#include "kernel/core/vector3.h"
#include "kernel/geometry/matrix.h"
#include "kernel/geometry/measures.h"
#include "kernel/geometry/point_rotations.h"
#include "kernel/geometry/rotation.h"

namespace qv {

using detail::widen;

namespace {

// Clamping stops rounding from pushing a dot product of unit vectors just past ±1, where acos
// would give NaN. For example, 1.0000001 becomes 1, so the angle is 0.
double acos_degrees(double cosine) { return std::acos(std::clamp(cosine, -1.0, 1.0)) * kRadiansToDegrees; }

// The angle that turns (u, w) onto +u, negated when `negate` holds; 0 when
// the projection is shorter than its limit.
double projected_angle(double u, double w, bool negate) {
  const double squared = u * u + w * w;
  // A shadow this short has no direction, so it counts as already lying on the reference axis.
  if (squared < kMinSquaredLength) return 0.0;
  // The ratio lies in -1..1, so theta is 0..180 before the sign is applied. For example, (u, w) =
  // (0, 1) gives 90.
  const double theta = acos_degrees(u / std::sqrt(squared));
  return negate ? -theta : theta;
}

// Each rule passes its reference component first and chooses its own sign test. For example, xy_x
// of (0, 1, 0) gives acos(0) = 90, which becomes -90 because y >= 0.
double xz_x(double x, double, double z) { return projected_angle(x, z, z < 0); }
double xy_x(double x, double y, double) { return projected_angle(x, y, y >= 0); }
double yz_y(double, double y, double z) { return projected_angle(y, z, z >= 0); }
double xy_y(double x, double y, double) { return projected_angle(y, x, x < 0); }
double yz_z(double, double y, double z) { return projected_angle(z, y, y < 0); }
double xz_z(double x, double, double z) { return projected_angle(z, x, x >= 0); }

// Lets one rule serve both Point3fData and Point3dData; float components widen to double when
// passed.
template <class P>
double angle_of(double (*rule)(double, double, double), const P& v) {
  return rule(v.x, v.y, v.z);
}

// Fixed centres for the single-vector turns below, so a vector turns about the origin rather than
// about some other point.
const Point3fData kOrigin{0, 0, 0};
const Point3dData kOriginD{0, 0, 0};

// v turned about the origin, stored in v's point type.
Point3fData turned_y(const Point3fData& v, float y) {
  Point3fData out;
  // The rotation helper takes a count, so a count of 1 turns only v.
  rotate_points_y(1, &v, kOrigin, y, &out);
  return out;
}
Point3dData turned_y(const Point3dData& v, double y) {
  Point3dData out;
  rotate_points_y_d(1, &v, kOriginD, y, &out);
  return out;
}
Point3fData turned_z(const Point3fData& v, float z) {
  Point3fData out;
  rotate_points_z(1, &v, kOrigin, z, &out);
  return out;
}
Point3dData turned_z(const Point3dData& v, double z) {
  Point3dData out;
  rotate_points_z_d(1, &v, kOriginD, z, &out);
  return out;
}

// The earlier angle q = earlier(v); v turned by it; the later angle p =
// later(turned v). Angles are stored in the point type's scalar before they
// are used or written, as each step hands them on.
template <class P, class S>
void direction_angles(const P& v, double (*earlier)(double, double, double), P (*turn)(const P&, S),
                      double (*later)(double, double, double), S* first, S* second) {
  // q is cast to S before the turn, so the float variants rotate by the same rounded angle they
  // later report in *second.
  const S q = static_cast<S>(angle_of(earlier, v));
  const P turned = turn(v, q);
  *first = static_cast<S>(angle_of(later, turned));
  *second = q;
}

template <class P, class S>
int vector_angle(const P& a, const P& b, S* out, int (*normalise)(const P&, P*)) {
  *out = 0;
  P ua, ub;
  // Either normalisation failing returns -1 and leaves *out at the zero written above. The ||
  // short-circuits, so ub is never filled when a fails.
  if (normalise(a, &ua) != 1 || normalise(b, &ub) != 1) return -1;
  *out = static_cast<S>(acos_degrees(dot(widen(ua), widen(ub))));
  return 1;
}

}  // namespace

// The normaliser is passed in, so the float and double entry points share one body.
int compute_vector_angle(const Point3fData& a, const Point3fData& b, float* out) {
  return vector_angle(a, b, out, normalise_vector);
}
int compute_vector_angle_d(const Point3dData& a, const Point3dData& b, double* out) {
  return vector_angle(a, b, out, normalise_vector_d);
}

// The twelve entry points apply six rules; each pair differs only in point type and in the cast of
// the result.
void compute_plane_angle_xz_x(const Point3fData& v, float* out) { *out = static_cast<float>(angle_of(xz_x, v)); }
void compute_plane_angle_xz_x_d(const Point3dData& v, double* out) { *out = angle_of(xz_x, v); }
void compute_plane_angle_xy_x(const Point3fData& v, float* out) { *out = static_cast<float>(angle_of(xy_x, v)); }
void compute_plane_angle_xy_x_d(const Point3dData& v, double* out) { *out = angle_of(xy_x, v); }
void compute_plane_angle_yz_y(const Point3fData& v, float* out) { *out = static_cast<float>(angle_of(yz_y, v)); }
void compute_plane_angle_yz_y_d(const Point3dData& v, double* out) { *out = angle_of(yz_y, v); }
void compute_plane_angle_xy_y(const Point3fData& v, float* out) { *out = static_cast<float>(angle_of(xy_y, v)); }
void compute_plane_angle_xy_y_d(const Point3dData& v, double* out) { *out = angle_of(xy_y, v); }
void compute_plane_angle_yz_z(const Point3fData& v, float* out) { *out = static_cast<float>(angle_of(yz_z, v)); }
void compute_plane_angle_yz_z_d(const Point3dData& v, double* out) { *out = angle_of(yz_z, v); }
void compute_plane_angle_xz_z(const Point3fData& v, float* out) { *out = static_cast<float>(angle_of(xz_z, v)); }
void compute_plane_angle_xz_z_d(const Point3dData& v, double* out) { *out = angle_of(xz_z, v); }

// In the float variant, turned_y rounds the intermediate vector to float before the second angle
// is taken. Its results can therefore differ slightly from the _d variant.
void compute_direction_angles_yx(const Point3fData& v, float* first, float* second) {
  direction_angles(v, xz_z, turned_y, yz_z, first, second);
}
void compute_direction_angles_yx_d(const Point3dData& v, double* first, double* second) {
  direction_angles(v, xz_z, turned_y, yz_z, first, second);
}
void compute_direction_angles_zx(const Point3fData& v, float* first, float* second) {
  direction_angles(v, xy_y, turned_z, yz_y, first, second);
}
void compute_direction_angles_zx_d(const Point3dData& v, double* first, double* second) {
  direction_angles(v, xy_y, turned_z, yz_y, first, second);
}
void compute_direction_angles_zy(const Point3fData& v, float* first, float* second) {
  direction_angles(v, xy_x, turned_z, xz_x, first, second);
}
void compute_direction_angles_zy_d(const Point3dData& v, double* first, double* second) {
  direction_angles(v, xy_x, turned_z, xz_x, first, second);
}

// Calling the forward function and then negating keeps exactly the forward rounding, because
// negating a float or double is exact.
void compute_direction_angles_inverse_yx(const Point3fData& v, float* first, float* second) {
  compute_direction_angles_yx(v, first, second);
  *first = -*first;
  *second = -*second;
}
void compute_direction_angles_inverse_yx_d(const Point3dData& v, double* first, double* second) {
  compute_direction_angles_yx_d(v, first, second);
  *first = -*first;
  *second = -*second;
}

void make_turning_matrix_d(const Point3dData& a, const Point3dData& b, Matrix4dData* out) {
  // Starting from the identity means a failed normalisation of either vector still leaves a usable
  // matrix in *out.
  make_identity_matrix_d(out);
  Point3dData ua, ub;
  if (normalise_vector_d(a, &ua) != 1 || normalise_vector_d(b, &ub) != 1) return;
  double pa, qa, pb, qb;
  compute_direction_angles_yx_d(ua, &pa, &qa);
  compute_direction_angles_inverse_yx_d(ub, &pb, &qb);
  Matrix4dData onto_z, from_z;
  make_rotation_yx_d(pa, qa, &onto_z);  // Ry(qa)·Rx(pa)
  make_rotation_xy_d(pb, qb, &from_z);  // Rx(pb)·Ry(qb)
  // With row vectors, the left operand is applied first, so ua is laid onto +z and then +z onto
  // ub. Swapping the operands would apply the turns in the other order.
  multiply_matrices_d(onto_z, from_z, out);
}

}  // namespace qv
