// 4x4 matrix algebra in float and double: identity, scaling, product,
// determinant, minors and the inverse of the upper-left 3x3.
//
// Matrices are row-major (m[row][column]); points are row vectors,
// p' = p·M with the upper-left 3x3, and a product A·B applies A first.
// The float variants compute in double and round each stored entry once.
// Any output may be the same matrix as an input.
#pragma once

#include "kernel/core/records.h"

namespace qv {

// *out = the identity.
void make_identity_matrix(Matrix4fData* out);
void make_identity_matrix_d(Matrix4dData* out);

// *out = the identity with m00 = m11 = m22 = factor.
void make_scale_matrix(float factor, Matrix4fData* out);
void make_scale_matrix_d(float factor, Matrix4dData* out);

// *out = a·b over the full 4x4.
void multiply_matrices(const Matrix4fData& a, const Matrix4fData& b, Matrix4fData* out);
void multiply_matrices_d(const Matrix4dData& a, const Matrix4dData& b, Matrix4dData* out);

// Determinant of the upper-left 3x3 into *out.
void compute_determinant3(const Matrix4fData& m, float* out);
void compute_determinant3_d(const Matrix4dData& m, double* out);

// The 2x2 determinant left when row i and column j (0..2) are struck from
// the upper-left 3x3; 0 for an index outside 0..2.
void compute_minor3(const Matrix4fData& m, int i, int j, float* out);
void compute_minor3_d(const Matrix4dData& m, int i, int j, double* out);

// Inverse of the upper-left 3x3 (adjugate over determinant) into *out, the
// fourth row and column as in the identity; the determinant into *det.
// When the determinant reported is exactly 0 (for the float variant: once
// rounded to a float), *out is the identity.
void invert_matrix3(const Matrix4fData& m, Matrix4fData* out, float* det);
void invert_matrix3_d(const Matrix4dData& m, Matrix4dData* out, double* det);

}  // namespace qv
