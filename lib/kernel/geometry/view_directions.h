// Directions given by polar and azimuth angles, seen from a turned view, and
// back. Angles are degrees; a view is the pair (ax, ay) and a direction the
// pair (polar b from +z, azimuth g from +x toward +y).
#pragma once

#include "kernel/core/records.h"

namespace qv {

// view_angles[2] = (ax, ay), direction_angles[2] = (b, g). *out = the unit
// vector (0, 0, 1)·Ry(b)·Rz(g) turned by Rx(-ax)·Ry(-ay); each step is
// stored in the point type before the next.
void compute_view_direction(const float* view_angles, const float* direction_angles, Point3fData* out);
void compute_view_direction_d(const double* view_angles, const double* direction_angles, Point3dData* out);

// The inverse for the same view: w = v·Ry(ay)·Rx(ax); out[2] = (polar,
// azimuth), polar in 0..180 the angle of w from +z and azimuth in -180..180
// the angle of (w.x, w.y) from +x, negative when w.y < 0 (0 when the polar
// angle or that projection is 0). (0, 0) when v is shorter than the limit
// of compute_vector_angle.
void compute_spherical_angles(const float* view_angles, const Point3fData& v, float* out);
void compute_spherical_angles_d(const double* view_angles, const Point3dData& v, double* out);

}  // namespace qv
