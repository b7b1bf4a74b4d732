#include "kernel/geometry/axis_fitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "support/synthetic_shapes.h"

namespace qv {
namespace {

using test::Vec3;

// Rings of radius 5 every 0.5 in z from 0 to 100; the ring centres follow
// x = 2, y = 3 inside [low, high] and x = 50 outside it, so a fit that
// strays from the window that is meant shows at once.
std::vector<Point3fData> windowed_cylinder(double low, double high) {
  std::vector<Point3fData> nodes;
  for (int step = 0; step <= 200; ++step) {
    const double z = step * 0.5;
    const double x = z >= low && z <= high ? 2 : 50;
    test::add_ring(nodes, {x, 3, z}, {0, 0, 1}, 5, 12);
  }
  return nodes;
}

TEST(SlabAxis, TheWindowFollowsTheOriginsPlace) {
  struct Case {
    double origin_z, low, high;
  };
  // D = (0, 0, -1): projection values are -z, the lowest node has 0.
  const Case cases[] = {
      {100, 40, 75},  // window capped 60 beyond the origin, starting 25 beyond
      {10, 0, 30},    // less than 20 left: it starts 20 before the origin
      {35, 0, 35},    // 20..40 left: it starts at the origin
      {50, 0, 25},    // more than 40 left: it starts 25 beyond
  };
  for (const Case& c : cases) {
    const std::vector<Point3fData> nodes = windowed_cylinder(c.low, c.high);
    const std::vector<int32_t> ids = test::all_ids(nodes.size());
    double a = 9, cc = 9, b = 9, d = 9;
    ASSERT_EQ(fit_slab_axis(nodes.data(), static_cast<int>(ids.size()), ids.data(), {0, 0, -1},
                            {2, 3, static_cast<float>(c.origin_z)}, &a, &cc, &b, &d),
              1)
        << c.origin_z;
    EXPECT_NEAR(a, 0, 1e-6) << c.origin_z;
    EXPECT_NEAR(cc, 0, 1e-6) << c.origin_z;
    EXPECT_NEAR(b, 2, 1e-4) << c.origin_z;
    EXPECT_NEAR(d, 3, 1e-4) << c.origin_z;
  }
}

TEST(SlabAxis, TiltedCylinder) {
  // Axis x = 0.1z + 2, y = -0.2z + 3; rings perpendicular to it, and the
  // slabs taken along the axis itself.
  const Vec3 along = test::unit({0.1, -0.2, 1});
  const Vec3 start{2, 3, 0};
  std::vector<Point3fData> nodes;
  for (int step = 0; step <= 300; ++step) test::add_ring(nodes, start + along * (step * 0.4), along, 6, 16);
  const std::vector<int32_t> ids = test::all_ids(nodes.size());
  const Vec3 origin = start + along * 100;
  double a, c, b, d;
  ASSERT_EQ(fit_slab_axis(nodes.data(), static_cast<int>(ids.size()), ids.data(), {-along.x, -along.y, -along.z},
                          detail::to_float(origin), &a, &c, &b, &d),
            1);
  EXPECT_NEAR(a, 0.1, 1e-5);
  EXPECT_NEAR(c, -0.2, 1e-5);
  EXPECT_NEAR(b, 2, 1e-3);
  EXPECT_NEAR(d, 3, 1e-3);
}

TEST(SlabAxis, TooFewSlabsLeaveTheOutputsUntouched) {
  std::vector<Point3fData> short_cylinder;
  for (double z : {0.0, 0.5, 1.0}) test::add_ring(short_cylinder, {2, 3, z}, {0, 0, 1}, 5, 8);
  const std::vector<int32_t> ids = test::all_ids(short_cylinder.size());
  const int n = static_cast<int>(ids.size());
  struct Case {
    const char* name;
    int n;
    Point3dData direction;
  };
  const Case cases[] = {
      {"one slab", n, {0, 0, -1}},
      {"no nodes", 0, {0, 0, -1}},
      {"no axis direction", n, {0, 0, 0}},
      {"NaN direction", n, {NAN, 0, -1}},
  };
  for (const Case& c : cases) {
    double out[4] = {9, 9, 9, 9};
    EXPECT_EQ(fit_slab_axis(short_cylinder.data(), c.n, ids.data(), c.direction, {2, 3, 1}, &out[0], &out[1],
                            &out[2], &out[3]),
              -1)
        << c.name;
    for (double v : out) EXPECT_EQ(v, 9) << c.name;
  }
}

// The distance from p to the line through `at` along the unit vector `along`.
double off_line(const Point3fData& p, const Vec3& at, const Vec3& along) {
  const Vec3 off = detail::widen(p) - at;
  const Vec3 across = off - along * detail::dot(off, along);
  return std::sqrt(detail::dot(across, across));
}

TEST(SphereCap, EvenSphereAboutTheAxis) {
  const std::vector<Point3fData> sphere = test::sphere_points({0, 0, 50}, 1200, [](int) { return 20.0; });
  const std::vector<int32_t> ids = test::all_ids(sphere.size());
  Point3fData seed{0, 0, 70}, centre{9, 9, 9};
  float stats[2] = {-1, -1};
  ASSERT_EQ(fit_sphere_cap(static_cast<int>(sphere.size()), sphere.data(), sphere.data(), static_cast<int>(ids.size()),
                           ids.data(), {0, 0, 1}, {0, 0, 0}, &seed, &centre, stats),
            1);
  EXPECT_FLOAT_EQ(seed.z, 55);
  EXPECT_FLOAT_EQ(seed.x, 0);
  EXPECT_NEAR(centre.x, 0, 0.1);
  EXPECT_NEAR(centre.y, 0, 0.1);
  EXPECT_NEAR(centre.z, 50, 0.1);
  EXPECT_NEAR(stats[0], 20, 0.05);
  EXPECT_NEAR(stats[1], 0, 0.01);
}

TEST(SphereCap, SpreadRadiiOffTheOriginOnATiltedAxis) {
  std::mt19937 random(108);
  std::uniform_real_distribution<double> spread(-0.5, 0.5);
  std::vector<double> radii(1500);
  for (double& r : radii) r = 20 + spread(random);
  const Vec3 truth{10, -5, 30};
  const std::vector<Point3fData> sphere =
      test::sphere_points(truth, static_cast<int>(radii.size()), [&](int k) { return radii[k]; });
  const std::vector<int32_t> ids = test::all_ids(sphere.size());
  const Vec3 along = test::unit({1, 2, 2});
  const Vec3 origin = truth - along * 40;
  Point3fData seed = detail::to_float(truth + along * 20);
  Point3fData centre;
  float stats[2];
  ASSERT_EQ(fit_sphere_cap(static_cast<int>(sphere.size()), sphere.data(), sphere.data(), static_cast<int>(ids.size()),
                           ids.data(), detail::to_double(along), detail::to_double(origin), &seed, &centre, stats),
            1);
  EXPECT_NEAR(off_line(seed, truth, along), 0, 1e-4);  // moved onto the axis, 15 back
  EXPECT_NEAR(detail::dot(detail::widen(seed) - truth, along), 5, 1e-4);
  // The candidates step in whole units, so the best of them, and with it
  // the inliers that make the centre, may be half a unit off.
  EXPECT_NEAR(centre.x, truth.x, 0.5);
  EXPECT_NEAR(centre.y, truth.y, 0.5);
  EXPECT_NEAR(centre.z, truth.z, 0.5);
  EXPECT_NEAR(stats[0], 20, 0.1);
  // Radii spread evenly over 1 vary by 1/12; an off-centre candidate adds
  // about a third of its squared offset.
  EXPECT_GT(stats[1], 1.0 / 12 - 0.02);
  EXPECT_LT(stats[1], 1.0 / 12 + 0.25);
}

TEST(SphereCap, NothingToWorkOnLeavesTheOutputsUntouched) {
  const std::vector<Point3fData> sphere = test::sphere_points({0, 0, 50}, 200, [](int) { return 20.0; });
  const std::vector<int32_t> ids = test::all_ids(sphere.size());
  const int count = static_cast<int>(sphere.size());
  struct Case {
    const char* name;
    int points, nodes;
    Point3dData direction;
    Point3fData seed;
  };
  const Case cases[] = {
      {"no axis direction", count, count, {0, 0, 0}, {0, 0, 70}},
      {"nothing below the cut", count, count, {0, 0, 1}, {0, 0, -100}},
      {"no points or nodes", 0, 0, {0, 0, 1}, {0, 0, 70}},
      // The far point comes from the nodes, but only the point array is
      // searched for the passes.
      {"no points to fit", 0, count, {0, 0, 1}, {0, 0, 70}},
  };
  for (const Case& c : cases) {
    Point3fData seed = c.seed, centre{9, 9, 9};
    float stats[2] = {7, 7};
    EXPECT_EQ(fit_sphere_cap(c.points, sphere.data(), sphere.data(), c.nodes, ids.data(), c.direction, {0, 0, 0},
                             &seed, &centre, stats),
              -1)
        << c.name;
    EXPECT_EQ(seed.z, c.seed.z) << c.name;
    EXPECT_EQ(centre.x, 9) << c.name;
    EXPECT_EQ(stats[0], 7) << c.name;
    EXPECT_EQ(stats[1], 7) << c.name;
  }
}

// A head of radius 20 about C = (0, 0, 50) with a neck of radius 8 leaving
// it 25 degrees off the shaft axis z.
class HeadAndNeck : public ::testing::Test {
 protected:
  HeadAndNeck() {
    nodes = test::sphere_points(kCentre, 800, [](int) { return 20.0; });
    for (int step = 0; step <= 80; ++step) test::add_ring(nodes, kCentre + neck * (step * 0.5), neck, 8, 24);
    ids = test::all_ids(nodes.size());
  }
  int fit(const Point3dData& direction, const Point3dData& apex, const float* stats) {
    return fit_cone_axis(nodes.data(), static_cast<int>(ids.size()), ids.data(), direction, {0, 0, 0}, apex, &q,
                         detail::to_float(kCentre), stats, &u, &point);
  }

