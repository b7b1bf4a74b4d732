/*
 * Tests the surface mark passes on small hand-built triangle lists and on random grid surfaces.
 * Mark growth spreads a start mark of 1 one ring outward as 2, by node or by triangle, and then
 * lists the marked or unmarked items. Group linking flags triangle groups that are joined through
 * coincident triangles. Open-edge marking is checked against a brute-force edge count and against
 * the free-edge loops. Calls that fail return -1, and the growth and linking tests also expect
 * their outputs to be cleared.
 */
#include "kernel/mesh/surface_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "kernel/surface/free_edge_loops.h"
#include "../surface/grid_surface.h"

namespace qv {
namespace {

// A closed fan around node 0 (rim 1-6), and beyond the rim a second ring
// of triangles out to nodes 7-12.
std::vector<int32_t> fan_with_outer_ring() {
  std::vector<int32_t> t;
  for (int i = 0; i < 6; ++i) {
    // Triangle 2i is the fan triangle (0, rim, next rim) and triangle 2i+1 is the outer one beyond
    // it; at i = 5 the next rim wraps back to node 1, so the fan closes around node 0.
    const int32_t rim = 1 + i, next_rim = 1 + (i + 1) % 6, outer = 7 + i;
    t.insert(t.end(), {0, rim, next_rim});
    t.insert(t.end(), {rim, outer, next_rim});
  }
  return t;
}

TEST(GrowMark, OneRingAroundAClosedFan) {
  const std::vector<int32_t> t = fan_with_outer_ring();
  // There are thirteen marks for nodes 0-12 and twelve triangles, and only the centre starts at 1.
  std::vector<uint8_t> marks(13, 0);
  marks[0] = 1;
  int32_t count = -1;
  std::vector<int32_t> listed;
  ASSERT_EQ(grow_node_mark(kListMarked, 13, 12, t.data(), marks, count, listed), 1);
  EXPECT_EQ(listed, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(count, 7);
  // The centre keeps its 1 and only its rim neighbours take 2; the outer nodes 7-12 share no
  // triangle with node 0, so they stay 0.
  EXPECT_EQ(marks, (std::vector<uint8_t>{1, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0}));
  // Nodes marked 2 do not spread: a second call changes nothing.
  ASSERT_EQ(grow_node_mark(kListUnmarked, 13, 12, t.data(), marks, count, listed), 1);
  // Listing the unmarked nodes gives exactly the outer ring, so the rim's 2 marks did not spread
  // outward.
  EXPECT_EQ(listed, (std::vector<int32_t>{7, 8, 9, 10, 11, 12}));

  std::vector<uint8_t> fresh(13, 0);
  fresh[0] = 1;
  // The triangle form grows the same node marks from the same start, but it lists the six fan
  // triangles through node 0 as node triples.
  ASSERT_EQ(grow_triangle_mark(kListMarked, 12, t.data(), fresh, count, listed), 1);
  EXPECT_EQ(fresh, marks);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(listed, (std::vector<int32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 6, 0, 6, 1}));
  ASSERT_EQ(grow_triangle_mark(kListUnmarked, 12, t.data(), fresh, count, listed), 1);
  EXPECT_EQ(count, 0);
}

TEST(GrowMark, RefusesNodesOutsideTheMarks) {
  const std::vector<int32_t> t = fan_with_outer_ring();
  std::vector<uint8_t> marks(12, 0);  // node 12 has no mark
  marks[6] = 1;
  int32_t count = -1;
  std::vector<int32_t> listed = {5};
  // The outer ring reaches node 12, which is one past the twelve marks, so both growths fail. The
  // prefilled list {5} and the count of -1 show that the outputs are reset anyway.
  EXPECT_EQ(grow_triangle_mark(kListMarked, 12, t.data(), marks, count, listed), -1);
  EXPECT_EQ(grow_node_mark(kListMarked, 13, 12, t.data(), marks, count, listed), -1);
  EXPECT_EQ(std::count(marks.begin(), marks.end(), 0), 11);  // nothing grown
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(listed.empty());
}

TEST(ConnectedGroups, CoincidentTrianglesLinkGroups) {
  // Group 0 and group 1 share triangle {0, 1, 2} (another node order);
  // group 3 shares {3, 4, 5} with group 1; group 2 touches group 0 only
  // along the edge 0-1.
  const std::vector<int32_t> triangles = {0, 1, 2,  2, 0, 1,  5, 4, 3,  3, 4, 5,  0, 1, 9,  7, 8, 9};
  // There is one group number per triangle: {2,0,1} is group 1, {5,4,3} is group 1, {3,4,5} is
  // group 3, {0,1,9} is group 2 and {7,8,9} is group 0.
  const std::vector<int32_t> groups = {0, 1, 1, 3, 2, 0};
  std::vector<uint8_t> flags;
  ASSERT_EQ(find_connected_groups(6, 4, triangles.data(), groups.data(), flags), 1);
  // Groups 0, 1 and 3 chain together through the two coincident triangle pairs. Group 2 meets
  // group 0 only at edge 0-1, and the group-0 triangle {7,8,9} meets it only at node 9, which does
  // not link them.
  EXPECT_EQ(flags, (std::vector<uint8_t>{1, 1, 0, 1}));
  ASSERT_EQ(find_connected_groups(6, 1, triangles.data(), groups.data(), flags), 1);
  EXPECT_EQ(flags, std::vector<uint8_t>{1});
  ASSERT_EQ(find_connected_groups(0, 4, triangles.data(), groups.data(), flags), 1);
  EXPECT_EQ(flags, std::vector<uint8_t>(4, 1));
  // Asking for three groups while a triangle names group 3 fails and leaves the flags empty.
  EXPECT_EQ(find_connected_groups(6, 3, triangles.data(), groups.data(), flags), -1);  // group 3
  EXPECT_TRUE(flags.empty());
}

TEST(OpenEdges, HandWorkedSurfaces) {
  struct Case {
    const char* what;
    int node_count;
    std::vector<int32_t> triangles;
    std::vector<uint8_t> marks;
  };
  const Case cases[] = {
      {"closed tetrahedron", 4, {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2}, {0, 0, 0, 0}},
      {"one triangle", 4, {0, 1, 2}, {1, 1, 1, 0}},
      // Every edge three times: all copies count as paired.
      {"three copies", 5, {0, 1, 4, 1, 0, 4, 0, 1, 4}, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Every mark starts at 7, so the expected lists show that each entry is overwritten, with 0
    // for nodes on no open edge.
    std::vector<uint8_t> marks(c.node_count, 7);
    ASSERT_EQ(mark_open_edge_nodes(c.node_count, static_cast<int>(c.triangles.size() / 3), c.triangles.data(),
                                   marks.data()),
              1)
        << c.what;
    EXPECT_EQ(marks, c.marks) << c.what;
  }
  std::vector<uint8_t> marks(3);
  const int32_t one[3] = {0, 1, 2};
  EXPECT_EQ(mark_open_edge_nodes(0, 1, one, marks.data()), -1);
  // Zero nodes, zero triangles, and a triangle that names node 2 when only two nodes exist are
  // each refused.
  EXPECT_EQ(mark_open_edge_nodes(3, 0, one, marks.data()), -1);
  EXPECT_EQ(mark_open_edge_nodes(2, 1, one, marks.data()), -1);  // node 2 outside
}

TEST(OpenEdges, MatchABruteForceEdgeCountAndTheFreeLoops) {
  std::mt19937 random(5);
  for (int round = 0; round < 8; ++round) {
    const test::GridSurface s =
        test::make_grid_surface(7, 6, 1, {0, 0, 0}, [&](int, int) { return random() % 4 != 0; });
    if (s.triangles.empty()) continue;
    std::map<std::pair<int32_t, int32_t>, int> count;
    auto edge = [&](std::size_t e) {
      // Edge e runs from corner e to the next corner of its triangle, wrapping from the third
      // corner back to the first. The smaller node is stored first, so both directions share one
      // key.
      const int32_t a = s.triangles[e], b = s.triangles[e % 3 == 2 ? e - 2 : e + 1];
      return std::make_pair(std::min(a, b), std::max(a, b));
    };
    for (std::size_t e = 0; e < s.triangles.size(); ++e) ++count[edge(e)];
    std::vector<uint8_t> expected(s.nodes.size(), 0);
    for (const auto& [pair, n] : count)
      if (n == 1) expected[pair.first] = expected[pair.second] = 1;
    std::vector<uint8_t> marks(s.nodes.size());
    ASSERT_EQ(mark_open_edge_nodes(s.node_count(), s.triangle_count(), s.triangles.data(), marks.data()), 1);
    EXPECT_EQ(marks, expected) << round;

    // Every node on a closed free-edge loop is an open-edge node.
    int32_t loops = 0, unclosed = 0;
    std::vector<int32_t> sizes, pairs;
    ASSERT_EQ(find_free_edge_loops(s.triangle_count(), s.triangles.data(), loops, sizes, pairs, unclosed), 1);
    // Each node named in the loop output must carry the open-edge mark.
    for (const int32_t n : pairs) EXPECT_EQ(marks[n], 1);
  }
}

}  // namespace
}  // namespace qv
