#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <queue>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "grid_surface.h"
#include "kernel/surface/free_edge_loops.h"
#include "kernel/surface/node_rings.h"
#include "kernel/surface/surface_nodes.h"

namespace qv {
namespace {

using test::GridSurface;
using test::make_grid_surface;

// The strip (0,1,2), (1,2,3), (2,3,4), (3,4,5).
const std::vector<int32_t> kStrip = {0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5};

TEST(NodeRings, StripLevelsByPasses) {
  struct Case {
    int passes;
    std::vector<uint8_t> levels;
  };
  const Case cases[] = {{0, {1, 0, 0, 0, 0, 0}}, {1, {1, 2, 2, 0, 0, 0}}, {2, {1, 2, 2, 3, 3, 0}},
                        {249, {1, 2, 2, 3, 3, 4}}};
  for (const Case& c : cases) {
    std::vector<uint8_t> levels;
    ASSERT_EQ(mark_node_rings(6, 4, kStrip.data(), 0, c.passes, levels), 1) << c.passes;
    EXPECT_EQ(levels, c.levels) << c.passes;
  }
}

TEST(NodeRings, RefusesBadArgumentsAndIgnoresAStartOutside) {
  std::vector<uint8_t> levels;
  EXPECT_EQ(mark_node_rings(6, 4, kStrip.data(), 0, 250, levels), -1);
  EXPECT_EQ(mark_node_rings(6, 4, kStrip.data(), 0, -1, levels), -1);
  EXPECT_EQ(mark_node_rings(0, 4, kStrip.data(), 0, 1, levels), -1);
  EXPECT_EQ(mark_node_rings(5, 4, kStrip.data(), 0, 1, levels), -1);  // node 5 outside
  EXPECT_TRUE(levels.empty());
  ASSERT_EQ(mark_node_rings(6, 4, kStrip.data(), 6, 3, levels), 1);
  EXPECT_EQ(levels, std::vector<uint8_t>(6, 0));
  ASSERT_EQ(mark_node_rings(6, 4, kStrip.data(), -1, 3, levels), 1);
  EXPECT_EQ(levels, std::vector<uint8_t>(6, 0));
}

// Levels by breadth-first search over the triangle edges: 1 + steps from
// the start within `passes` steps, else 0.
std::vector<uint8_t> bfs_levels(const GridSurface& s, int start, int passes) {
  std::vector<std::set<int>> next(s.nodes.size());
  for (int t = 0; t < s.triangle_count(); ++t)
    for (int k = 0; k < 3; ++k) {
      const int a = s.triangles[3 * t + k], b = s.triangles[3 * t + (k + 1) % 3];
      next[a].insert(b);
      next[b].insert(a);
    }
  std::vector<int> steps(s.nodes.size(), -1);
  std::queue<int> queue;
  steps[start] = 0;
  queue.push(start);
  while (!queue.empty()) {
    const int n = queue.front();
    queue.pop();
    for (int m : next[n])
      if (steps[m] < 0) {
        steps[m] = steps[n] + 1;
        queue.push(m);
      }
  }
  std::vector<uint8_t> levels(s.nodes.size(), 0);
  for (std::size_t n = 0; n < steps.size(); ++n)
    if (steps[n] >= 0 && steps[n] <= passes) levels[n] = static_cast<uint8_t>(steps[n] + 1);
  return levels;
}

TEST(NodeRings, MatchBreadthFirstSearchOnSurfacesWithHoles) {
  std::mt19937 random(7);
  for (int round = 0; round < 6; ++round) {
    const GridSurface s =
        make_grid_surface(9, 7, 1, {0, 0, 0}, [&](int, int) { return random() % 5 != 0; });
    const int start = static_cast<int>(random() % s.nodes.size());
    for (int passes : {0, 1, 3, 20}) {
      std::vector<uint8_t> levels;
      ASSERT_EQ(mark_node_rings(s.node_count(), s.triangle_count(), s.triangles.data(), start,
                                passes, levels),
                1);
      EXPECT_EQ(levels, bfs_levels(s, start, passes)) << "round " << round << " passes " << passes;
    }
  }
}

struct Loops {
  int result = 0;
  int32_t count = -1;
  std::vector<int32_t> sizes;
  std::vector<int32_t> pairs;
  int32_t unclosed = -1;
};

Loops loops_of(const std::vector<int32_t>& triangles) {
  Loops l;
  l.result = find_free_edge_loops(static_cast<int>(triangles.size() / 3), triangles.data(), l.count,
                                  l.sizes, l.pairs, l.unclosed);
  return l;
}

TEST(FreeEdgeLoops, HandWorkedSurfaces) {
  struct Case {
    const char* what;
    std::vector<int32_t> triangles;
    std::vector<int32_t> sizes;
    std::vector<int32_t> pairs;
    int32_t unclosed;
  };
  const Case cases[] = {
      {"one triangle", {0, 1, 2}, {3}, {0, 1, 1, 2, 2, 0}, 0},
      {"two triangles sharing 0-2", {0, 1, 2, 0, 2, 3}, {4}, {0, 1, 1, 2, 2, 3, 3, 0}, 0},
      {"closed tetrahedron", {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2}, {}, {}, 0},
      // (5, 6, 5) leaves the free edge 5-5, which leads nowhere: abandoned,
      // and the boundary after it is still found.
      {"dangling edge first", {5, 6, 5, 0, 1, 2}, {3}, {0, 1, 1, 2, 2, 0}, 1},
      {"only a dangling edge", {5, 6, 5}, {}, {}, 1},
      // Edge 0-1 four times: the copies pair off, two loops remain.
      {"four coinciding edges",
       {0, 1, 2, 1, 0, 3, 0, 1, 4, 1, 0, 5},
       {4, 4},
       {1, 2, 2, 0, 0, 3, 3, 1, 1, 4, 4, 0, 0, 5, 5, 1},
       0},
      // Edge 0-1 in three triangles: the keyed sort orders its copies 1-0
      // (triangle 1), 0-1 (triangle 0), 0-1 (triangle 2); the first two pair
      // off and the last stays free, so the loops are 1-2-0-3-1 and 0-1-4-0.
      // Keeping the first copy instead would give 1-2-0-3 and an unclosed
      // flag; keeping the second, loops of 3 and 4 edges.
      {"three coinciding edges",
       {0, 1, 2, 1, 0, 3, 0, 1, 4},
       {4, 3},
       {1, 2, 2, 0, 0, 3, 3, 1, 0, 1, 1, 4, 4, 0},
       0},
      // Loops 1-0-2 and 6-0-7 meet at node 0, with 3-4-5 listed between
      // them: each chain takes the first later edge from node 0, never one of
      // a loop already closed.
      {"two loops meeting at a node, another between",
       {1, 0, 2, 3, 4, 5, 6, 0, 7},
       {3, 3, 3},
       {1, 0, 0, 2, 2, 1, 3, 4, 4, 5, 5, 3, 6, 0, 0, 7, 7, 6},
       0},
  };
  for (const Case& c : cases) {
    const Loops l = loops_of(c.triangles);
    ASSERT_EQ(l.result, 1) << c.what;
    EXPECT_EQ(l.count, static_cast<int32_t>(c.sizes.size())) << c.what;
    EXPECT_EQ(l.sizes, c.sizes) << c.what;
    EXPECT_EQ(l.pairs, c.pairs) << c.what;
    EXPECT_EQ(l.unclosed, c.unclosed) << c.what;
  }
  const Loops none = loops_of({});
  EXPECT_EQ(none.result, 1);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.unclosed, 0);
}

TEST(FreeEdgeLoops, ThreeCoincidingEdgesLeaveOneFree) {
  // Three copies of one triangle: each edge occurs three times, so one copy
  // of each is free, and the three free edges either close a loop or not.
  const Loops l = loops_of({0, 1, 4, 1, 0, 4, 0, 1, 4});
  ASSERT_EQ(l.result, 1);
  const bool one_loop = l.count == 1 && l.sizes == std::vector<int32_t>{3} && l.unclosed == 0;
  const bool no_loop = l.count == 0 && l.unclosed == 1;
  EXPECT_TRUE(one_loop || no_loop);
}

// The directed edges that occur once (as a node pair in either direction).
std::multiset<std::pair<int32_t, int32_t>> free_edges(const GridSurface& s) {
  std::map<std::pair<int32_t, int32_t>, int> count;
  for (std::size_t e = 0; e < s.triangles.size(); ++e) {
    const int32_t a = s.triangles[e], b = s.triangles[e % 3 == 2 ? e - 2 : e + 1];
    ++count[{std::min(a, b), std::max(a, b)}];
  }
  std::multiset<std::pair<int32_t, int32_t>> out;
  for (std::size_t e = 0; e < s.triangles.size(); ++e) {
    const int32_t a = s.triangles[e], b = s.triangles[e % 3 == 2 ? e - 2 : e + 1];
    if (count[{std::min(a, b), std::max(a, b)}] == 1) out.insert({a, b});
  }
  return out;
}

// Every loop is a closed head-to-tail chain of free edges, no free edge is
// used twice, and the unclosed flag says whether some free edge is left.
void expect_sound_loops(const GridSurface& s, const Loops& l) {
  ASSERT_EQ(l.result, 1);
  std::multiset<std::pair<int32_t, int32_t>> unused = free_edges(s);
  const std::size_t free_count = unused.size();
  std::size_t at = 0;
  for (int32_t size : l.sizes) {
    ASSERT_GT(size, 0);
    for (int32_t k = 0; k < size; ++k) {
      const std::pair<int32_t, int32_t> edge{l.pairs[2 * (at + k)], l.pairs[2 * (at + k) + 1]};
      const int32_t next_from = l.pairs[2 * (at + (k + 1) % size)];
      EXPECT_EQ(edge.second, next_from);
      const auto found = unused.find(edge);
      ASSERT_NE(found, unused.end());
      unused.erase(found);
    }
    at += size;
  }
  EXPECT_EQ(at * 2, l.pairs.size());
  EXPECT_EQ(l.unclosed, (free_count > 0 && !unused.empty()) ? 1 : 0);
}

TEST(FreeEdgeLoops, BoundaryAndHolesMatchABruteForceEdgeCount) {
  // Three separate holes in an 8 x 8 grid: the outer boundary and each hole
  // close, and together they use every free edge.
  const std::set<std::pair<int, int>> holes = {{2, 2}, {5, 5}, {2, 5}};
  const GridSurface s = make_grid_surface(8, 8, 1, {0, 0, 0},
                                          [&](int i, int j) { return !holes.count({i, j}); });
  const Loops l = loops_of(s.triangles);
  expect_sound_loops(s, l);
  EXPECT_EQ(l.count, 4);
  EXPECT_EQ(l.unclosed, 0);
  std::vector<int32_t> sizes = l.sizes;
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int32_t>{4, 4, 4, 32}));

  // Random holes may touch at corners; whatever closes must still be sound.
  std::mt19937 random(11);
  for (int round = 0; round < 8; ++round) {
    const GridSurface r =
        make_grid_surface(7, 6, 1, {0, 0, 0}, [&](int, int) { return random() % 4 != 0; });
    expect_sound_loops(r, loops_of(r.triangles));
  }
}

