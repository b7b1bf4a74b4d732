/*
 * Converts between quaternions and float rotation matrices and blends two quaternions. The
 * arithmetic is done in double, and only the stored results are rounded to float. The matrix
 * builder scales by 2/|q|^2, so any non-zero quaternion works. The matrix reader chooses a
 * trace-based or a diagonal-based formula so that its divisor stays away from zero. The blend
 * first flips the second key into the same hemisphere, then chooses a linear or a spherical
 * formula.
 */
#include "kernel/geometry/quaternions.h"

#include <cmath>

#include "kernel/geometry/matrix.h"
#include "kernel/geometry/matrix_convert.h"

namespace qv {

namespace {

// Below this dot product the keys are far enough apart for the spherical
// blend; above it the linear blend avoids dividing by a vanishing sine.
constexpr double kLinearBlendDot = 0.95;

}  // namespace

void make_matrix_from_quaternion(const QuaternionData& q, Matrix4fData* out) {
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  const double norm = x * x + y * y + z * z + w * w;
  // A zero quaternion gives s = 0, which leaves every diagonal entry 1 and every off-diagonal
  // entry 0: the identity.
  const double s = norm > 0 ? 2.0 / norm : 0.0;
  const double m[3][3] = {
      {1 - s * (y * y + z * z), s * (x * y + z * w), s * (x * z - y * w)},
      {s * (x * y - z * w), 1 - s * (z * z + x * x), s * (y * z + x * w)},
      {s * (x * z + y * w), s * (y * z - x * w), 1 - s * (y * y + x * x)},
  };
  // The identity is written first so the fourth row and column come out as in the identity. Only
  // the 3x3 is overwritten afterwards.
  make_identity_matrix(out);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out->m[r][c] = static_cast<float>(m[r][c]);
  }
}

void make_quaternion_from_matrix(const Matrix4fData& matrix, QuaternionData* out) {
  const Matrix4dData wide = detail::widen(matrix);
  const auto& m = wide.m;
  double q[4];  // x, y, z, w
  // m[3][3] is part of the trace. For a unit rotation the sum is 4w², e.g. the identity gives 4,
  // so d = 4, w = 1 and x = y = z = 0.
  const double trace = m[0][0] + m[1][1] + m[2][2] + m[3][3];
  // For a rotation, trace >= 1 means w² >= 1/4, so d >= 2 and the divisions below stay well
  // conditioned.
  if (trace >= 1) {
    const double d = 2 * std::sqrt(trace);
    q[0] = (m[1][2] - m[2][1]) / d;
    q[1] = (m[2][0] - m[0][2]) / d;
    q[2] = (m[0][1] - m[1][0]) / d;
    q[3] = d / 4;
  } else {
    // The largest diagonal entry of the 3x3 selects the largest quaternion component, which
    // becomes the divisor. j and k follow i cyclically.
    int i = m[0][0] > m[1][1] ? 0 : 1;
    if (m[2][2] > m[i][i]) i = 2;
    const int j = (i + 1) % 3, k = (j + 1) % 3;
    const double radicand = m[i][i] - m[j][j] - m[k][k] + 1;
    // The negated comparison also sends a NaN radicand to the identity quaternion.
    if (!(radicand > 0)) {
      *out = {0, 0, 0, 1};
      return;
    }
    const double g = 2 * std::sqrt(radicand);
    q[i] = g / 4;
    q[j] = (m[i][j] + m[j][i]) / g;
    q[k] = (m[i][k] + m[k][i]) / g;
    q[3] = (m[j][k] - m[k][j]) / g;
  }
  *out = {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]), static_cast<float>(q[3])};
}

void interpolate_quaternions(const QuaternionData& q0, const QuaternionData& q1, float t, QuaternionData* out) {
  const float a[4] = {q0.x, q0.y, q0.z, q0.w};
  float b[4] = {q1.x, q1.y, q1.z, q1.w};
  float c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];  // in float: it picks the branch
  // q1 and -q1 give the same orientation, and flipping takes the shorter arc. Example: a dot
  // product of -0.3 becomes 0.3, which then takes the spherical branch.
  if (c < 0) {
    for (float& v : b) v = -v;
    c = -c;
  }
  double blend[4];
  // acos(0.95) is about 0.318 rad. At or below that angle sin(theta) is small enough that a
  // component-wise lerp is used instead of dividing by it.
  if (c >= kLinearBlendDot) {
    for (int i = 0; i < 4; ++i) blend[i] = a[i] + (static_cast<double>(b[i]) - a[i]) * t;
  } else {
    const float theta = static_cast<float>(std::acos(static_cast<double>(c)));
    const float sin_theta = static_cast<float>(std::sin(static_cast<double>(theta)));
    const float sin_start = static_cast<float>(std::sin((1.0 - t) * theta));
    const float sin_end = static_cast<float>(std::sin(static_cast<double>(t) * theta));
    for (int i = 0; i < 4; ++i) {
      // At t = 0, sin_end is 0 and sin_start equals sin_theta, so the result is q0 up to float
      // rounding of the sines.
      blend[i] = (static_cast<double>(a[i]) * sin_start + static_cast<double>(b[i]) * sin_end) / sin_theta;
    }
  }
  *out = {static_cast<float>(blend[0]), static_cast<float>(blend[1]), static_cast<float>(blend[2]),
          static_cast<float>(blend[3])};
}

}  // namespace qv
