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

// The end point reflected through its neighbour: end - (next - end).
Point3fData reflect(const Point3fData& end, const Point3fData& next) {
  return {end.x - (next.x - end.x), end.y - (next.y - end.y), end.z - (next.z - end.z)};
}

// The cubic through four values at the nodes -1, 0, 1, 2, at parameter h.
double lagrange(const double (&values)[4], double h) {
  double sum = 0;
  for (int i = 0; i < 4; ++i) {
    double term = values[i];
    for (int j = 0; j < 4; ++j)
      if (j != i) term *= (h - (j - 1)) / static_cast<double>(i - j);
    sum += term;
  }
  return sum;
}

// Every segment, the two end segments included, follows the cubic through
// its four nodes; at the ends the missing node is the end point reflected
// through its neighbour. The curve is chosen so that neither reflection
// lies on it.
TEST(PolylineRefinement, CubicEndSegmentsUseTheReflectedEndPoints) {
  std::vector<Point3fData> points;
  for (int t = 0; t < 5; ++t)
    points.push_back({static_cast<float>(t), static_cast<float>((t - 1) * (t - 1) * (t - 1)), static_cast<float>(t * t)});
  const int b = static_cast<int>(points.size()), k = 3;
  std::vector<Point3fData> extended = {reflect(points[0], points[1])};
  extended.insert(extended.end(), points.begin(), points.end());
  extended.push_back(reflect(points[b - 1], points[b - 2]));
  ASSERT_EQ(extended[0].y, -2.0f);  // the curve has -8 there
  ASSERT_EQ(extended[b + 1].y, 46.0f);  // and 64 here

  int count = -1;
  std::vector<Point3fData> out;
  ASSERT_EQ(refine_polyline(kCubicRefinement, b, points.data(), k, &count, &out), 1);
  ASSERT_EQ(count, (b - 1) * k + 1);
  for (int j = 0; j + 1 < b; ++j) {
    for (int s = 0; s < k; ++s) {
      SCOPED_TRACE(testing::Message() << "segment " << j << " sample " << s);
      const double h = s / static_cast<double>(k);
      const Point3fData* node = &extended[j];
      const Point3fData& got = out[j * k + s];
      const double x[4] = {node[0].x, node[1].x, node[2].x, node[3].x};
      const double y[4] = {node[0].y, node[1].y, node[2].y, node[3].y};
      const double z[4] = {node[0].z, node[1].z, node[2].z, node[3].z};
      EXPECT_NEAR(got.x, lagrange(x, h), 1e-5);
      EXPECT_NEAR(got.y, lagrange(y, h), 1e-4);
      EXPECT_NEAR(got.z, lagrange(z, h), 1e-4);
    }
  }
  expect_point(out.back(), 4, 27, 16, "last point");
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
