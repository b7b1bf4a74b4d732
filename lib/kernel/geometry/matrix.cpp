/*
 * Implements 4x4 matrix helpers in float and double. The float entry points widen their input to
 * double, compute with the helpers in the anonymous namespace, and narrow the result. Determinant,
 * minor and inverse read only the upper-left 3x3 block. The inverse keeps the fourth row and
 * column of the identity.
 */
#include "kernel/geometry/matrix.h"

#include "kernel/geometry/matrix_convert.h"

namespace qv {

using detail::narrow;
using detail::widen;

namespace {

Matrix4dData identity() {
  Matrix4dData m{};
  for (int k = 0; k < 4; ++k) m.m[k][k] = 1.0;
  return m;
}

Matrix4dData product(const Matrix4dData& a, const Matrix4dData& b) {
  Matrix4dData out;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      out.m[i][j] = sum;
    }
  }
  return out;
}

double determinant3(const Matrix4dData& d) {
  const auto& m = d.m;
  // Rule of Sarrus on rows and columns 0 to 2.
  return m[0][0] * m[1][1] * m[2][2] + m[0][1] * m[1][2] * m[2][0] + m[0][2] * m[1][0] * m[2][1] -
         m[2][1] * m[0][0] * m[1][2] - m[2][2] * m[0][1] * m[1][0] - m[2][0] * m[1][1] * m[0][2];
}

double minor3(const Matrix4dData& d, int i, int j) {
  // An index outside 0 to 2 yields 0 rather than reading a wrong block.
  if (i < 0 || i > 2 || j < 0 || j > 2) return 0.0;
  // The two rows and columns that remain, in ascending order.
  const int r0 = i == 0 ? 1 : 0, r1 = i == 2 ? 1 : 2;
  const int c0 = j == 0 ? 1 : 0, c1 = j == 2 ? 1 : 2;
  return d.m[r0][c0] * d.m[r1][c1] - d.m[r0][c1] * d.m[r1][c0];
}

Matrix4dData inverse3(const Matrix4dData& m, double* det) {
  Matrix4dData out = identity();
  *det = determinant3(m);
  // A singular block returns the identity, with *det = 0 telling the caller that no inverse
  // exists.
  if (*det == 0.0) return out;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double sign = (i + j) % 2 == 0 ? 1.0 : -1.0;
      // The [j][i] store transposes the cofactors into the adjugate. For diag(2, 3, 4), det = 24
      // and out[0][0] = 12 / 24 = 0.5.
      out.m[j][i] = sign * minor3(m, i, j) / *det;
    }
  }
  return out;
}

}  // namespace

void make_identity_matrix(Matrix4fData* out) { *out = narrow(identity()); }

void make_identity_matrix_d(Matrix4dData* out) { *out = identity(); }

// Built through the double version so that both precisions share one construction.
void make_scale_matrix(float factor, Matrix4fData* out) {
  Matrix4dData d;
  make_scale_matrix_d(factor, &d);
  *out = narrow(d);
}

void make_scale_matrix_d(float factor, Matrix4dData* out) {
  *out = identity();
  // Only the three spatial axes are scaled; m[3][3] stays 1.
  for (int k = 0; k < 3; ++k) out->m[k][k] = factor;
}

void multiply_matrices(const Matrix4fData& a, const Matrix4fData& b, Matrix4fData* out) {
  *out = narrow(product(widen(a), widen(b)));
}

void multiply_matrices_d(const Matrix4dData& a, const Matrix4dData& b, Matrix4dData* out) {
  *out = product(a, b);  // built in a temporary, so out may alias a or b
}

void compute_determinant3(const Matrix4fData& m, float* out) {
  *out = static_cast<float>(determinant3(widen(m)));
}

void compute_determinant3_d(const Matrix4dData& m, double* out) { *out = determinant3(m); }

// i and j must lie in 0 to 2, else the result is 0.
void compute_minor3(const Matrix4fData& m, int i, int j, float* out) {
  *out = static_cast<float>(minor3(widen(m), i, j));
}

void compute_minor3_d(const Matrix4dData& m, int i, int j, double* out) { *out = minor3(m, i, j); }

void invert_matrix3(const Matrix4fData& m, Matrix4fData* out, float* det) {
  double d;
  const Matrix4dData inverse = inverse3(widen(m), &d);
  *det = static_cast<float>(d);
  // A determinant too small for a float is reported as 0, and with it the
  // identity, never the huge adjugate quotients of the double one.
  *out = *det == 0.0f ? narrow(identity()) : narrow(inverse);
}

void invert_matrix3_d(const Matrix4dData& m, Matrix4dData* out, double* det) {
  double d;
  // Unlike the float version, no second check is made: a singular matrix already comes back as the
  // identity from inverse3.
  const Matrix4dData inverse = inverse3(m, &d);
  *out = inverse;
  *det = d;
}

}  // namespace qv
