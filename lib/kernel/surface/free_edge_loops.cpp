#include "kernel/surface/free_edge_loops.h"

#include <new>
#include <set>
#include <utility>

#include "kernel/surface/triangle_edges.h"

namespace qv {
namespace {

struct FreeEdge {
  int32_t from;
  int32_t to;
  int32_t loop;  // 0 until the edge closes a loop
};

// The free edges in chain order, and the range [begin, end) of each closed
// loop in it; abandoned edges may lie between loops.
struct Chains {
  std::vector<FreeEdge> edges;
  std::vector<std::pair<int32_t, int32_t>> loops;
};

// Chains the free edges in place. At position k the first later edge that
// starts where edge k ends is swapped in after it; a chain closes when that
// edge ends at the chain's first node. The positions of the edges by start
// node are kept in an ordered set, so that finding "the first later edge
// starting at node v" is a look-up, not a scan.
void chain_loops(Chains& chains) {
  std::vector<FreeEdge>& f = chains.edges;
  const int32_t n = static_cast<int32_t>(f.size());
  std::set<std::pair<int32_t, int32_t>> by_start;  // (start node, position)
  for (int32_t p = 0; p < n; ++p) by_start.emplace(f[p].from, p);
  auto swap_edges = [&](int32_t a, int32_t b) {
    by_start.erase({f[a].from, a});
    by_start.erase({f[b].from, b});
    std::swap(f[a], f[b]);
    by_start.emplace(f[a].from, a);
    by_start.emplace(f[b].from, b);
  };
  int32_t chain_start = 0;
  int32_t start_node = f[0].from;
  for (int32_t k = 0; k + 1 < n; ++k) {
    if (f[k].loop != 0) continue;
    const auto next = by_start.lower_bound({f[k].to, k + 1});
    if (next == by_start.end() || next->first != f[k].to) {
      chain_start = k + 1;  // abandoned: its edges keep loop 0
      start_node = f[k + 1].from;
      continue;
    }
    const int32_t found = next->second;
    if (found != k + 1) swap_edges(found, k + 1);
    if (f[k + 1].to != start_node) continue;
    const auto number = static_cast<int32_t>(chains.loops.size()) + 1;
    for (int32_t p = chain_start; p <= k + 1; ++p) f[p].loop = number;
    chains.loops.emplace_back(chain_start, k + 2);
    chain_start = k + 2;
    if (chain_start < n) start_node = f[chain_start].from;
  }
}

}  // namespace

int find_free_edge_loops(int triangle_count, const int32_t* triangles, int32_t& loop_count,
                         std::vector<int32_t>& loop_sizes, std::vector<int32_t>& edge_pairs,
                         int32_t& unclosed) {
  loop_count = 0;
  loop_sizes.clear();
  edge_pairs.clear();
  unclosed = 0;
  if (triangle_count <= 0) return 1;
  try {
    std::vector<int32_t> ordinal, multiplicity;
    if (!detail::count_coincident_edges(triangle_count, triangles, ordinal, multiplicity)) return -1;
    // Coinciding edges pair off in sorted order; only an odd one out is free.
    Chains chains;
    for (int32_t e = 0; e < 3 * triangle_count; ++e) {
      if (multiplicity[e] % 2 == 0 || ordinal[e] != multiplicity[e] - 1) continue;
      const int32_t* t = triangles + 3 * static_cast<int64_t>(e / 3);
      chains.edges.push_back({t[e % 3], t[(e % 3 + 1) % 3], 0});
    }
    if (chains.edges.empty()) return 1;
    chain_loops(chains);
    std::vector<int32_t> sizes, pairs;
    for (const auto& [begin, end] : chains.loops) {
      sizes.push_back(end - begin);
      for (int32_t p = begin; p < end; ++p) {
        pairs.push_back(chains.edges[p].from);
        pairs.push_back(chains.edges[p].to);
      }
    }
    unclosed = pairs.size() / 2 < chains.edges.size() ? 1 : 0;
    loop_sizes = std::move(sizes);
    edge_pairs = std::move(pairs);
    loop_count = static_cast<int32_t>(loop_sizes.size());
    return 1;
  } catch (const std::bad_alloc&) {
    loop_sizes.clear();
    edge_pairs.clear();
    unclosed = 0;
    return -1;
  }
}

}  // namespace qv
