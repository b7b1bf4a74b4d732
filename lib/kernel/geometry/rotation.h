// Rotation matrices from angles in degrees (radians = degrees x
// 0.01745329251; sines and cosines in double).
//
// Rx(a) turns +y toward +z, Ry(a) +z toward +x, Rz(a) +x toward +y: a
// positive angle turns counter-clockwise seen from the axis's positive end.
// Points are row vectors (p' = p·M) and A·B applies A first. Every builder
// writes the whole matrix: the fourth row and column as in the identity.
#pragma once

#include "kernel/core/records.h"

namespace qv {

// Single-axis rotations: plain = float angle, float matrix; _d = double
// angle, double matrix; _fd = float angle, double matrix.
void make_rotation_x(float degrees, Matrix4fData* out);
void make_rotation_x_d(double degrees, Matrix4dData* out);
void make_rotation_x_fd(float degrees, Matrix4dData* out);
void make_rotation_y(float degrees, Matrix4fData* out);
void make_rotation_y_d(double degrees, Matrix4dData* out);
void make_rotation_y_fd(float degrees, Matrix4dData* out);
void make_rotation_z(float degrees, Matrix4fData* out);
void make_rotation_z_d(double degrees, Matrix4dData* out);
void make_rotation_z_fd(float degrees, Matrix4dData* out);

// Rz(-degrees), the inverse of make_rotation_z.
void make_rotation_inverse_z(float degrees, Matrix4fData* out);
void make_rotation_inverse_z_d(double degrees, Matrix4dData* out);
void make_rotation_inverse_z_fd(float degrees, Matrix4dData* out);

// Two-axis rotations into a double matrix. Angles come in axis order (x
// before y before z); the name gives the order in which the rotations act,
// and each inverse is the inverse of its plain twin:
//   xy = Rx(x)·Ry(y)   inverse_xy = Ry(-y)·Rx(-x)
//   yx = Ry(y)·Rx(x)   inverse_yx = Rx(-x)·Ry(-y)
//   zx = Rz(z)·Rx(x)   inverse_zx = Rx(-x)·Rz(-z)
//   zy = Rz(z)·Ry(y)   inverse_zy = Ry(-y)·Rz(-z)
void make_rotation_xy(float x, float y, Matrix4dData* out);
void make_rotation_xy_d(double x, double y, Matrix4dData* out);
void make_rotation_inverse_xy(float x, float y, Matrix4dData* out);
void make_rotation_inverse_xy_d(double x, double y, Matrix4dData* out);
void make_rotation_yx(float x, float y, Matrix4dData* out);
void make_rotation_yx_d(double x, double y, Matrix4dData* out);
void make_rotation_inverse_yx(float x, float y, Matrix4dData* out);
void make_rotation_inverse_yx_d(double x, double y, Matrix4dData* out);
void make_rotation_zx(float x, float z, Matrix4dData* out);
void make_rotation_zx_d(double x, double z, Matrix4dData* out);
void make_rotation_inverse_zx(float x, float z, Matrix4dData* out);
void make_rotation_inverse_zx_d(double x, double z, Matrix4dData* out);
void make_rotation_zy(float y, float z, Matrix4dData* out);
void make_rotation_zy_d(double y, double z, Matrix4dData* out);
void make_rotation_inverse_zy(float y, float z, Matrix4dData* out);
void make_rotation_inverse_zy_d(double y, double z, Matrix4dData* out);

// Rx(x)·Ry(y)·Rz(z) into a double matrix.
void make_rotation_xyz(float x, float y, float z, Matrix4dData* out);

}  // namespace qv
