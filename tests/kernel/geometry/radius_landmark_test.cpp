#include "kernel/geometry/radius_landmark.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/synthetic_shapes.h"

namespace qv {
namespace {

// A shaft of radius 10 about the z axis, one ring of 36 surface voxels per
// slice at z = slice number, with a bump toward +x that swells the radius
// to `bump` at slice 30. The voxel points are the ring points themselves
// (nx = 36, ny = 1), every one a candidate; the nodes are the same rings.
class BumpedShaft : public ::testing::Test {
 protected:
  void build(int slices, double bump) {
    size = {36, 1, slices};
    voxels.clear();
    for (int k = 0; k < slices; ++k) {
      const double swell = (bump - 10) * std::exp(-std::pow((k - 30) / 4.0, 2));
      for (int a = 0; a < 36; ++a) {
        const double angle = 2 * M_PI * a / 36;
        const double r = 10 + swell * std::fmax(0.0, std::cos(angle));
        voxels.push_back({static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle)),
                          static_cast<float>(k)});
      }
    }
    nodes = voxels;
    candidates = test::all_ids(voxels.size());
  }
  int find(Point3fData* reference, const Point3dData& direction = {0, 0, 1}) {
    return find_radius_landmark(static_cast<int>(nodes.size()), nodes.data(), voxels.data(), size,
                                static_cast<int>(candidates.size()), candidates.data(), direction, {0, 0, 0},
                                reference);
  }

  VolumeSizeData size{};
  std::vector<Point3fData> voxels, nodes;
  std::vector<int32_t> candidates;
};

TEST_F(BumpedShaft, TheBumpsTipIsTheLandmark) {
  build(60, 25);
  Point3fData reference{0, 0, 30};
  ASSERT_EQ(find(&reference), 1);
  EXPECT_FLOAT_EQ(reference.x, 25);
  EXPECT_FLOAT_EQ(reference.y, 0);
  EXPECT_FLOAT_EQ(reference.z, 30);

  // A node farther from the axis, but not among the ten nearest the seed.
  nodes.push_back({40, 0, 45});
  reference = {0, 0, 30};
  ASSERT_EQ(find(&reference), 1);
  EXPECT_FLOAT_EQ(reference.x, 25);
  EXPECT_FLOAT_EQ(reference.z, 30);
}

TEST_F(BumpedShaft, WithoutABulgeTheSearchSettlesNearTheEnd) {
  struct Case {
    const char* name;
    int slices;
    double bump;
  };
  const Case cases[] = {
      {"bulge below the threshold", 60, 19},
      {"fewer than 13 slices", 12, 25},
      {"two slices", 2, 25},
  };
  for (const Case& c : cases) {
    build(c.slices, c.bump);
    Point3fData reference{0, 0, static_cast<float>(c.slices / 2)};
    ASSERT_EQ(find(&reference), 1) << c.name;
    // The seed stands on slice nz - 2, so the landmark is a node close by.
    EXPECT_NEAR(reference.z, c.slices - 2, 2.0) << c.name;
  }
}

TEST_F(BumpedShaft, OnlyFilledSlotsTakePart) {
  build(60, 25);
  // Node 0 far away and far from the axis: never a slot's node, so never
  // the landmark, even with few nodes near the seed.
  nodes = {{500, 0, 0}, {25, 0, 30}, {24, 1, 31}, {20, 0, 29}};
  Point3fData reference{0, 0, 30};
  ASSERT_EQ(find(&reference), 1);
  EXPECT_FLOAT_EQ(reference.x, 25);
  EXPECT_FLOAT_EQ(reference.z, 30);
}

TEST_F(BumpedShaft, ASliceWithoutCandidatesIsSeededAtTheReference) {
  build(12, 25);
  // No candidate lies within 60 of the reference, so no slice has a point
  // of its own: the search settles on slice 10 and seeds it at the
  // reference's x and y.
  nodes = {{0, 10, 10}, {195, 0, 10}};
  Point3fData reference{200, 0, 5};
  ASSERT_EQ(find(&reference), 1);
  EXPECT_EQ(reference.x, 195);
  EXPECT_EQ(reference.z, 10);
}

TEST_F(BumpedShaft, RefusedSearchesLeaveTheReference) {
  struct Case {
    const char* name;
    int slices;
    Point3dData direction;
    int extra_candidate;
    bool clear_nodes;
  };
  const Case cases[] = {
      {"one slice", 1, {0, 0, 1}, -2, false},
      {"no axis direction", 60, {0, 0, 0}, -2, false},
      {"candidate past the volume", 60, {0, 0, 1}, 60 * 36, false},
      {"negative candidate", 60, {0, 0, 1}, -1, false},
      {"no node near the seed", 60, {0, 0, 1}, -2, true},
  };
  for (const Case& c : cases) {
    build(c.slices, 25);
    if (c.extra_candidate != -2) candidates.push_back(c.extra_candidate);
    if (c.clear_nodes) nodes = {{500, 500, 500}};
    Point3fData reference{1, 2, 3};
    EXPECT_EQ(find(&reference, c.direction), -1) << c.name;
    EXPECT_EQ(reference.x, 1) << c.name;
    EXPECT_EQ(reference.y, 2) << c.name;
    EXPECT_EQ(reference.z, 3) << c.name;
  }
}

}  // namespace
}  // namespace qv
