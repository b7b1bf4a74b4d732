// The boundaries of the regions of a tetra mesh, for the project's model
// file: the outer surface of every region and both sides of every interface,
// with the nodes renumbered in ascending z, y, x order.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/core/records.h"

namespace qv {

// From `tetra_count` tetras over `node_count` nodes and the region of each
// tetra: the boundary triangles in face-key order (extract_group_boundaries,
// tetra_faces.h) with their pairs (own region, other region or -1), the
// distinct pairs (grouped by own region modulo 100 ascending, within a group
// newest first), and the tetras and triangles with new node numbers. The
// coordinates are sorted in place by z, y, x with the keyed sort: node k of
// the new numbering is at index k. 1; -1 when no boundary triangle exists, a
// node number lies outside the nodes, or memory fails (outputs empty, the
// coordinates unchanged).
int extract_region_boundaries(int node_count, int tetra_count, const int32_t* tetras,
                              const int32_t* regions, Point3fData* coordinates,
                              int32_t& triangle_count, int32_t& pair_count,
                              std::vector<int32_t>& renumbered_tetras,
                              std::vector<int32_t>& triangles, std::vector<int32_t>& triangle_pairs,
                              std::vector<int32_t>& distinct_pairs);

}  // namespace qv
