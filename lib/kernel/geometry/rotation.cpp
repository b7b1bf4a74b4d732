/*
 * Builds rotation matrices from angles in degrees. Every builder starts from one elementary
 * rotation computed in double, which writes the cosine and sine into the 2x2 block of the two axes
 * that follow the rotation axis. Float outputs narrow that double matrix. Two- and three-axis
 * builders multiply elementary rotations in the order the rotations act. Inverses negate the
 * angles and reverse the order of the factors.
 */
#include "kernel/geometry/rotation.h"

#include <cmath>

#include "kernel/core/constants.h"
#include "kernel/geometry/matrix.h"
#include "kernel/geometry/matrix_convert.h"

namespace qv {

namespace {

// The values 0, 1 and 2 also serve as row and column indices in the modular arithmetic of
// rotation.
enum Axis { kX, kY, kZ };

// The elementary rotation about `axis`: the two coordinates after the axis
// (cyclically) turn into each other, e.g. +x toward +y about z.
Matrix4dData rotation(Axis axis, double degrees) {
  const double radians = degrees * kDegreesToRadians;
  const double s = std::sin(radians);
  const double c = std::cos(radians);
  // Example: about z by 90 degrees, a = 0 and b = 1, with s = 1 and c close to 0. Row 0 becomes
  // (0, 1, 0), so the row vector (1, 0, 0) maps to (0, 1, 0), +x toward +y.
  const int a = (axis + 1) % 3;  // x: (y, z); y: (z, x); z: (x, y)
  const int b = (axis + 2) % 3;
  Matrix4dData m;
  // Starting from the identity fills the axis's own row and column and the fourth row and column.
  make_identity_matrix_d(&m);
  m.m[a][a] = c;
  m.m[a][b] = s;
  // With row vectors, +s sits in row a and -s in row b. Swapping them would turn the opposite way.
  m.m[b][a] = -s;
  m.m[b][b] = c;
  return m;
}

Matrix4dData product(const Matrix4dData& a, const Matrix4dData& b) {
  Matrix4dData out;
  // The product goes into a fresh local, so the output is never one of the factors.
  multiply_matrices_d(a, b, &out);
  return out;
}

}  // namespace

void make_rotation_x(float degrees, Matrix4fData* out) { *out = detail::narrow(rotation(kX, degrees)); }
void make_rotation_x_d(double degrees, Matrix4dData* out) { *out = rotation(kX, degrees); }
// A float angle widens exactly to double, so _fd gives the same matrix as _d for the same angle
// value.
void make_rotation_x_fd(float degrees, Matrix4dData* out) { *out = rotation(kX, degrees); }
void make_rotation_y(float degrees, Matrix4fData* out) { *out = detail::narrow(rotation(kY, degrees)); }
void make_rotation_y_d(double degrees, Matrix4dData* out) { *out = rotation(kY, degrees); }
void make_rotation_y_fd(float degrees, Matrix4dData* out) { *out = rotation(kY, degrees); }
void make_rotation_z(float degrees, Matrix4fData* out) { *out = detail::narrow(rotation(kZ, degrees)); }
void make_rotation_z_d(double degrees, Matrix4dData* out) { *out = rotation(kZ, degrees); }
void make_rotation_z_fd(float degrees, Matrix4dData* out) { *out = rotation(kZ, degrees); }

// Negating the angle gives the transpose of Rz, which undoes it.
void make_rotation_inverse_z(float degrees, Matrix4fData* out) {
  *out = detail::narrow(rotation(kZ, -degrees));
}
void make_rotation_inverse_z_d(double degrees, Matrix4dData* out) { *out = rotation(kZ, -degrees); }
void make_rotation_inverse_z_fd(float degrees, Matrix4dData* out) { *out = rotation(kZ, -degrees); }

void make_rotation_xy_d(double x, double y, Matrix4dData* out) {
  *out = product(rotation(kX, x), rotation(kY, y));
}
// Negating each angle and reversing the order inverts the product, since (A·B)^-1 = B^-1·A^-1.
void make_rotation_inverse_xy_d(double x, double y, Matrix4dData* out) {
  *out = product(rotation(kY, -y), rotation(kX, -x));
}
void make_rotation_yx_d(double x, double y, Matrix4dData* out) {
  *out = product(rotation(kY, y), rotation(kX, x));
}
void make_rotation_inverse_yx_d(double x, double y, Matrix4dData* out) {
  *out = product(rotation(kX, -x), rotation(kY, -y));
}
void make_rotation_zx_d(double x, double z, Matrix4dData* out) {
  *out = product(rotation(kZ, z), rotation(kX, x));
}
void make_rotation_inverse_zx_d(double x, double z, Matrix4dData* out) {
  *out = product(rotation(kX, -x), rotation(kZ, -z));
}
void make_rotation_zy_d(double y, double z, Matrix4dData* out) {
  *out = product(rotation(kZ, z), rotation(kY, y));
}
void make_rotation_inverse_zy_d(double y, double z, Matrix4dData* out) {
  *out = product(rotation(kY, -y), rotation(kZ, -z));
}

// The float-angle twins widen the angles (exactly) and build the same.
void make_rotation_xy(float x, float y, Matrix4dData* out) { make_rotation_xy_d(x, y, out); }
void make_rotation_inverse_xy(float x, float y, Matrix4dData* out) { make_rotation_inverse_xy_d(x, y, out); }
void make_rotation_yx(float x, float y, Matrix4dData* out) { make_rotation_yx_d(x, y, out); }
void make_rotation_inverse_yx(float x, float y, Matrix4dData* out) { make_rotation_inverse_yx_d(x, y, out); }
void make_rotation_zx(float x, float z, Matrix4dData* out) { make_rotation_zx_d(x, z, out); }
void make_rotation_inverse_zx(float x, float z, Matrix4dData* out) { make_rotation_inverse_zx_d(x, z, out); }
void make_rotation_zy(float y, float z, Matrix4dData* out) { make_rotation_zy_d(y, z, out); }
void make_rotation_inverse_zy(float y, float z, Matrix4dData* out) { make_rotation_inverse_zy_d(y, z, out); }

// Rx acts first, then Ry, then Rz. The pairing of the products does not change the result, because
// matrix products are associative.
void make_rotation_xyz(float x, float y, float z, Matrix4dData* out) {
  *out = product(product(rotation(kX, x), rotation(kY, y)), rotation(kZ, z));
}

}  // namespace qv
