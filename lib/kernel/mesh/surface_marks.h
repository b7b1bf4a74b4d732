// Marks over triangle surfaces: growing a node mark by one ring, finding
// which triangle groups touch group 0 through coincident triangles, and the
// nodes of open edges.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

// List modes of the growth functions: list what stays unmarked, or what is
// marked.
inline constexpr int kListMarked = 0;
inline constexpr int kListUnmarked = 1;  // any nonzero mode

// Grows the mark by one ring: every node marked 1 (before the call) gives
// each node still 0 of its triangles the mark 2. Then lists, in node order,
// the nodes 0..node_count-1 still at 0 (list_mode nonzero) or marked (mode
// 0): `count` of them in `nodes`. marks holds at least node_count entries
// and triangles[3 * triangle_count] index them. 1; -1 when they do not
// (nothing changed) or the list cannot be allocated (the marks stay grown,
// outputs empty).
int grow_node_mark(int list_mode, int node_count, int triangle_count, const int32_t* triangles,
                   std::vector<uint8_t>& marks, int32_t& count, std::vector<int32_t>& nodes);

// Grows the mark as grow_node_mark does, then copies, in triangle order,
// the triangles whose three nodes are all unmarked (list_mode nonzero) or
// all marked (mode 0): `count` triangles of 3 node numbers in `listed`.
// 1; -1 as for grow_node_mark.
int grow_triangle_mark(int list_mode, int triangle_count, const int32_t* triangles,
                       std::vector<uint8_t>& marks, int32_t& count, std::vector<int32_t>& listed);

// flags[group_count]: 1 for group 0 and every group linked to it through
// chains of coincident triangles (the same three nodes in any order) of
// different groups, 0 for the rest; all 1 when there are no triangles or
// fewer than two groups. groups[triangle_count] gives each triangle's group.
// 1; -1 when a group lies outside 0..group_count-1 or memory fails (flags
// empty).
int find_connected_groups(int triangle_count, int group_count, const int32_t* triangles,
                          const int32_t* groups, std::vector<uint8_t>& flags);

// marks[node_count] (the caller's array, cleared first): 1 for the two
// nodes of every edge that no other edge of triangles[3 * triangle_count]
// joins (in either direction), else 0. Every copy of an edge that occurs
// more than once counts as paired. 1; -1 when either count is <= 0, a node
// number lies outside the marks or memory fails.
int mark_open_edge_nodes(int node_count, int triangle_count, const int32_t* triangles, uint8_t* marks);

}  // namespace qv
