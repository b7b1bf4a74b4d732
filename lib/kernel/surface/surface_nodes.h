// Small measures of nodes of a triangle surface: the mean normal of a fan,
// the centroid of a node subset and the subset node nearest it, and whether
// a triangle holds given nodes. Node ids index the caller's node array.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// Mean of the unit normals of the triangles (centre, a, b) for the node-id
// pairs (a, b) of pairs[2 * pair_count], component by component and not
// made unit again; degenerate triangles are passed over. (0, 0, 1) when no
// triangle has a normal.
void compute_fan_normal(const Point3fData* nodes, const Point3fData& centre, int pair_count,
                        const int32_t* pairs, Point3fData* out);

// Centroid of the nodes ids[n] (float sums divided by n); (0, 0, 0) when
// n <= 0.
void compute_subset_centroid(const Point3fData* nodes, int n, const int32_t* ids, Point3fData* out);

// The id among ids[n] whose node lies nearest their centroid (the earlier
// entry on a tie); -1 when n <= 0.
void find_subset_centre_node(const Point3fData* nodes, int n, const int32_t* ids, int32_t* out);

// 1 when `node` is one of the three ids of triangle[3], else 0.
int triangle_has_node(const int32_t* triangle, int32_t node);

// 1 when at least three entries of list[length] are nodes of triangle[3]
// (an id listed three times counts three times), else 0.
int list_covers_triangle(int length, const int32_t* list, const int32_t* triangle);

}  // namespace qv
