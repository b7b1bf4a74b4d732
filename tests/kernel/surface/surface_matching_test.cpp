#include "kernel/surface/surface_matching.h"

#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <random>
#include <vector>

#include "grid_surface.h"
#include "kernel/surface/segment_hits.h"
#include "kernel/surface/triangle_grid.h"

namespace qv {
namespace {

constexpr double kHalfPi = 1.5707963267948966;

TEST(TriangleGrid, CellsFollowTheBoundingSpheres) {
  TriangleGridData grid;
  ASSERT_EQ(build_triangle_grid(0, nullptr, nullptr, grid), 0);
  EXPECT_EQ(grid.planes[2][9], 9.0f);
  EXPECT_EQ(grid.triangle_count, 0);

  // Two small triangles at opposite corners of the box: each lies in the
  // one corner cell that its sphere reaches.
  const std::vector<Point3fData> nodes = {{0, 0, 0},   {0.3f, 0, 0},   {0, 0.3f, 0},
                                          {9, 9, 9},   {9.3f, 9, 9},   {9, 9.3f, 9}};
  const std::vector<int32_t> triangles = {0, 1, 2, 3, 4, 5};
  ASSERT_EQ(build_triangle_grid(2, nodes.data(), triangles.data(), grid), 1);
  EXPECT_FLOAT_EQ(grid.planes[0][0], -0.1f);
  EXPECT_FLOAT_EQ(grid.planes[0][1], 9.3f / 9);
  EXPECT_FLOAT_EQ(grid.planes[0][9], 9.4f);
  EXPECT_FLOAT_EQ(grid.planes[2][8], 8.0f);
  EXPECT_FLOAT_EQ(grid.planes[2][9], 9.1f);
  EXPECT_FLOAT_EQ(grid.triangles[3].x, 0.1f);  // centroid of triangle 0
  EXPECT_NEAR(grid.radii[1], std::sqrt(0.05), 1e-5);
  for (int c = 0; c < kGridCells; ++c) {
    const std::vector<int32_t> expected = c == 0 ? std::vector<int32_t>{0}
                                          : c == kGridCells - 1 ? std::vector<int32_t>{1}
                                                                : std::vector<int32_t>{};
    EXPECT_EQ(grid.cell_lists[c], expected) << c;
    EXPECT_EQ(grid.cell_counts[c], static_cast<int32_t>(expected.size()));
  }

  // A flat triangle in z = 0 spans the z cells within its radius: here all.
  ASSERT_EQ(build_triangle_grid(1, nodes.data(), triangles.data(), grid), 1);
  EXPECT_FLOAT_EQ(grid.planes[2][0], -0.1f);
  EXPECT_FLOAT_EQ(grid.planes[2][5], 0.0f);
  for (int c = 0; c < kGridCells; ++c) EXPECT_EQ(grid.cell_counts[c], 1) << c;
}

struct Step {
  int result = 0;
  int32_t hits = -1;
  float distance_sum = -1;
  float shift[3] = {-1, -1, -1};
  float turn[3] = {-1, -1, -1};
  std::vector<float> distances;
};

Step match(const TriangleGridData& grid, const test::GridSurface& a, float reach,
           const uint8_t* mask = nullptr, Point3fData centre = {0, 0, 0}) {
  Step s;
  s.result = match_surfaces_step(grid, a.triangle_count(), a.nodes.data(), a.triangles.data(), centre,
                                 mask, &reach, s.hits, s.distance_sum, s.shift, s.turn, s.distances);
  return s;
}

test::GridSurface one_triangle(std::vector<Point3fData> corners) {
  return {std::move(corners), {0, 1, 2}};
}

TEST(SurfaceMatching, ParallelTrianglesHitAlongTheNormal) {
  TriangleGridData b;
  const test::GridSurface above = one_triangle({{0, 0, 0.5f}, {1, 0, 0.5f}, {0, 1, 0.5f}});
  ASSERT_EQ(build_triangle_grid(1, above.nodes.data(), above.triangles.data(), b), 1);

  const test::GridSurface facing = one_triangle({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});  // normal +z
  Step s = match(b, facing, 1);
  ASSERT_EQ(s.result, 1);
  EXPECT_EQ(s.distances, std::vector<float>{-0.5f});
  EXPECT_EQ(s.hits, 1);
  EXPECT_FLOAT_EQ(s.distance_sum, 0.5f);
  EXPECT_NEAR(s.shift[0], 0, 1e-7);
  EXPECT_FLOAT_EQ(s.shift[2], 0.5f);

  const test::GridSurface away = one_triangle({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});  // normal -z
  s = match(b, away, 1);
  EXPECT_EQ(s.distances, std::vector<float>{0.5f});
  EXPECT_EQ(s.hits, 1);

  // A reach of 0.3 stops short of B; the nearest centroid, 0.5 away, is no
  // nearer than the reach: no hit, and the distance stays the reach.
  s = match(b, facing, 0.3f);
  EXPECT_EQ(s.distances, std::vector<float>{0.3f});
  EXPECT_EQ(s.hits, 0);
  EXPECT_EQ(s.distance_sum, 0.0f);
}

TEST(SurfaceMatching, ProbeThroughAVertexFallsBackToTheNearestCentroid) {
  // A's centroid (1, 1, 0) lies straight below B's vertex (1, 1, 0.5): the
  // angle sum there is 0, so the crossing is refused and the place becomes
  // B's centroid (2, 2, 0.5), 1.5 away.
  TriangleGridData b;
  const test::GridSurface above = one_triangle({{1, 1, 0.5f}, {4, 1, 0.5f}, {1, 4, 0.5f}});
  ASSERT_EQ(build_triangle_grid(1, above.nodes.data(), above.triangles.data(), b), 1);
  const Step s = match(b, one_triangle({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}), 2);
  ASSERT_EQ(s.result, 1);
  EXPECT_FLOAT_EQ(s.distances[0], -1.5f);
  EXPECT_FLOAT_EQ(s.shift[0], 1.0f);
  EXPECT_FLOAT_EQ(s.shift[1], 1.0f);
  EXPECT_FLOAT_EQ(s.shift[2], 0.5f);
}

TEST(SurfaceMatching, SurfaceAgainstItsShiftedCopy) {
  // A: the unit square as two triangles (centroids (2/3, 1/3) and (1/3,
  // 2/3)), normal +z. B: a wide grid 0.25 above, its nodes on half units,
  // so no probe meets one of B's vertices.
  const test::GridSurface a = test::make_grid_surface(1, 1);
  const test::GridSurface wide = test::make_grid_surface(4, 4, 1, {-1.5f, -1.5f, 0.25f});
  TriangleGridData b;
  ASSERT_EQ(build_triangle_grid(wide.triangle_count(), wide.nodes.data(), wide.triangles.data(), b), 1);
  const Step s = match(b, a, 1);
  ASSERT_EQ(s.result, 1);
  ASSERT_EQ(s.distances.size(), 2u);
  EXPECT_FLOAT_EQ(s.distances[0], -0.25f);
  EXPECT_FLOAT_EQ(s.distances[1], -0.25f);
  EXPECT_EQ(s.hits, 2);
  EXPECT_FLOAT_EQ(s.distance_sum, 0.5f);
  EXPECT_NEAR(s.shift[0], 0, 1e-6);
  EXPECT_NEAR(s.shift[1], 0, 1e-6);
  EXPECT_FLOAT_EQ(s.shift[2], 0.5f);
  // About the origin each hit turns c onto c + (0, 0, 0.25): about x by
  // atan(0.25 / c.y), about y by -atan(0.25 / c.x), about z not at all.
  const double turn = std::atan(0.75) + std::atan(0.375);
  EXPECT_NEAR(s.turn[0], turn, 1e-6);
  EXPECT_NEAR(s.turn[1], -turn, 1e-6);
  EXPECT_NEAR(s.turn[2], 0, 1e-6);

  // Masked out, the second triangle keeps the reach and is no hit.
  const uint8_t mask[2] = {1, 0};
  const Step masked = match(b, a, 1, mask);
  EXPECT_EQ(masked.distances, (std::vector<float>{-0.25f, 1.0f}));
  EXPECT_EQ(masked.hits, 1);
}

TEST(SurfaceMatching, EmptyDegenerateAndBrokenInput) {
  TriangleGridData b;
  const test::GridSurface a = one_triangle({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_EQ(match(b, a, 1).result, 0);  // empty grid
  ASSERT_EQ(build_triangle_grid(1, a.nodes.data(), a.triangles.data(), b), 1);
  const Step none = match(b, test::GridSurface{}, 1);
  EXPECT_EQ(none.result, 0);
  EXPECT_EQ(none.hits, 0);
  EXPECT_EQ(none.shift[1], 0.0f);
  EXPECT_TRUE(none.distances.empty());

  const Step flat = match(b, one_triangle({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), 1);
  EXPECT_EQ(flat.result, 1);
  EXPECT_EQ(flat.distances, std::vector<float>{1.0f});
  EXPECT_EQ(flat.hits, 0);

  TriangleGridData broken = b;
  broken.cell_lists[0].push_back(5);
  ++broken.cell_counts[0];
  EXPECT_EQ(match(broken, a, 1).result, -1);
  broken = b;
  broken.radii.clear();
  EXPECT_EQ(match(broken, a, 1).result, -1);
}

TEST(PlaneRotationAngles, SignsFollowTheRotationSense) {
  struct Case {
    Point3fData centre, a, b;
    double x, y, z;
  };
  const Case cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 0, kHalfPi},
      {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, 0, 0, -kHalfPi},
      {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, kHalfPi, 0, 0},
      {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0, kHalfPi, 0},
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0, -kHalfPi, 0},
      {{1, 1, 1}, {2, 1, 1}, {1, 2, 1}, 0, 0, kHalfPi},
      {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0, 0, 0},  // a at the centre
  };
  for (const Case& c : cases) {
    double out[3];
    compute_plane_rotation_angles(c.centre, c.a, c.b, out);
    EXPECT_NEAR(out[0], c.x, 1e-7);
    EXPECT_NEAR(out[1], c.y, 1e-7);
    EXPECT_NEAR(out[2], c.z, 1e-7);
  }
}

TEST(PlaneRotationAngles, TurnAboutZBringsOneProjectionOntoTheOther) {
  // Eigen's rotation about z by the angle found turns a's shadow on the
  // x-y plane onto the direction of b's.
  std::mt19937 random(3);
  std::uniform_real_distribution<float> coordinate(-2, 2);
  for (int k = 0; k < 50; ++k) {
    const Point3fData a{coordinate(random), coordinate(random), coordinate(random)};
    const Point3fData b{coordinate(random), coordinate(random), coordinate(random)};
    double out[3];
    compute_plane_rotation_angles({0, 0, 0}, a, b, out);
    const Eigen::Vector3d turned = Eigen::AngleAxisd(out[2], Eigen::Vector3d::UnitZ()) *
                                   Eigen::Vector3d(a.x, a.y, 0);
    const Eigen::Vector3d target(b.x, b.y, 0);
    EXPECT_NEAR(turned.normalized().dot(target.normalized()), 1.0, 1e-6);
  }
}

struct Hits {
  int result = 0;
  int32_t count = -1;
  std::vector<int32_t> triangles, samples;
};

Hits hits_of(const test::GridSurface& s, const std::vector<uint8_t>& mask, Point3fData from,
             Point3fData to) {
  Hits h;
  const Point3fData segment[2] = {from, to};
  h.result = find_segment_hits(s.triangle_count(), s.nodes.data(), s.triangles.data(), mask.data(),
                               segment, h.count, h.triangles, h.samples);
  return h;
}

TEST(SegmentHits, NearestSampleOfTheCrossing) {
  // V0 (0, 0), V1 (3, 0), V2 (0, 3); G (1, 1); M0 (1.5, 0).
  const test::GridSurface s = one_triangle({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}});
  const std::vector<uint8_t> all(3, 1);
  struct Case {
    float x, y;
    int sample;
  };
  const Case cases[] = {{1, 1, 6},        {2.9f, 0.05f, 1}, {0.05f, 2.9f, 2},    {1.5f, 0.01f, 3},
                        {1.5f, 1.49f, 4}, {0.01f, 1.5f, 5}, {0.83f, 0.33f, 7},   {1.83f, 0.33f, 10},
                        {0.33f, 1.83f, 9}, {0.2f, 0.1f, 0}};
  for (const Case& c : cases) {
    const Hits h = hits_of(s, all, {c.x, c.y, 1}, {c.x, c.y, -1});
    ASSERT_EQ(h.result, 1);
    ASSERT_EQ(h.count, 1) << c.x << " " << c.y;
    EXPECT_EQ(h.triangles, std::vector<int32_t>{0});
    EXPECT_EQ(h.samples, std::vector<int32_t>{c.sample}) << c.x << " " << c.y;
  }
  struct Miss {
    Point3fData from, to;
  };
  const Miss misses[] = {
      {{0, 0, 1}, {0, 0, -1}},  // through a vertex: angle sum 0
      {{4, 4, 1}, {4, 4, -1}},  // outside
      {{1, 1, 1}, {1, 1, 0}},   // ends on the plane: no strict crossing
      {{1, 1, 1}, {1, 1, 2}},   // stays above
  };
  for (const Miss& m : misses) {
    const Hits h = hits_of(s, all, m.from, m.to);
    EXPECT_EQ(h.result, 1);
    EXPECT_EQ(h.count, 0);
    EXPECT_TRUE(h.triangles.empty());
  }
}

TEST(SegmentHits, MaskDirectionAndDegenerateTriangles) {
  // Triangle 0 in z = 0, triangle 1 (degenerate) and triangle 2 in z = 1.
  const test::GridSurface s{{{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {0, 0, 1}, {3, 0, 1}, {0, 3, 1}, {6, 0, 1}},
                            {0, 1, 2, 3, 4, 6, 3, 4, 5}};
  const std::vector<uint8_t> all(7, 1);
  Hits h = hits_of(s, all, {1, 1, 2}, {1, 1, -1});
  ASSERT_EQ(h.result, 1);
  EXPECT_EQ(h.triangles, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(h.samples, (std::vector<int32_t>{6, 6}));

  std::vector<uint8_t> upper = all;
  upper[0] = 0;
  h = hits_of(s, upper, {1, 1, 2}, {1, 1, -1});
  EXPECT_EQ(h.triangles, (std::vector<int32_t>{2}));
  EXPECT_EQ(hits_of(s, std::vector<uint8_t>(7, 0), {1, 1, 2}, {1, 1, -1}).result, 0);
  const Hits still = hits_of(s, all, {1, 1, 2}, {1, 1, 2});
  EXPECT_EQ(still.result, -1);
  EXPECT_EQ(still.count, 0);
}

}  // namespace
}  // namespace qv
