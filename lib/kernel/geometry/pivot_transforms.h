// The pivot transform, the kernel's rigid placement of an object: the
// rotation in the upper-left 3x3 of M acts about a pivot c and is followed
// by a shift t, p' = c + (p - c)·M + t. Points, segments and chains of
// such transforms.
#pragma once

#include "kernel/core/records.h"

namespace qv {

// points[n] = c + (points[n] - c)·M + t, in place (worked in double,
// rounded once).
void transform_points_3x4(const Matrix4dData& m, const Point3dData& shift, const Point3dData& pivot, int n,
                          Point3fData* points);

// segment[6] (two points, in and out) is rounded to float and mapped by the
// pivot transform; the mapped points are written back as doubles.
// direction[3] gets the unit direction from the first mapped point to the
// second ((0, 0, 1) when they are closer than compute_unit_direction's
// limit), *x_angle and *y_angle its yx direction angles
// (compute_direction_angles_yx).
void transform_segment_3x4(const Matrix4dData& m, const Point3dData& shift, const Point3dData& pivot,
                           double* segment, double* direction, double* x_angle, double* y_angle);

// Chains a rotation onto a transform: point[3] (in and out) = point·M about
// the origin (no pivot, no shift), and *n = N·M.
void compose_transforms_3x4(const Matrix4dData& m, double* point, Matrix4dData* n);

}  // namespace qv
