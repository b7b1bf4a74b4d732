// Quaternions as orientations: conversion to and from a float rotation
// matrix and the blend of two keys along the shorter arc.
//
// The matrix of q is the transpose of the column-vector textbook form, so
// that the row vector p·M turns p by q, as every kernel matrix does.
#pragma once

#include "kernel/core/records.h"

namespace qv {

// All 16 entries of the rotation matrix of q (scaled by 2 / |q|^2, so q
// need not be unit); the fourth row and column as in the identity. A zero
// quaternion gives the identity.
void make_matrix_from_quaternion(const QuaternionData& q, Matrix4fData* out);

// The quaternion of rotation matrix m: from the trace (m00 + m11 + m22 +
// m33) when it is at least 1, else from the largest diagonal entry of the
// 3x3. A matrix too far from a rotation to give one (a non-positive root)
// gives the identity quaternion (0, 0, 0, 1).
void make_quaternion_from_matrix(const Matrix4fData& m, QuaternionData* out);

// The blend of q0 (t = 0) and q1 (t = 1), taking -q1 when the float dot
// product q0·q1 is negative: a linear blend per component when the
// (non-negative) dot product is at least 0.95, else the spherical blend
// with the angle and its sines rounded to float. Not renormalised. *out may
// be q0 or q1.
void interpolate_quaternions(const QuaternionData& q0, const QuaternionData& q1, float t, QuaternionData* out);

}  // namespace qv
