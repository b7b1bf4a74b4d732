// Selections of nodes that a triangle list L uses: by a set of planes, by a
// value threshold, or by extreme values. Membership in L is found by
// sorting L's node ids with the keyed sort and searching them by bisection.
// Selected ids come back in `ids` (`count` of them); an empty selection is
// count 0 with no ids. Each returns 1, or -1 when memory or the sort fails
// (outputs empty).
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/core/records.h"

namespace qv {

// Nodes of L, in ascending id, that lie on the non-negative side of every
// plane: the plane of each plane triangle (ids into plane_nodes, right-hand
// normal, a·x + b·y + c·z + d >= 0). A degenerate plane triangle has no
// plane and constrains nothing. nodes[node_count]; L is
// triangles[3 * triangle_count].
int select_nodes_inside_planes(int node_count, int triangle_count, const Point3fData* nodes,
                               const int32_t* triangles, int plane_count,
                               const Point3fData* plane_nodes, const int32_t* plane_triangles,
                               int32_t& count, std::vector<int32_t>& ids);

// Selection modes of select_nodes_by_value; min and max are taken over all
// node_count values, not only L's.
inline constexpr int kValueAtMost = 0;          // value <= t
inline constexpr int kValueAtLeast = 1;         // value >= t
inline constexpr int kValueNearMinimum = 2;     // value <= min + t
inline constexpr int kValueNearMaximum = 3;     // value >= max - t

// Nodes of L, in ascending id, whose values[node_count] pass the mode's
// test against *threshold; any other mode selects nothing.
int select_nodes_by_value(int node_count, int triangle_count, const float* values,
                          const int32_t* triangles, int mode, const float* threshold,
                          int32_t& count, std::vector<int32_t>& ids);

// Modes of select_extreme_nodes.
inline constexpr int kLowestValues = 0;
inline constexpr int kHighestValues = 1;

// Of the m lowest-valued nodes (mode 0, lowest first) or the m
// highest-valued (mode 1, highest first), ordered by the keyed sort of all
// values[node_count], those that L uses, in that order: so fewer than m may
// come out. m is taken as at most node_count; any other mode selects
// nothing.
int select_extreme_nodes(int node_count, int triangle_count, const float* values,
                         const int32_t* triangles, int mode, int m, int32_t& count,
                         std::vector<int32_t>& ids);

}  // namespace qv
