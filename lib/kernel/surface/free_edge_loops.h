// The boundary of a triangle surface as closed loops of free edges: the
// edges that no other edge of the surface pairs with.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

// Finds the closed loops of free edges of triangles[3 * triangle_count].
// Coinciding edges (the same two nodes, either direction) pair off two by
// two in the keyed sort's order of their node sums; an edge left over is
// free. Free edges keep their triangle's direction and are chained head to
// tail in the order they are listed (so loops are found on consistently
// oriented surfaces); a chain that cannot go on is abandoned.
// Outputs: loop_count loops, loop_sizes[loop_count] edges each, and
// edge_pairs holding the (from, to) node pairs of all loops, grouped by loop
// in chain order; `unclosed` is 1 when some free edge lies on no closed
// loop. All empty (and unclosed 0) when no triangle has a free edge; with
// free edges but no closed loop only `unclosed` (1) is set.
// 1; -1 when memory or the sort fails (outputs empty).
int find_free_edge_loops(int triangle_count, const int32_t* triangles, int32_t& loop_count,
                         std::vector<int32_t>& loop_sizes, std::vector<int32_t>& edge_pairs,
                         int32_t& unclosed);

}  // namespace qv
