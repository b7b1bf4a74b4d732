#include "kernel/surface/node_selection.h"

#include <gtest/gtest.h>

#include <vector>

#include "grid_surface.h"

namespace qv {
namespace {

struct Selection {
  int result = 0;
  int32_t count = -1;
  std::vector<int32_t> ids;
};

TEST(NodeSelection, InsidePlanesKeepsToTheListsNodes) {
  // A 3 x 3 grid (node (i, j) = 4j + i); L is its cells with i < 2, so L
  // uses the nodes with i <= 2.
  const test::GridSurface grid = test::make_grid_surface(3, 3);
  const test::GridSurface list =
      test::make_grid_surface(3, 3, 1, {0, 0, 0}, [](int i, int) { return i < 2; });
  // Planes x - 1 >= 0 and 2 - y >= 0, and a degenerate one that has no plane.
  const std::vector<Point3fData> plane_nodes = {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {0, 2, 0},
                                                {1, 2, 0}, {0, 2, 1}, {5, 5, 5}, {6, 6, 6}};
  const std::vector<int32_t> planes = {0, 1, 2, 3, 4, 5, 6, 7, 6};
  Selection s;
  s.result = select_nodes_inside_planes(grid.node_count(), list.triangle_count(), grid.nodes.data(),
                                        list.triangles.data(), 3, plane_nodes.data(), planes.data(),
                                        s.count, s.ids);
  ASSERT_EQ(s.result, 1);
  EXPECT_EQ(s.ids, (std::vector<int32_t>{1, 2, 5, 6, 9, 10}));
  EXPECT_EQ(s.count, 6);

  // No plane: every node of L. An empty L: nothing, as count 0 and no ids.
  s.result = select_nodes_inside_planes(grid.node_count(), list.triangle_count(), grid.nodes.data(),
                                        list.triangles.data(), 0, plane_nodes.data(), planes.data(),
                                        s.count, s.ids);
  EXPECT_EQ(s.count, 12);
  s.result = select_nodes_inside_planes(grid.node_count(), 0, grid.nodes.data(), list.triangles.data(),
                                        1, plane_nodes.data(), planes.data(), s.count, s.ids);
  EXPECT_EQ(s.result, 1);
  EXPECT_EQ(s.count, 0);
  EXPECT_TRUE(s.ids.empty());
}

// Nodes 0-5 with L = the triangles (1, 2, 3), (3, 4, 1): L uses 1-4.
const std::vector<int32_t> kList = {1, 2, 3, 3, 4, 1};
const std::vector<float> kValues = {-3, 5, -1, 2, 7, 9};

TEST(NodeSelection, ByValueModes) {
  struct Case {
    int mode;
    float threshold;
    std::vector<int32_t> ids;
  };
  const Case cases[] = {
      {kValueAtMost, 2, {2, 3}},
      {kValueAtLeast, 5, {1, 4}},
      // min and max come from all nodes (-3 and 9), not only L's.
      {kValueNearMinimum, 1.5f, {}},
      {kValueNearMinimum, 2, {2}},
      {kValueNearMaximum, 2, {4}},
      {kValueNearMaximum, 0, {}},
      {4, 100, {}},
      {-1, 100, {}},
  };
  for (const Case& c : cases) {
    Selection s;
    s.result = select_nodes_by_value(6, 2, kValues.data(), kList.data(), c.mode, &c.threshold, s.count, s.ids);
    ASSERT_EQ(s.result, 1) << c.mode;
    EXPECT_EQ(s.ids, c.ids) << "mode " << c.mode << " t " << c.threshold;
    EXPECT_EQ(s.count, static_cast<int32_t>(c.ids.size()));
  }
  // Mode 2 with t = 0 selects the nodes of L that hold the global minimum.
  const std::vector<float> tied = {4, 1, 1, 3, 1, 1};
  const float zero = 0;
  Selection s;
  ASSERT_EQ(select_nodes_by_value(6, 2, tied.data(), kList.data(), kValueNearMinimum, &zero, s.count, s.ids), 1);
  EXPECT_EQ(s.ids, (std::vector<int32_t>{1, 2, 4}));
}

TEST(NodeSelection, ExtremeValuesInWalkOrder) {
  struct Case {
    int mode;
    int m;
    std::vector<int32_t> ids;
  };
  const Case cases[] = {
      // Ascending: nodes 0, 2, 3, 1, 4, 5; nodes 0 and 5 are not in L.
      {kHighestValues, 3, {4, 1}},
      {kHighestValues, 1, {}},
      {kLowestValues, 2, {2}},
      {kLowestValues, 100, {2, 3, 1, 4}},  // m beyond the node count
      {kLowestValues, 0, {}},
      {2, 3, {}},
  };
  for (const Case& c : cases) {
    Selection s;
    s.result = select_extreme_nodes(6, 2, kValues.data(), kList.data(), c.mode, c.m, s.count, s.ids);
    ASSERT_EQ(s.result, 1);
    EXPECT_EQ(s.ids, c.ids) << "mode " << c.mode << " m " << c.m;
  }
  // With the two highest outside L, m = 3 gives at most one node.
  const std::vector<float> values = {1, 2, 3, 4, 10, 11};
  const std::vector<int32_t> list = {0, 1, 2, 1, 2, 3};
  Selection s;
  ASSERT_EQ(select_extreme_nodes(6, 2, values.data(), list.data(), kHighestValues, 3, s.count, s.ids), 1);
  EXPECT_EQ(s.ids, (std::vector<int32_t>{3}));
}

}  // namespace
}  // namespace qv
