#include "kernel/numeric/polyline_refinement.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace qv {
namespace {

void expect_point(const Point3fData& p, float x, float y, float z, const char* what) {
  EXPECT_FLOAT_EQ(p.x, x) << what;
  EXPECT_FLOAT_EQ(p.y, y) << what;
  EXPECT_FLOAT_EQ(p.z, z) << what;
}

const Point3fData kBent[3] = {{0, 0, 0}, {2, 0, 0}, {2, 4, 2}};

TEST(PolylineRefinement, LinearInsertsEvenSteps) {
  int count = -1;
  std::vector<Point3fData> out;
  ASSERT_EQ(refine_polyline(kLinearRefinement, 3, kBent, 2, &count, &out), 1);
  ASSERT_EQ(count, 5);
  ASSERT_EQ(out.size(), 5u);
  expect_point(out[0], 0, 0, 0, "p0");
  expect_point(out[1], 1, 0, 0, "first midpoint");
  expect_point(out[2], 2, 0, 0, "p1");
  expect_point(out[3], 2, 2, 1, "second midpoint");
  expect_point(out[4], 2, 4, 2, "p2");

  ASSERT_EQ(refine_polyline(kLinearRefinement, 2, kBent, 4, &count, &out), 1);
  ASSERT_EQ(count, 5);
  expect_point(out[3], 1.5f, 0, 0, "three quarters");
}

TEST(PolylineRefinement, CubicKeepsTheInputPointsAndFollowsACubic) {
  int count = -1;
  std::vector<Point3fData> out;
  ASSERT_EQ(refine_polyline(kCubicRefinement, 3, kBent, 2, &count, &out), 1);
  ASSERT_EQ(count, 5);
  EXPECT_EQ(out[0].x, 0);
  EXPECT_EQ(out[2].x, 2);
  EXPECT_EQ(out[2].y, 0);
  EXPECT_EQ(out[4].y, 4);
  EXPECT_NE(out[1].y, 0);  // the curve bends away from the straight first segment

  // Points on y = t^3: where all four nodes are real points (the interior
  // segments), the cubic reproduces the curve.
  std::vector<Point3fData> cubic;
  for (int t = 0; t < 6; ++t) cubic.push_back({static_cast<float>(t), static_cast<float>(t * t * t), 1});
  const int k = 4;
  ASSERT_EQ(refine_polyline(kCubicRefinement, 6, cubic.data(), k, &count, &out), 1);
  ASSERT_EQ(count, 5 * k + 1);
  for (int j = 1; j <= 3; ++j) {
    for (int s = 0; s < k; ++s) {
      const double t = j + s / static_cast<double>(k);
      const Point3fData& p = out[j * k + s];
      EXPECT_NEAR(p.x, t, 1e-5) << j << "/" << s;
      EXPECT_NEAR(p.y, t * t * t, 1e-4) << j << "/" << s;
      EXPECT_NEAR(p.z, 1, 1e-6);
    }
  }
  expect_point(out.back(), 5, 125, 1, "last point");
}

TEST(PolylineRefinement, FallBackToLinear) {
  std::vector<Point3fData> linear, other;
  int count = 0, other_count = 0;
  // Two points, or one step per segment: linear whatever the mode says.
  ASSERT_EQ(refine_polyline(kLinearRefinement, 2, kBent, 3, &count, &linear), 1);
  for (int mode : {kCubicRefinement, 7}) {
    ASSERT_EQ(refine_polyline(mode, 2, kBent, 3, &other_count, &other), 1) << mode;
    ASSERT_EQ(other_count, count);
    for (int k = 0; k < count; ++k) EXPECT_EQ(other[k].x, linear[k].x) << mode;
    // k = 1 gives a copy of the input points.
    ASSERT_EQ(refine_polyline(mode, 3, kBent, 1, &other_count, &other), 1) << mode;
    ASSERT_EQ(other_count, 3);
    for (int k = 0; k < 3; ++k) expect_point(other[k], kBent[k].x, kBent[k].y, kBent[k].z, "copy");
  }
}

TEST(PolylineRefinement, RefusedInputsLeaveNoArray) {
  struct Case {
    const char* name;
    int mode, b, k, expected;
  };
  const Case cases[] = {
      {"one point", kLinearRefinement, 1, 4, 0},
      {"no points", kCubicRefinement, 0, 4, 0},
      {"no steps", kLinearRefinement, 3, 0, -1},
      {"negative steps", kCubicRefinement, 3, -2, -1},
      {"unknown mode", 2, 3, 2, -1},
      {"negative mode", -1, 3, 2, -1},
      {"count beyond an int", kLinearRefinement, 3, INT_MAX / 2 + 1, -1},
      {"count beyond an int, two points", kCubicRefinement, 2, INT_MAX, -1},
  };
  for (const Case& c : cases) {
    int count = 9;
    std::vector<Point3fData> out(4, Point3fData{1, 1, 1});
    EXPECT_EQ(refine_polyline(c.mode, c.b, kBent, c.k, &count, &out), c.expected) << c.name;
    EXPECT_EQ(count, 0) << c.name;
    EXPECT_TRUE(out.empty()) << c.name;
    EXPECT_EQ(out.capacity(), 0u) << c.name;
  }
}

}  // namespace
}  // namespace qv
