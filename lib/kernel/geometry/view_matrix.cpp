/*
 * Edits and reads float 4x4 view matrices whose rows 0-2 hold the axis vectors. rotate_view_matrix
 * widens the matrix to double, multiplies it by a rotation and narrows it back.
 * compute_euler_angles reads its angles from the upper 3x3 block. The remaining functions treat
 * each axis row on its own.
 */
#include "kernel/geometry/view_matrix.h"

#include <algorithm>
#include <cmath>

#include "kernel/core/constants.h"
#include "kernel/geometry/matrix.h"
#include "kernel/geometry/matrix_convert.h"
#include "kernel/geometry/measures.h"
#include "kernel/geometry/rotation.h"

namespace qv {

namespace {

Point3fData axis_row(const Matrix4fData& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

void set_axis_row(Matrix4fData* m, int row, const Point3fData& v) {
  m->m[row][0] = v.x;
  m->m[row][1] = v.y;
  m->m[row][2] = v.z;
}

double clamped_asin(double value) { return std::asin(std::clamp(value, -1.0, 1.0)); }

}  // namespace

void rotate_view_matrix(float x, float y, float z, Matrix4fData* m) {
  Matrix4dData rotation;
  make_rotation_xyz(x, y, z, &rotation);
  Matrix4dData turned;
  multiply_matrices_d(detail::widen(*m), rotation, &turned);
  *m = detail::narrow(turned);
}

void compute_euler_angles(const Matrix4fData& matrix, float* x, float* y, float* z) {
  const auto& m = matrix.m;
  // b comes from entry [0][2] alone. Its cosine c then divides out of the entries that also depend
  // on the other angles.
  const double beta = -clamped_asin(m[0][2]);
  const double c = std::cos(beta);
  double ax, az;
  // Near gimbal lock, dividing by c would blow up, so x is fixed at 0 and z is read from row 1
  // instead.
  if (std::fabs(c) >= kMinDirectionLimit) {
    ax = clamped_asin(m[1][2] / c) * kRadiansToDegrees;
    // asin only gives -90..90, so a negative [2][2] moves x into the other half. For example, 30
    // becomes 150.
    if (m[2][2] < 0) ax = 180 - ax;
    az = -std::atan2(m[0][1], m[0][0]) * kRadiansToDegrees;
  } else {
    ax = 0.0;
    az = -std::atan2(-m[1][0], m[1][1]) * kRadiansToDegrees;
  }
  *x = static_cast<float>(ax);
  *y = static_cast<float>(beta * kRadiansToDegrees);
  *z = static_cast<float>(az);
}

void compute_matrix_scale(const Matrix4fData& m, float* out) {
  double sum = 0.0;
  for (int row = 0; row < 3; ++row) {
    const Point3fData v = axis_row(m, row);
    sum += std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
  }
  *out = static_cast<float>(sum / 3);
}

void normalise_matrix_axes(const Matrix4fData& m, Matrix4fData* out) {
  // Copying m first keeps the fourth column and row. Working in a local copy lets out be m itself.
  Matrix4fData result = m;
  for (int row = 0; row < 3; ++row) {
    Point3fData unit;
    normalise_vector(axis_row(m, row), &unit);
    set_axis_row(&result, row, unit);
  }
  *out = result;
}

void scale_matrix_axes(const Matrix4fData& m, float factor, Matrix4fData* out) {
  Matrix4fData result = m;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) result.m[row][col] = m.m[row][col] * factor;
  }
  *out = result;
}

}  // namespace qv
