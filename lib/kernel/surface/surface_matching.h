// One step of a rigid match of surface A against surface B: probing along
// each triangle normal of A for where the normal line meets B (bucketed in
// a TriangleGridData), with the sums a matcher needs to move A toward B.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/core/records.h"
#include "kernel/surface/triangle_grid.h"

namespace qv {

// For each triangle i of A (triangles[3 * triangle_count], ids into nodes)
// with a normal n and, when `mask` is given, a nonzero mask[i]: probes the
// segment c ± reach·n through its centroid c for the nearest place where it
// crosses a B triangle inside (angle-sum test) and near enough (bounding
// spheres), or else falls back to the nearest B centroid of the cells
// searched. distances[i] gets the signed distance to that place, negative
// in front of A's triangle (along n), or *reach when nothing nearer was
// found (also for masked-out and degenerate triangles). A triangle with
// |distance| < reach is a hit: hit_count counts them; distance_sum adds
// |distance|, shift_sum (x, y, z) the moves (place - c) and turn_sum the
// compute_plane_rotation_angles(centre, c, place) of the hits (summed in
// double, stored as floats).
// 1; 0 when the grid or A has no triangles (outputs preset: counts and sums
// 0, distances empty); -1 when memory fails or the grid is not whole.
int match_surfaces_step(const TriangleGridData& grid, int triangle_count, const Point3fData* nodes,
                        const int32_t* triangles, const Point3fData& centre, const uint8_t* mask,
                        const float* reach, int32_t& hit_count, float& distance_sum,
                        float shift_sum[3], float turn_sum[3], std::vector<float>& distances);

// The turns about x, y and z (radians, out[0..2]) that bring a - centre
// onto b - centre as seen in the y-z, z-x and x-y planes: each the angle
// between the two projections, positive in the rotation sense (y toward z
// about x, z toward x about y, x toward y about z); 0 when either projection
// has a squared length not above 1e-10.
void compute_plane_rotation_angles(const Point3fData& centre, const Point3fData& a,
                                   const Point3fData& b, double out[3]);

}  // namespace qv
