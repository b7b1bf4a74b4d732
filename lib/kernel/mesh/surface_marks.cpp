/*
 * Grows a byte mark over triangle nodes by one ring and lists the nodes or triangles on one side
 * of it, finds the triangle groups joined to group 0 through coincident triangles, and marks the
 * nodes of unpaired edges. Both growth functions go through grow, which checks the marks' length
 * and the node numbers before any mark changes, so a rejected call leaves the marks untouched. A
 * later memory failure still leaves them grown.
 */
#include "kernel/mesh/surface_marks.h"

#include <algorithm>
#include <array>
#include <map>
#include <new>

#include "kernel/core/node_ids.h"
#include "kernel/mesh/mesh_tables.h"
#include "kernel/surface/node_rings.h"
#include "kernel/surface/triangle_edges.h"

namespace qv {
namespace {

// Seed nodes keep 1 and the nodes they reach get 2, so the listing can tell neither apart from 0
// but the two marks stay distinct.
constexpr uint8_t kSpreading = 1;
constexpr uint8_t kGrown = 2;

bool grow(int triangle_count, const int32_t* triangles, std::size_t node_limit,
          std::vector<uint8_t>& marks) {
  // A negative triangle count checks no corners and spreads nothing.
  if (node_limit > marks.size()) return false;
  if (!detail::ids_below(triangles, 3 * static_cast<int64_t>(std::max(triangle_count, 0)),
                         static_cast<int64_t>(node_limit)))
    return false;
  detail::spread_one_ring(triangle_count, triangles, kSpreading, kGrown, marks.data());
  return true;
}

}  // namespace

int grow_node_mark(int list_mode, int node_count, int triangle_count, const int32_t* triangles,
                   std::vector<uint8_t>& marks, int32_t& count, std::vector<int32_t>& nodes) {
  count = 0;
  nodes.clear();
  if (node_count < 0 || !grow(triangle_count, triangles, static_cast<std::size_t>(node_count), marks))
    return -1;
  try {
    std::vector<int32_t> listed;
    for (int32_t n = 0; n < node_count; ++n)
      if ((marks[n] == 0) == (list_mode != kListMarked)) listed.push_back(n);
    nodes = std::move(listed);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  count = static_cast<int32_t>(nodes.size());
  return 1;
}

int grow_triangle_mark(int list_mode, int triangle_count, const int32_t* triangles,
                       std::vector<uint8_t>& marks, int32_t& count, std::vector<int32_t>& listed) {
  count = 0;
  listed.clear();
  if (!grow(triangle_count, triangles, marks.size(), marks)) return -1;
  try {
    std::vector<int32_t> out;
    for (int64_t t = 0; t < triangle_count; ++t) {
      const int32_t* nodes = triangles + 3 * t;
      const bool want_unmarked = list_mode != kListMarked;
      // A triangle with some nodes at 0 and some marked is listed in neither mode.
      if (std::all_of(nodes, nodes + 3, [&](int32_t n) { return (marks[n] == 0) == want_unmarked; }))
        out.insert(out.end(), nodes, nodes + 3);
    }
    listed = std::move(out);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  count = static_cast<int32_t>(listed.size() / 3);
  return 1;
}

int find_connected_groups(int triangle_count, int group_count, const int32_t* triangles,
                          const int32_t* groups, std::vector<uint8_t>& flags) {
  flags.clear();
  try {
    // All flags start at 1, which is also the result when there is nothing to link.
    flags.assign(static_cast<std::size_t>(std::max(group_count, 0)), 1);
    if (triangle_count <= 0 || group_count < 2) return 1;
    if (!detail::ids_below(groups, triangle_count, group_count)) {
      flags.clear();
      return -1;
    }
    // Coincident triangles of different groups link their groups. Linking
    // each triangle to the first one of its node set, rather than every
    // pair of them, joins the same groups: the pairs of one node set link
    // all its groups with one another either way.
    std::map<std::array<int32_t, 3>, int32_t> first_of_set;
    std::vector<AdjacencyData> links;
    // Adjacency failures are thrown as bad_alloc so that they leave through the one catch, which
    // empties flags.
    if (create_adjacency(group_count, links) != 1) throw std::bad_alloc();
    for (int64_t t = 0; t < triangle_count; ++t) {
      std::array<int32_t, 3> set = {triangles[3 * t], triangles[3 * t + 1], triangles[3 * t + 2]};
      std::sort(set.begin(), set.end());
      // Keyed by the sorted node set, so (3,1,2) and (2,3,1) meet; the first triangle's group
      // stays the entry's value.
      const auto [entry, added] = first_of_set.emplace(set, groups[t]);
      const int32_t pair[2] = {entry->second, groups[t]};
      if (!added && pair[0] != pair[1] && add_adjacency(pair, links) != 1) throw std::bad_alloc();
    }
    mark_connected(group_count, links);
    for (int g = 0; g < group_count; ++g) flags[g] = links[g].mark == 2 ? 1 : 0;
    return 1;
  } catch (const std::bad_alloc&) {
    flags.clear();
    return -1;
  }
}

int mark_open_edge_nodes(int node_count, int triangle_count, const int32_t* triangles, uint8_t* marks) {
  if (node_count <= 0 || triangle_count <= 0) return -1;
  if (!detail::ids_below(triangles, 3 * static_cast<int64_t>(triangle_count), node_count)) return -1;
  std::fill(marks, marks + node_count, 0);
  std::vector<int32_t> ordinal, multiplicity;
  if (!detail::count_coincident_edges(triangle_count, triangles, ordinal, multiplicity)) return -1;
  // Edge e runs from corner e to the next corner of its triangle, wrapping at the third: for e =
  // 5, the last corner of triangle 1, the other end is corner 3.
  for (int64_t e = 0; e < 3 * static_cast<int64_t>(triangle_count); ++e) {
    if (multiplicity[e] != 1) continue;
    marks[triangles[e]] = 1;
    marks[triangles[e % 3 == 2 ? e - 2 : e + 1]] = 1;
  }
  return 1;
}

}  // namespace qv
