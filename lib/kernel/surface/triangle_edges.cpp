/*
 * Numbers each directed triangle edge and counts, for every edge, how many edges join the same
 * unordered node pair and how many of those precede it. count_coincident_edges sorts edge numbers
 * by the wrapped sum of their node ids. It then walks that order, counting pair keys in a hash
 * map, and a second pass reads the final totals.
 */
#include "kernel/surface/triangle_edges.h"

#include <algorithm>
#include <climits>
#include <new>
#include <unordered_map>

#include "kernel/core/keyed_sort.h"

namespace qv::detail {
namespace {

int32_t edge_node(const int32_t* triangles, int32_t edge, int end) {
  const int32_t t = edge / 3;
  // Edge 3t + j runs from node j (end 0) to node (j + 1) mod 3 (end 1). For example, edge 5
  // belongs to triangle 1 and runs from its node 2 to its node 0.
  return triangles[3 * static_cast<int64_t>(t) + (edge % 3 + end) % 3];
}

uint64_t pair_key(int32_t a, int32_t b) {
  const auto low = static_cast<uint32_t>(std::min(a, b));
  const auto high = static_cast<uint32_t>(std::max(a, b));
  // Putting the smaller id in the high half makes (a, b) and (b, a) one key. The uint32_t casts
  // keep each id inside its own 32 bits.
  return static_cast<uint64_t>(low) << 32 | high;
}

}  // namespace

bool count_coincident_edges(int triangle_count, const int32_t* triangles,
                            std::vector<int32_t>& ordinal, std::vector<int32_t>& multiplicity) {
  ordinal.clear();
  multiplicity.clear();
  if (triangle_count <= 0) return true;
  // This keeps 3 · triangle_count within an int32_t.
  if (triangle_count > INT_MAX / 3) return false;
  const int32_t edge_count = 3 * triangle_count;
  try {
    std::vector<int32_t> keys(edge_count), edges(edge_count);
    for (int32_t e = 0; e < edge_count; ++e) {
      // Wrapping sum: out-of-range numbers cannot make it undefined.
      keys[e] = static_cast<int32_t>(static_cast<uint32_t>(edge_node(triangles, e, 0)) +
                                     static_cast<uint32_t>(edge_node(triangles, e, 1)));
      edges[e] = e;
    }
    if (sort_int_keys(keys.data(), edges.data(), edge_count) != 1) return false;
    std::unordered_map<uint64_t, int32_t> seen;
    seen.reserve(static_cast<std::size_t>(edge_count));
    std::vector<int32_t> before(edge_count);
    for (const int32_t e : edges)
      before[e] = seen[pair_key(edge_node(triangles, e, 0), edge_node(triangles, e, 1))]++;
    std::vector<int32_t> total(edge_count);
    for (int32_t e = 0; e < edge_count; ++e)
      total[e] = seen[pair_key(edge_node(triangles, e, 0), edge_node(triangles, e, 1))];
    ordinal = std::move(before);
    multiplicity = std::move(total);
    return true;
  } catch (const std::bad_alloc&) {
    ordinal.clear();
    multiplicity.clear();
    return false;
  }
}

}  // namespace qv::detail
