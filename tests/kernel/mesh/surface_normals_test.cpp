#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../surface/grid_surface.h"
#include "kernel/mesh/node_pair_normal.h"
#include "kernel/mesh/surface_offset.h"

namespace qv {
namespace {

TEST(SurfaceOffset, NodesMoveAlongTheirMeanNormals) {
  // A flat grid moves straight up; node 9 lies on no triangle and stays.
  test::GridSurface s = test::make_grid_surface(2, 2);
  s.nodes.push_back({5, 5, 5});
  const float distance = 0.25f;
  std::vector<Point3fData> moved;
  ASSERT_EQ(offset_surface_nodes(s.node_count(), s.triangle_count(), s.nodes.data(), s.triangles.data(),
                                 &distance, moved),
            1);
  ASSERT_EQ(moved.size(), s.nodes.size());
  for (int n = 0; n < 9; ++n) {
    EXPECT_FLOAT_EQ(moved[n].x, s.nodes[n].x);
    EXPECT_FLOAT_EQ(moved[n].z, 0.25f);
  }
  EXPECT_FLOAT_EQ(moved[9].z, 5.0f);

  // A roof: two faces meeting at the ridge 0-1 with normals (±1, 0, 1)/√2;
  // the ridge nodes move along their mean (0, 0, 1), the eaves along their
  // own face's normal.
  const std::vector<Point3fData> roof = {{0, 0, 1}, {0, 1, 1}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {-1, 1, 0}};
  const std::vector<int32_t> faces = {0, 2, 3, 0, 3, 1, 0, 1, 5, 0, 5, 4};
  const float one = 1;
  ASSERT_EQ(offset_surface_nodes(6, 4, roof.data(), faces.data(), &one, moved), 1);
  EXPECT_FLOAT_EQ(moved[0].z, 2.0f);
  EXPECT_NEAR(moved[0].x, 0.0f, 1e-7);
  EXPECT_FLOAT_EQ(moved[2].x, 1 + 1 / std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(moved[2].z, 1 / std::sqrt(2.0f));

  // Opposite faces cancel: the mean is too short and (0, 0, 1) stands in.
  const std::vector<Point3fData> sheet = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const std::vector<int32_t> both_sides = {0, 1, 2, 0, 2, 1};
  ASSERT_EQ(offset_surface_nodes(3, 2, sheet.data(), both_sides.data(), &one, moved), 1);
  EXPECT_FLOAT_EQ(moved[1].z, 1.0f);

  EXPECT_EQ(offset_surface_nodes(0, 0, sheet.data(), both_sides.data(), &one, moved), -1);
  EXPECT_EQ(offset_surface_nodes(2, 2, sheet.data(), both_sides.data(), &one, moved), -1);  // node 2
  EXPECT_TRUE(moved.empty());
}

MeshModelData corner_tetras() {
  // Tetra 0 is the unit corner tetra at the origin (its face-table faces
  // have normals pointing into it); tetra 1 shares its face {0, 1, 2} from
  // below.
  MeshModelData m;
  m.node_count = 6;
  m.tetra_count = 2;
  m.nodes = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {9, 9, 9}};
  m.tetras = {0, 1, 2, 3, 0, 2, 1, 4};
  return m;
}

TEST(NodePairNormal, FreeFacesOfEachNodesTetras) {
  MeshModelData m = corner_tetras();
  m.tetra_count = 1;
  // At node 0 the three right-angled faces, normals +x, +y, +z: the
  // direction is their unit sum and each gives area 0.5 x 90/180. At node 1
  // two of them (45 degrees each) and the equilateral face (60 of 180).
  const int32_t pair[2] = {0, 1};
  float direction[3], weights[2];
  ASSERT_EQ(compute_node_pair_normal(m, pair, direction, weights), 1);
  const float third = 1 / std::sqrt(3.0f);
  EXPECT_FLOAT_EQ(direction[0], third);
  EXPECT_FLOAT_EQ(direction[1], third);
  EXPECT_FLOAT_EQ(direction[2], third);
  EXPECT_FLOAT_EQ(weights[0], 0.75f);
  EXPECT_NEAR(weights[1], 0.25 + std::sqrt(3.0) / 2 / 3, 1e-6);

  // With tetra 1 beside it, face {0, 1, 2} is shared and no longer free: at
  // node 0 only the x and y faces of tetra 0 and the two side faces of
  // tetra 1 remain.
  m.tetra_count = 2;
  ASSERT_EQ(compute_node_pair_normal(m, pair, direction, weights), 1);
  EXPECT_NEAR(direction[2], 0, 1e-7);
  EXPECT_FLOAT_EQ(direction[0], 1 / std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(weights[0], 1.0f);

  // A node on no tetra leaves the presets.
  const int32_t loose[2] = {0, 5};
  ASSERT_EQ(compute_node_pair_normal(m, loose, direction, weights), 1);
  EXPECT_EQ(direction[2], 1.0f);
  EXPECT_EQ(weights[0], 0.0f);
  m.tetras[7] = 6;
  EXPECT_EQ(compute_node_pair_normal(m, pair, direction, weights), -1);
}

}  // namespace
}  // namespace qv
