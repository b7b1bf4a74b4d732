/*
 * Builds each turn as a double matrix from the elementary builders of rotation.h, multiplies them
 * with multiply_matrices_d, and hands the result to transform_points or transform_points_d, which
 * map each point about the centre. Points are row vectors and a product A·B applies A first, so
 * product(rotation_x(x), rotation_y(y)) turns about x, then y. The depth functions skip the full
 * transform and keep only the z of each centred, turned point.
 */
#include "kernel/geometry/point_rotations.h"

#include "kernel/core/vector3.h"
#include "kernel/geometry/matrix.h"
#include "kernel/geometry/point_transforms.h"
#include "kernel/geometry/rotation.h"

namespace qv {

namespace {

// Builders return matrices by value so products can be nested in one expression.
Matrix4dData rotation_x(double degrees) {
  Matrix4dData m;
  make_rotation_x_d(degrees, &m);
  return m;
}

Matrix4dData rotation_y(double degrees) {
  Matrix4dData m;
  make_rotation_y_d(degrees, &m);
  return m;
}

Matrix4dData rotation_z(double degrees) {
  Matrix4dData m;
  make_rotation_z_d(degrees, &m);
  return m;
}

// a·b: a acts first on the row-vector points.
Matrix4dData product(const Matrix4dData& a, const Matrix4dData& b) {
  Matrix4dData out;
  multiply_matrices_d(a, b, &out);
  return out;
}

// Built here because make_scale_matrix_d takes a float factor; filling the diagonal directly keeps
// a double factor unrounded. Row and column 3 stay as in the identity.
Matrix4dData uniform_scale(double factor) {
  Matrix4dData m;
  make_identity_matrix_d(&m);
  for (int k = 0; k < 3; ++k) m.m[k][k] = factor;
  return m;
}

// Float angles widen exactly, so one double builder serves both twins.
void apply(const Matrix4dData& m, int n, const Point3fData* points, const Point3fData& centre, Point3fData* out) {
  transform_points(m, n, points, centre, out);
}

// The double overload, chosen by the point type.
void apply(const Matrix4dData& m, int n, const Point3dData* points, const Point3dData& centre, Point3dData* out) {
  transform_points_d(m, n, points, centre, out);
}

// z of (p - c)·M for every point, relative to the centre.
void depths(const Matrix4dData& m, int n, const Point3fData* points, const Point3fData& centre, float* out) {
  // The centre is widened once and subtracted in double; it is not added back, so each result is a
  // depth relative to it.
  const detail::Vec3 c = detail::widen(centre);
  for (int k = 0; k < n; ++k) {
    out[k] = static_cast<float>(detail::row_times(detail::widen(points[k]) - c, m).z);
  }
}

}  // namespace

void rotate_points_x(int n, const Point3fData* points, const Point3fData& centre, float x, Point3fData* out) {
  apply(rotation_x(x), n, points, centre, out);
}
void rotate_points_x_d(int n, const Point3dData* points, const Point3dData& centre, double x, Point3dData* out) {
  apply(rotation_x(x), n, points, centre, out);
}
void rotate_points_y(int n, const Point3fData* points, const Point3fData& centre, float y, Point3fData* out) {
  apply(rotation_y(y), n, points, centre, out);
}
void rotate_points_y_d(int n, const Point3dData* points, const Point3dData& centre, double y, Point3dData* out) {
  apply(rotation_y(y), n, points, centre, out);
}
void rotate_points_z(int n, const Point3fData* points, const Point3fData& centre, float z, Point3fData* out) {
  apply(rotation_z(z), n, points, centre, out);
}
void rotate_points_z_d(int n, const Point3dData* points, const Point3dData& centre, double z, Point3dData* out) {
  apply(rotation_z(z), n, points, centre, out);
}

void rotate_points_xy(int n, const Point3fData* points, const Point3fData& centre, float x, float y,
                      Point3fData* out) {
  // Rx acts first, then Ry.
  apply(product(rotation_x(x), rotation_y(y)), n, points, centre, out);
}
void rotate_points_xy_d(int n, const Point3dData* points, const Point3dData& centre, double x, double y,
                        Point3dData* out) {
  apply(product(rotation_x(x), rotation_y(y)), n, points, centre, out);
}
void rotate_points_yx(int n, const Point3fData* points, const Point3fData& centre, float x, float y,
                      Point3fData* out) {
  // The angles arrive as x, y but the matrix is Ry·Rx, so y acts first.
  apply(product(rotation_y(y), rotation_x(x)), n, points, centre, out);
}
void rotate_points_yx_d(int n, const Point3dData* points, const Point3dData& centre, double x, double y,
                        Point3dData* out) {
  apply(product(rotation_y(y), rotation_x(x)), n, points, centre, out);
}
void rotate_points_zx(int n, const Point3fData* points, const Point3fData& centre, float x, float z,
                      Point3fData* out) {
  // Rz acts first, then Rx, though the angles arrive x before z.
  apply(product(rotation_z(z), rotation_x(x)), n, points, centre, out);
}
void rotate_points_zx_d(int n, const Point3dData* points, const Point3dData& centre, double x, double z,
                        Point3dData* out) {
  apply(product(rotation_z(z), rotation_x(x)), n, points, centre, out);
}
void rotate_points_zy(int n, const Point3fData* points, const Point3fData& centre, float y, float z,
                      Point3fData* out) {
  apply(product(rotation_z(z), rotation_y(y)), n, points, centre, out);
}
void rotate_points_zy_d(int n, const Point3dData* points, const Point3dData& centre, double y, double z,
                        Point3dData* out) {
  apply(product(rotation_z(z), rotation_y(y)), n, points, centre, out);
}

void rotate_points_xyz(int n, const Point3fData* points, const Point3fData& centre, float x, float y, float z,
                       Point3fData* out) {
  // x acts first, then y, then z.
  apply(product(product(rotation_x(x), rotation_y(y)), rotation_z(z)), n, points, centre, out);
}
void rotate_points_xyz_d(int n, const Point3dData* points, const Point3dData& centre, double x, double y,
                         double z, Point3dData* out) {
  apply(product(product(rotation_x(x), rotation_y(y)), rotation_z(z)), n, points, centre, out);
}

void rotate_points_xy_scale(int n, const Point3fData* points, const Point3fData& centre, float x, float y,
                            float factor, Point3fData* out) {
  // The scale comes last, after both turns.
  apply(product(product(rotation_x(x), rotation_y(y)), uniform_scale(factor)), n, points, centre, out);
}
void rotate_points_xy_scale_d(int n, const Point3dData* points, const Point3dData& centre, double x, double y,
                              double factor, Point3dData* out) {
  apply(product(product(rotation_x(x), rotation_y(y)), uniform_scale(factor)), n, points, centre, out);
}

void compute_rotated_depths(int n, const Point3fData* points, const Point3fData& centre, float x, float y,
                            float* out) {
  // The same matrix as rotate_points_yx: y turns first, then x.
  depths(product(rotation_y(y), rotation_x(x)), n, points, centre, out);
}

void compute_rotated_depths_negated(int n, const Point3fData* points, const Point3fData& centre, float x,
                                    float y, float* out) {
  // Both angles are negated but the order stays y first, then x.
  depths(product(rotation_y(-y), rotation_x(-x)), n, points, centre, out);
}

}  // namespace qv
