// The directed edges of a triangle list, and how they coincide: edge 3t + j
// of triangle t runs from its node j to its node j + 1 (cyclically), so an
// edge keeps its triangle's direction. Two edges coincide when they join the
// same two nodes, in either direction.
#pragma once

#include <cstdint>
#include <vector>

namespace qv::detail {

// Orders the 3n edges of triangles[3n] by the sum of their two node numbers
// with the keyed sort (edges of one node pair share a sum, so they meet in
// that sort's order of ties) and reports for every edge e:
//   ordinal[e]       how many coinciding edges come before e in that order;
//   multiplicity[e]  how many edges join e's two nodes (e included).
// false when the count is too large or memory or the sort fails.
bool count_coincident_edges(int triangle_count, const int32_t* triangles,
                            std::vector<int32_t>& ordinal, std::vector<int32_t>& multiplicity);

}  // namespace qv::detail
