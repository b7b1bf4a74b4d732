// Matrices applied to point arrays about a centre: the centre stays fixed
// and every point's offset from it is turned, scaled and optionally shifted.
//
// Points are row vectors and only the upper-left 3x3 of a matrix is used:
// p' = c + (p - c)·M. Differences, products and sums are formed in double
// and each result is rounded once into the point type. An output array may
// be the input array itself (each point is read whole before it is written),
// but must not overlap it otherwise.
#pragma once

#include "kernel/core/records.h"

namespace qv {

// points[n] = c + (points[n] - c)·M, in place. _f takes a float matrix,
// _d double points and a double centre.
void transform_points_in_place(const Matrix4dData& m, const Point3fData& centre, int n, Point3fData* points);
void transform_points_in_place_f(const Matrix4fData& m, const Point3fData& centre, int n, Point3fData* points);
void transform_points_in_place_d(const Matrix4dData& m, const Point3dData& centre, int n, Point3dData* points);

// out[n] = c + (points[n] - c)·M.
void transform_points(const Matrix4dData& m, int n, const Point3fData* points, const Point3fData& centre,
                      Point3fData* out);
void transform_points_f(const Matrix4fData& m, int n, const Point3fData* points, const Point3fData& centre,
                        Point3fData* out);
void transform_points_d(const Matrix4dData& m, int n, const Point3dData* points, const Point3dData& centre,
                        Point3dData* out);

// out[n] = c + M·(points[n] - c), the matrix on the left: for a rotation
// this undoes transform_points_d with the same matrix and centre.
void transform_points_transposed_d(const Matrix4dData& m, int n, const Point3dData* points,
                                   const Point3dData& centre, Point3dData* out);

// out[n] = c + (points[n] - c)·M + shift. The _d variant takes a double
// matrix, shift and centre for float points.
void rotate_translate_points(int n, const Point3fData* points, const Matrix4fData& m, const Point3fData& shift,
                             const Point3fData& centre, Point3fData* out);
void rotate_translate_points_d(int n, const Point3fData* points, const Matrix4dData& m, const Point3dData& shift,
                               const Point3dData& centre, Point3fData* out);

// out[n] = (c + shift) + ((points[n] - c)·M)·factor.
void rotate_scale_translate_points(int n, const Point3fData* points, const Matrix4fData& m,
                                   const Point3fData& shift, float factor, const Point3fData& centre,
                                   Point3fData* out);

// points[n] = c + (points[n] - c)·factor, in place.
void scale_points(int n, Point3fData* points, const Point3fData& centre, float factor);

// The same with one factor per axis: factors[3] = (x, y, z).
void scale_points_per_axis(int n, Point3fData* points, const Point3fData& centre, const float* factors);

}  // namespace qv
