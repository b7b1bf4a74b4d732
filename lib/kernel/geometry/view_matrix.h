// Work on float view matrices: adding a rotation, reading back Euler
// angles, and the length, normalisation and scaling of the three axis rows
// (the x, y, z parts of rows 0-2). Angles are degrees. Any output may be the
// input matrix itself.
#pragma once

#include "kernel/core/records.h"

namespace qv {

// *m = M·(Rx(x)·Ry(y)·Rz(z)), the rotation and product in double, stored
// back as floats.
void rotate_view_matrix(float x, float y, float z, Matrix4fData* m);

// Euler angles of m: for M = Rx(a)·Ry(b)·Rz(c) with b in (-90, 90) the
// results are a, b and -c (the third comes back with its sign reversed).
// When cos(b) < 1e-10 (gimbal lock) x = 0. Arcsine arguments are clamped
// to [-1, 1], so rounding never yields NaN.
void compute_euler_angles(const Matrix4fData& m, float* x, float* y, float* z);

// Mean length of the three axis rows into *out.
void compute_matrix_scale(const Matrix4fData& m, float* out);

// *out = m with each axis row made a unit vector (normalise_vector: a row
// shorter than its limit becomes (0, 0, 1)); the rows' fourth entries and
// the fourth row are copied.
void normalise_matrix_axes(const Matrix4fData& m, Matrix4fData* out);

// *out = m with each axis row multiplied by factor; other entries copied.
void scale_matrix_axes(const Matrix4fData& m, float factor, Matrix4fData* out);

}  // namespace qv
