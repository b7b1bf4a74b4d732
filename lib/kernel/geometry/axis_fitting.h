// Fits of simple shapes to point clouds of an anatomical surface, relative
// to a given axis line: an axis through the centroids of thin slabs, a
// sphere on a rounded end, a second axis from the points in a cone around
// an estimate, and the projection of a point onto an axis.
//
// An axis line is an origin O and a direction D (doubles; D need not be
// unit length). The projection value of a point p is D·p and its foot on
// the axis O + D·t with t = ((p - O)·D) / (D·D). Lengths along the axis are
// projection values (true lengths when D is a unit vector). Point sets are
// packed Point3fData arrays; a node subset is an id list into a node array.
// Every fit writes its outputs only when it succeeds: on -1 they keep their
// values.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// Fits the line x = a·z + b, y = c·z + d through the centroids of slabs
// 4 wide, every 2, across the listed nodes nodes[node_ids[0..n)]. The window
// of projection values runs from the lowest node's projection value (of the
// nodes with the smallest z, the smallest), at most 60 beyond the origin's,
// down to 25 beyond the origin's when that leaves more than 40, to 20 before
// it when it leaves less than 20, else to the origin's own. Only slabs
// wholly inside the window count. Outputs in the order a, c, b, d.
// 1; -1 when n <= 0, D has no length, or fewer than two slabs spread in z.
int fit_slab_axis(const Point3fData* nodes, int n, const int32_t* node_ids, const Point3dData& direction,
                  const Point3fData& origin, double* a, double* c, double* b, double* d);

// Fits a sphere to a rounded end. The seed moves to its foot on the axis and
// 15 back along it; below that cut the point farthest from it is the far
// point F, and the points within 30 of F give the direction u toward the
// sphere's inside (both searched in the listed nodes, then in points).
// Two passes over the points within a radius (40, then the first pass's
// mean + 2σ) of the current estimate (F, then the first pass's best) try
// F + s·u (s = 10..29) and then whole-unit offsets -5..5 around the best,
// keeping the candidate whose distances to the points vary least. The centre
// is the mean of the second pass's points closer to its best candidate than
// mean + 2σ. Writes the moved seed, the centre, and stats[2] = the best
// candidate's mean distance and population variance.
// 1; -1 when D has no length or a stage finds no points to work on.
int fit_sphere_cap(int point_count, const Point3fData* points, const Point3fData* nodes, int n,
                   const int32_t* node_ids, const Point3dData& direction, const Point3dData& origin,
                   Point3fData* seed, Point3fData* centre, float* stats);

// Finds a second axis from the sphere centre C outward. Q is the apex's foot
// on the axis, 15 back along it. From u = the direction C -> Q, two passes
// average the listed nodes in the shell mean + 2σ .. mean + 2σ + 10 around C
// (stats[2] = mean radius, variance) that lie within 45 degrees of u, and
// turn u toward that average. Writes Q, the final u and the average + 25·u.
// 1; -1 when D has no length, Q coincides with C, or a pass finds no node.
int fit_cone_axis(const Point3fData* nodes, int n, const int32_t* node_ids, const Point3dData& direction,
                  const Point3dData& origin, const Point3dData& apex, Point3fData* axis_point,
                  const Point3fData& sphere_centre, const float* stats, Point3dData* new_direction,
                  Point3fData* out_point);

// Projects *point onto the line through `origin` along segment[1] -
// segment[0] (the line runs through origin, not through the segment's
// start), in float. 1; -1 when the segment has no length (*point untouched).
int project_point_on_axis(Point3fData* point, const Point3dData* segment, const Point3fData& origin);

}  // namespace qv
