// Rings of nodes around a start node of a triangle surface: each node gets
// 1 + the number of triangle-edge steps that lead to it from the start.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

// Levels of the nodes of triangles[3 * triangle_count] within `passes`
// steps of `start`: levels[node_count] holds 1 for the start, 1 + the step
// count for a node reached in up to `passes` steps, 0 elsewhere (all 0 when
// the start lies outside the nodes). 1; -1 when node_count <= 0, passes is
// outside 0..249 (levels must fit a byte), a triangle names a node outside
// 0..node_count-1 or memory fails (levels then empty).
int mark_node_rings(int node_count, int triangle_count, const int32_t* triangles, int start,
                    int passes, std::vector<uint8_t>& levels);

namespace detail {

// One ring of growth: every node marked `from` gives each node of its
// triangles that is still 0 the mark `to` (from != to, neither 0). Nodes
// marked in this call do not spread in it. The triangles' node numbers must
// index `marks`. Whether any node was marked.
bool spread_one_ring(int triangle_count, const int32_t* triangles, uint8_t from, uint8_t to,
                     uint8_t* marks);

}  // namespace detail
}  // namespace qv
