/*
 * mark_node_rings checks its inputs, zero-fills the levels and marks the start 1. It then runs
 * spread_one_ring once per pass, and pass p turns zero-marked neighbours of level p + 1 nodes into
 * level p + 2.
 */
#include "kernel/surface/node_rings.h"

#include <new>

#include "kernel/core/node_ids.h"

namespace qv {

// Levels stay below 256: the start has 1 and each pass adds one.
constexpr int kMaxPasses = 250;

namespace detail {

bool spread_one_ring(int triangle_count, const int32_t* triangles, uint8_t from, uint8_t to,
                     uint8_t* marks) {
  bool grown = false;
  for (int64_t t = 0; t < triangle_count; ++t) {
    const int32_t* nodes = triangles + 3 * t;
    for (int k = 0; k < 3; ++k) {
      if (marks[nodes[k]] != from) continue;
      for (int other = 1; other < 3; ++other) {
        uint8_t& mark = marks[nodes[(k + other) % 3]];
        // Only zero marks change, so a node keeps the level of the first pass that reached it,
        // which is the least step count.
        if (mark == 0) {
          mark = to;
          grown = true;
        }
      }
    }
  }
  return grown;
}

}  // namespace detail

int mark_node_rings(int node_count, int triangle_count, const int32_t* triangles, int start,
                    int passes, std::vector<uint8_t>& levels) {
  levels.clear();
  // With passes at most 249, the highest level, passes + 1, stays within a byte.
  if (node_count <= 0 || passes < 0 || passes >= kMaxPasses) return -1;
  if (!detail::ids_below(triangles, 3 * static_cast<int64_t>(triangle_count), node_count)) return -1;
  try {
    levels.assign(static_cast<std::size_t>(node_count), 0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (start < 0 || start >= node_count) return 1;
  // With passes = 2, the nodes sharing a triangle with the start get 2 and their own neighbours
  // get 3.
  levels[start] = 1;
  // A pass that reaches no new node leaves nothing for the later ones.
  for (int pass = 0; pass < passes; ++pass)
    if (!detail::spread_one_ring(triangle_count, triangles, static_cast<uint8_t>(pass + 1),
                                 static_cast<uint8_t>(pass + 2), levels.data()))
      break;
  return 1;
}

}  // namespace qv