  const Vec3 kCentre{0, 0, 50};
  const Vec3 neck{std::sin(25 * M_PI / 180), 0, std::cos(25 * M_PI / 180)};
  std::vector<Point3fData> nodes;
  std::vector<int32_t> ids;
  Point3fData q{9, 9, 9}, point{9, 9, 9};
  Point3dData u{9, 9, 9};
};

TEST_F(HeadAndNeck, TheConeTurnsTowardTheNeck) {
  const float stats[2] = {20, 0.25f};  // shell 21..31 about the centre
  ASSERT_EQ(fit({0, 0, 1}, {0, 0, 100}, stats), 1);
  EXPECT_FLOAT_EQ(q.z, 85);
  EXPECT_EQ(q.x, 0);
  // The first pass still cuts the neck's rings at 45 degrees from z; the
  // second sees them whole.
  EXPECT_NEAR(u.x, neck.x, 1e-4);
  EXPECT_NEAR(u.y, 0, 1e-4);
  EXPECT_NEAR(u.z, neck.z, 1e-4);
  EXPECT_NEAR(off_line(point, kCentre, neck), 0, 1e-3);
  const double along = detail::dot(detail::widen(point) - kCentre, neck);
  EXPECT_GT(along, 25 + 21);
  EXPECT_LT(along, 25 + 31);
}

TEST_F(HeadAndNeck, DegenerateConesLeaveTheOutputsUntouched) {
  struct Case {
    const char* name;
    Point3dData direction, apex;
    float stats[2];
  };
  const Case cases[] = {
      {"no axis direction", {0, 0, 0}, {0, 0, 100}, {20, 0.25f}},
      {"Q at the centre", {0, 0, 1}, {0, 0, 65}, {20, 0.25f}},
      {"empty shell", {0, 0, 1}, {0, 0, 100}, {200, 0}},
      {"negative variance", {0, 0, 1}, {0, 0, 100}, {20, -1}},
      {"shell away from the neck", {0, 0, 1}, {0, 0, -100}, {20, 0.25f}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fit(c.direction, c.apex, c.stats), -1) << c.name;
    EXPECT_EQ(q.x, 9) << c.name;
    EXPECT_EQ(u.x, 9) << c.name;
    EXPECT_EQ(point.x, 9) << c.name;
  }
}

TEST(AxisProjection, ThroughTheOriginArgument) {
  struct Case {
    Point3fData point;
    Point3dData segment[2];
    Point3fData origin, expected;
  };
  const Case cases[] = {
      {{1, 1, 0}, {{0, 0, 0}, {2, 0, 0}}, {0, 5, 0}, {1, 5, 0}},
      {{3, 4, 5}, {{1, 1, 1}, {1, 1, 3}}, {0, 0, 0}, {0, 0, 5}},
      {{2, 0, 0}, {{0, 0, 0}, {1, 1, 0}}, {0, 0, 1}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    Point3fData p = c.point;
    ASSERT_EQ(project_point_on_axis(&p, c.segment, c.origin), 1);
    EXPECT_FLOAT_EQ(p.x, c.expected.x);
    EXPECT_FLOAT_EQ(p.y, c.expected.y);
    EXPECT_FLOAT_EQ(p.z, c.expected.z);
  }
  Point3fData p{1, 2, 3};
  const Point3dData zero[2] = {{4, 4, 4}, {4, 4, 4}};
  EXPECT_EQ(project_point_on_axis(&p, zero, {0, 0, 0}), -1);
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.z, 3);
}

}  // namespace
}  // namespace qv
