/*
 * Exercises each 2-D helper in three forms: all double (_d), all float (no suffix), and float
 * inputs with double outputs (_fd). Results are compared with hand-worked values, using tolerances
 * sized to each form's precision. Near-zero inputs probe the cutoffs that turn a tiny distance
 * into 0 and a refused direction into the preset (0, 1).
 */
#include "kernel/numeric/geometry_2d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

TEST(Geometry2d, DistanceVanishesBelowTheLimit) {
  struct Case {
    double a[2], b[2], expected;
  };
  const Case cases[] = {
      {{1, 2}, {4, 6}, 5.0},
      {{0, 0}, {0, 0}, 0.0},
      {{0, 0}, {1e-11, 0}, 0.0},  // squared 1e-22 < 1e-20
      {{0, 0}, {0, 1e-9}, 1e-9},
      {{-3, -4}, {0, 0}, 5.0},
  };
  for (const Case& c : cases) {
    // -1 can't be a distance, so an output the call never writes fails the check.
    double d = -1;
    compute_distance_2d_d(c.a, c.b, &d);
    EXPECT_DOUBLE_EQ(d, c.expected) << c.b[0] << "," << c.b[1];
  }
  const float fa[2] = {1, 2}, fb[2] = {4, 6};
  float f = -1;
  compute_distance_2d(fa, fb, &f);
  // In a 3-4-5 triangle the squared distance 25 and its root 5 are exact in float, so plain
  // equality holds.
  EXPECT_EQ(f, 5.0f);
  double fd = -1;
  compute_distance_2d_fd(fa, fb, &fd);
  EXPECT_EQ(fd, 5.0);
}

TEST(Geometry2d, UnitDirectionAndItsPreset) {
  double d[2] = {7, 7};
  const double origin[2] = {1, 1};
  const double east[2] = {4, 5};
  // The offset (3, 4) has length 5, so the unit direction is (0.6, 0.8) and the call returns 1.
  EXPECT_EQ(compute_unit_direction_2d_d(origin, east, d), 1);
  EXPECT_DOUBLE_EQ(d[0], 0.6);
  EXPECT_DOUBLE_EQ(d[1], 0.8);
  // Coincident points return -1 and overwrite the 7s with the preset (0, 1).
  EXPECT_EQ(compute_unit_direction_2d_d(origin, origin, d), -1);
  EXPECT_EQ(d[0], 0.0);
  EXPECT_EQ(d[1], 1.0);

  // Points 1e-6 apart are below the 1e-10 limit on the squared distance.
  const float fa[2] = {0, 0}, near[2] = {1e-6f, 0}, far[2] = {0, -2};
  float f[2] = {7, 7};
  EXPECT_EQ(compute_unit_direction_2d(fa, near, f), -1);
  EXPECT_EQ(f[0], 0.0f);
  EXPECT_EQ(f[1], 1.0f);
  // The offset (0, -2) divided by its length 2 gives (0, -1).
  EXPECT_EQ(compute_unit_direction_2d(fa, far, f), 1);
  EXPECT_EQ(f[0], 0.0f);
  EXPECT_EQ(f[1], -1.0f);
  double fd[2] = {7, 7};
  EXPECT_EQ(compute_unit_direction_2d_fd(fa, near, fd), -1);
  EXPECT_EQ(fd[1], 1.0);
  const float nan_point[2] = {NAN, 0};
  // A NaN coordinate is refused with -1 as well.
  EXPECT_EQ(compute_unit_direction_2d_fd(fa, nan_point, fd), -1);
}

// Angles are in degrees, and positive angles turn counter-clockwise. At 90 degrees the offset (1,
// 0) from the centre (1, 1) becomes (0, 1), so (2, 1) lands on (1, 2).
TEST(Geometry2d, RotationTurnsCounterClockwiseAboutTheCentre) {
  struct Case {
    double angle, point[2], expected[2];
  };
  const Case cases[] = {
      {90, {2, 1}, {1, 2}},
      {-90, {2, 1}, {1, 0}},
      {180, {3, 1}, {-1, 1}},
      {45, {1 + std::sqrt(2.0), 1}, {2, 2}},
      {0, {5, -5}, {5, -5}},
  };
  // The suite's degree factor 0.01745329251 is short of pi/180 by about
  // 1e-11, which moves a point at distance 2 by 180 degrees some 4e-9.
  constexpr double kFactorError = 1e-8;
  const double centre[2] = {1, 1};
  for (const Case& c : cases) {
    double p[2] = {c.point[0], c.point[1]};
    rotate_point_2d_d(&c.angle, centre, p);
    EXPECT_NEAR(p[0], c.expected[0], kFactorError) << c.angle;
    EXPECT_NEAR(p[1], c.expected[1], kFactorError) << c.angle;

    const float fangle = static_cast<float>(c.angle);
    const float fcentre[2] = {1, 1};
    float f[2] = {static_cast<float>(c.point[0]), static_cast<float>(c.point[1])};
    rotate_point_2d(&fangle, fcentre, f);
    EXPECT_NEAR(f[0], c.expected[0], 1e-6) << c.angle;
    EXPECT_NEAR(f[1], c.expected[1], 1e-6) << c.angle;

    double fd[2] = {c.point[0], c.point[1]};
    // Here the angle and centre are float and the point is double. These angles and the centre
    // convert to float exactly, so the double tolerance still applies.
    rotate_point_2d_fd(&fangle, fcentre, fd);
    EXPECT_NEAR(fd[0], c.expected[0], kFactorError) << c.angle;
    EXPECT_NEAR(fd[1], c.expected[1], kFactorError) << c.angle;
  }
}

// The line is y = a·x + b, and the expected values are |a·px - py + b| / sqrt(a² + 1). For
// example, a = 1, b = 0 and the point (1, 0) give 1 / sqrt(2).
TEST(Geometry2d, LineDistanceIsPerpendicular) {
  struct Case {
    double a, b, point[2], expected;
  };
  const Case cases[] = {
      {1, 0, {1, 0}, 1 / std::sqrt(2.0)},
      {0, 3, {-7, 1}, 2},                    // horizontal line y = 3
      {2, 1, {1, 3}, 0},                     // on the line
      {-0.5, 2, {0, 0}, 2 / std::sqrt(1.25)},  // below, sign dropped
  };
  for (const Case& c : cases) {
    double d = -1;
    compute_line_distance_2d_d(&c.a, &c.b, c.point, &d);
    EXPECT_NEAR(d, c.expected, 1e-12) << c.a << " " << c.b;
    const float fa = static_cast<float>(c.a), fb = static_cast<float>(c.b);
    const float fp[2] = {static_cast<float>(c.point[0]), static_cast<float>(c.point[1])};
    float f = -1;
    compute_line_distance_2d(&fa, &fb, fp, &f);
    EXPECT_NEAR(f, c.expected, 1e-6);
    double fd = -1;
    compute_line_distance_2d_fd(&fa, &fb, fp, &fd);
    EXPECT_NEAR(fd, c.expected, 1e-12);
  }
}

}  // namespace
}  // namespace qv
