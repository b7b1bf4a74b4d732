// Samplers beside the measures: boundary points of a triangle along given
// directions, the crossing of a 2-D segment with an edge, and the closest
// approach of two 3-D segments by sampling.
#pragma once

#include "kernel/core/records.h"

namespace qv {

// Lays triangle[3] flat (first edge as unit length) and, for each of the
// `count` (1 or 2) angles in radians, finds where the line through the flat
// centroid in that direction meets an edge (tried 0-1, 0-2, 1-2). out[count]
// gets each meeting point in space, relative to the triangle's centroid.
// 1; -1 when count is not 1 or 2, the edges from vertex 0 have squared
// length below 1e-20, or a direction meets no edge.
int sample_triangle_boundary(const Point3fData* triangle, int count, const float* angles, Point3fData* out);

// Crossing of the line through segment[4] (x0, y0, x1, y1) with edge[4]
// (ex0, ey0, ex1, ey1), in float. *fraction (preset 0) is the crossing's
// position along the edge (0 at its start, 1 at its end), measured on the
// edge's longer axis. 1; -1 when the lines are parallel (|det| < 1e-10) or
// the crossing lies outside the edge's extent.
int intersect_segments_2d(const float* segment, const float* edge, float* fraction);

// Samples 100 points (parameters 0.00..0.99, end points excluded) on each
// of the segments a[2] and b[2] and writes the parameter of the closest pair
// on a (selector 0) or on b (selector non-zero); the first pair met wins ties.
void find_closest_approach(int selector, const Point3dData* a, const Point3dData* b, double* out);

}  // namespace qv
