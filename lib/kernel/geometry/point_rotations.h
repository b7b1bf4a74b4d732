// Point arrays turned about a centre by angles in degrees: each function
// builds its rotation (the elementary Rx, Ry, Rz of rotation.h, multiplied
// in double) and applies it as transform_points does,
// out[k] = c + (points[k] - c)·M.
//
// Angles come in axis order (x before y before z); the name gives the order
// in which the rotations act. Plain variants take float points and float
// angles, _d variants double points and double angles. out may be points
// itself.
#pragma once

#include "kernel/core/records.h"

namespace qv {

// M = Rx(x), Ry(y) or Rz(z).
void rotate_points_x(int n, const Point3fData* points, const Point3fData& centre, float x, Point3fData* out);
void rotate_points_x_d(int n, const Point3dData* points, const Point3dData& centre, double x, Point3dData* out);
void rotate_points_y(int n, const Point3fData* points, const Point3fData& centre, float y, Point3fData* out);
void rotate_points_y_d(int n, const Point3dData* points, const Point3dData& centre, double y, Point3dData* out);
void rotate_points_z(int n, const Point3fData* points, const Point3fData& centre, float z, Point3fData* out);
void rotate_points_z_d(int n, const Point3dData* points, const Point3dData& centre, double z, Point3dData* out);

// Two axes: xy = Rx(x)·Ry(y), yx = Ry(y)·Rx(x), zx = Rz(z)·Rx(x),
// zy = Rz(z)·Ry(y).
void rotate_points_xy(int n, const Point3fData* points, const Point3fData& centre, float x, float y,
                      Point3fData* out);
void rotate_points_xy_d(int n, const Point3dData* points, const Point3dData& centre, double x, double y,
                        Point3dData* out);
void rotate_points_yx(int n, const Point3fData* points, const Point3fData& centre, float x, float y,
                      Point3fData* out);
void rotate_points_yx_d(int n, const Point3dData* points, const Point3dData& centre, double x, double y,
                        Point3dData* out);
void rotate_points_zx(int n, const Point3fData* points, const Point3fData& centre, float x, float z,
                      Point3fData* out);
void rotate_points_zx_d(int n, const Point3dData* points, const Point3dData& centre, double x, double z,
                        Point3dData* out);
void rotate_points_zy(int n, const Point3fData* points, const Point3fData& centre, float y, float z,
                      Point3fData* out);
void rotate_points_zy_d(int n, const Point3dData* points, const Point3dData& centre, double y, double z,
                        Point3dData* out);

// M = Rx(x)·Ry(y)·Rz(z).
void rotate_points_xyz(int n, const Point3fData* points, const Point3fData& centre, float x, float y, float z,
                       Point3fData* out);
void rotate_points_xyz_d(int n, const Point3dData* points, const Point3dData& centre, double x, double y,
                         double z, Point3dData* out);

// M = Rx(x)·Ry(y)·S, S the uniform scale by factor.
void rotate_points_xy_scale(int n, const Point3fData* points, const Point3fData& centre, float x, float y,
                            float factor, Point3fData* out);
void rotate_points_xy_scale_d(int n, const Point3dData* points, const Point3dData& centre, double x, double y,
                              double factor, Point3dData* out);

// out[k] = the z component of (points[k] - c)·Ry(y)·Rx(x): the depth
// relative to the centre after the turn (the centre is not added back).
void compute_rotated_depths(int n, const Point3fData* points, const Point3fData& centre, float x, float y,
                            float* out);

// The same with both angles negated: M = Ry(-y)·Rx(-x).
void compute_rotated_depths_negated(int n, const Point3fData* points, const Point3fData& centre, float x,
                                    float y, float* out);

}  // namespace qv