TEST(SurfaceNodes, FanNormalIsTheMeanOfUnitNormals) {
  // Around the centre (0, 0, 0): a triangle in z = 0 (normal +z), one in
  // x = 0 (normal +x) and a degenerate one, which is passed over.
  const std::vector<Point3fData> nodes = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {2, 0, 0}};
  const std::vector<int32_t> pairs = {0, 1, 1, 2, 0, 3};
  Point3fData out;
  compute_fan_normal(nodes.data(), {0, 0, 0}, 3, pairs.data(), &out);
  EXPECT_FLOAT_EQ(out.x, 0.5f);
  EXPECT_FLOAT_EQ(out.y, 0.0f);
  EXPECT_FLOAT_EQ(out.z, 0.5f);
  compute_fan_normal(nodes.data(), {0, 0, 0}, 1, pairs.data() + 4, &out);
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_EQ(out.z, 1.0f);
}

TEST(SurfaceNodes, SubsetCentreNode) {
  const std::vector<Point3fData> nodes = {{0, 0, 0}, {4, 0, 0}, {1, 0, 0}, {3, 0, 0}, {9, 9, 9}};
  Point3fData centroid;
  int32_t id = 7;
  const std::vector<int32_t> four = {0, 1, 2, 3};
  compute_subset_centroid(nodes.data(), 4, four.data(), &centroid);
  EXPECT_FLOAT_EQ(centroid.x, 2.0f);
  // Nodes 2 and 3 lie at equal distance from x = 2: the earlier entry wins.
  find_subset_centre_node(nodes.data(), 4, four.data(), &id);
  EXPECT_EQ(id, 2);
  const std::vector<int32_t> reversed = {3, 2, 1, 0};
  find_subset_centre_node(nodes.data(), 4, reversed.data(), &id);
  EXPECT_EQ(id, 3);
  find_subset_centre_node(nodes.data(), 0, four.data(), &id);
  EXPECT_EQ(id, -1);
  compute_subset_centroid(nodes.data(), 0, four.data(), &centroid);
  EXPECT_EQ(centroid.x, 0.0f);
}

TEST(SurfaceNodes, TriangleMembership) {
  const int32_t triangle[3] = {4, 5, 6};
  EXPECT_EQ(triangle_has_node(triangle, 6), 1);
  EXPECT_EQ(triangle_has_node(triangle, 7), 0);
  struct Case {
    std::vector<int32_t> list;
    int covers;
  };
  const Case cases[] = {{{4, 4, 4}, 1}, {{6, 5, 4}, 1}, {{4, 5}, 0}, {{1, 4, 2, 5, 3}, 0}, {{}, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(list_covers_triangle(static_cast<int>(c.list.size()), c.list.data(), triangle), c.covers);
}

}  // namespace
}  // namespace qv
