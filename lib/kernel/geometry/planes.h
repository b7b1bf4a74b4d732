// Plane equations through three points. The two builders use opposite signs
// for d: see each function.
#pragma once

#include "kernel/core/records.h"

namespace qv {

// Plane through points[3] in the form a·x + b·y + c·z = d: (a, b, c) =
// (p1 - p0) x (p2 - p0), not normalised, and d = p0·(p1 x p2). The plane is
// always written. 1 with *length = |(a, b, c)|; -1 with *length = 0 when
// the normal's squared length is below 1e-20.
int make_plane_through_points(const Point3dData* points, PlaneData* out, double* length);

// Plane of triangle[3] in the form a·x + b·y + c·z + d = 0, (a, b, c) its
// unit right-hand normal (compute_triangle_normal_d), so a·x + b·y + c·z + d
// is a point's signed distance. 1; -1 when the triangle is degenerate, with
// *out untouched.
int make_triangle_plane(const Point3dData* triangle, PlaneData* out);

}  // namespace qv
