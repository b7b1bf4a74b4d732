#include "kernel/geometry/samplers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

TEST(Segments2d, CrossingAndItsFractionAlongTheEdge) {
  struct Case {
    float segment[4];
    float edge[4];
    int result;
    float fraction;
  } cases[] = {
      {{0.5f, -1, 0.5f, 1}, {0, 0, 2, 0}, 1, 0.25f},   // vertical line over a horizontal edge
      {{-1, 1, 1, 1}, {0, 0, 0, 4}, 1, 0.25f},         // horizontal line over a vertical edge
      {{0, 0, 1, 1}, {2, 0, 0, 2}, 1, 0.5f},           // diagonal meets the anti-diagonal
      {{5, -1, 5, 1}, {0, 0, 2, 0}, -1, 0},            // crossing beyond the edge's end
      {{0, 1, 2, 1}, {0, 0, 2, 0}, -1, 0},             // parallel
      {{0.5f, 5, 0.5f, 6}, {0, 0, 2, 0}, 1, 0.25f},    // the segment counts as a whole line
  };
  for (const auto& c : cases) {
    float t = 42;
    EXPECT_EQ(intersect_segments_2d(c.segment, c.edge, &t), c.result);
    EXPECT_NEAR(t, c.fraction, 1e-6);
  }
}

TEST(ClosestApproach, CrossingSegmentsMeetHalfway) {
  const Point3dData a[2] = {{0, 0, 0}, {1, 0, 0}};
  const Point3dData b[2] = {{0.5, -1, 0}, {0.5, 1, 0}};
  double t = -1;
  find_closest_approach(0, a, b, &t);
  EXPECT_NEAR(t, 0.50, 1e-12);
  find_closest_approach(1, a, b, &t);
  EXPECT_NEAR(t, 0.50, 1e-12);

  // Closest at a's far end, which is never sampled: the last sample wins.
  const Point3dData c[2] = {{3, 5, 0}, {3, 6, 0}};
  find_closest_approach(0, a, c, &t);
  EXPECT_NEAR(t, 0.99, 1e-12);
  find_closest_approach(1, a, c, &t);
  EXPECT_NEAR(t, 0.0, 1e-12);

  // Parallel segments of equal length: every pair (i, i) is exactly as close,
  // and the first pair met wins on both segments.
  const Point3dData d[2] = {{0, 1, 0}, {1, 1, 0}};
  for (int selector : {0, 1}) {
    t = -1;
    find_closest_approach(selector, a, d, &t);
    EXPECT_EQ(t, 0.0) << selector;
  }
}

TEST(TriangleBoundary, PointsOnTheEdgesRelativeToTheCentroid) {
  const Point3fData triangle[3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};
  // Centroid (1, 1, 0). Direction 0 meets the hypotenuse at (2, 1); its
  // opposite side (the same line) is not asked for.
  const float angles[2] = {0.0f, static_cast<float>(M_PI / 2)};
  Point3fData out[2];
  ASSERT_EQ(sample_triangle_boundary(triangle, 2, angles, out), 1);
  for (const auto& p : out) {
    const float x = p.x + 1, y = p.y + 1;
    const bool on_edge = std::fabs(y) < 1e-5f || std::fabs(x) < 1e-5f || std::fabs(x + y - 3) < 1e-5f;
    EXPECT_TRUE(on_edge) << x << " " << y;
    EXPECT_NEAR(p.z, 0.0f, 1e-6);
  }
  // The line along x through the centroid crosses the edge 0-1? No: it is
  // parallel to it, so the first edge that answers is 0-2 at (0, 1).
  EXPECT_NEAR(out[0].x, -1.0f, 1e-5);
  EXPECT_NEAR(out[0].y, 0.0f, 1e-5);
  // Along y the first edge is 0-1, at (1, 0).
  EXPECT_NEAR(out[1].x, 0.0f, 1e-5);
  EXPECT_NEAR(out[1].y, -1.0f, 1e-5);
}

// Distance from p to the segment a-b.
double distance_to_segment(const Point3fData& p, const Point3fData& a, const Point3fData& b) {
  const double ab[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, ap[3] = {p.x - a.x, p.y - a.y, p.z - a.z};
  const double len2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
  double t = (ab[0] * ap[0] + ab[1] * ap[1] + ab[2] * ap[2]) / len2;
  t = std::fmax(0.0, std::fmin(1.0, t));
  double d2 = 0;
  for (int k = 0; k < 3; ++k) d2 += (ap[k] - t * ab[k]) * (ap[k] - t * ab[k]);
  return std::sqrt(d2);
}

TEST(TriangleBoundary, TiltedTrianglesGivePointsOnTheirEdges) {
  const Point3fData triangle[3] = {{1, 2, 3}, {4, 2.5f, 1}, {2, 5, 4}};
  const Point3fData centroid{7.0f / 3, 9.5f / 3, 8.0f / 3};
  for (int k = 0; k < 24; ++k) {
    const float angle = static_cast<float>(k * M_PI / 12);
    Point3fData out;
    ASSERT_EQ(sample_triangle_boundary(triangle, 1, &angle, &out), 1) << k;
    const Point3fData p{out.x + centroid.x, out.y + centroid.y, out.z + centroid.z};
    const double d = std::fmin(distance_to_segment(p, triangle[0], triangle[1]),
                               std::fmin(distance_to_segment(p, triangle[0], triangle[2]),
                                         distance_to_segment(p, triangle[1], triangle[2])));
    EXPECT_LT(d, 1e-4) << k;
  }
}

TEST(TriangleBoundary, DegenerateTrianglesAndCountsAreRefused) {
  const Point3fData first_edge_gone[3] = {{1, 1, 1}, {1, 1, 1}, {0, 3, 0}};
  const Point3fData second_edge_gone[3] = {{1, 1, 1}, {0, 3, 0}, {1, 1, 1}};
  const Point3fData good[3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};
  const float angles[3] = {0.3f, 1.2f, 2.0f};
  Point3fData out[3];
  EXPECT_EQ(sample_triangle_boundary(first_edge_gone, 1, angles, out), -1);
  EXPECT_EQ(sample_triangle_boundary(second_edge_gone, 1, angles, out), -1);
  EXPECT_EQ(sample_triangle_boundary(good, 0, angles, out), -1);
  EXPECT_EQ(sample_triangle_boundary(good, 3, angles, out), -1);
  EXPECT_EQ(sample_triangle_boundary(good, 1, angles, out), 1);

  // Collinear vertices: the cosine sits at the edge of acos's domain and the
  // flat triangle has no area; no NaN may come out.
  const Point3fData collinear[3] = {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}};
  if (sample_triangle_boundary(collinear, 1, angles, out) == 1) {
    EXPECT_FALSE(std::isnan(out[0].x) || std::isnan(out[0].y) || std::isnan(out[0].z));
  }
}

}  // namespace
}  // namespace qv
