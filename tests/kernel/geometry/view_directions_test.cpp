/*
 * Tests the conversions between a pair of angles in degrees (polar, azimuth) and a 3D direction,
 * taken relative to a view given by two more angles, in float and double forms. Fixed cases with a
 * straight (0, 0) view pin down the axis conventions. A turned view is checked against rotation
 * matrices from the Eigen oracle. Random trials check that compute_spherical_angles undoes
 * compute_view_direction for the same view.
 */
#include "kernel/geometry/view_directions.h"

#include <gtest/gtest.h>

#include <random>

#include "kernel/geometry/eigen_oracle.h"

namespace qv {
namespace {

// With a straight view, polar 90 lies in the x-y plane with azimuth measured from +x toward +y.
// Polar 0 gives +z whatever the azimuth, here 45. Polar 180 gives -z.
TEST(ViewDirections, WorkedExamples) {
  const float straight[2] = {0, 0};
  struct Case {
    float polar, azimuth;
    Point3fData want;
  } cases[] = {{90, 0, {1, 0, 0}}, {90, 90, {0, 1, 0}}, {0, 45, {0, 0, 1}}, {180, 0, {0, 0, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.polar << ", " << c.azimuth);
    const float direction[2] = {c.polar, c.azimuth};
    Point3fData out;
    compute_view_direction(straight, direction, &out);
    EXPECT_NEAR(out.x, c.want.x, 1e-6);
    EXPECT_NEAR(out.y, c.want.y, 1e-6);
    EXPECT_NEAR(out.z, c.want.z, 1e-6);
  }
}

TEST(ViewDirections, TurnedViewMatchesEigen) {
  // Both angle pairs are nonzero and off the axes, so every rotation in the chain shows up in the
  // result; double precision allows a 1e-12 tolerance.
  const double view[2] = {30, -50}, direction[2] = {70, 125};
  Point3dData out;
  compute_view_direction_d(view, direction, &out);
  // (0, 0, 1)·Ry(b)·Rz(g)·Rx(-ax)·Ry(-ay) in column form.
  const Eigen::Vector3d want = test::turn_y(-view[1]) * test::turn_x(-view[0]) * test::turn_z(direction[1]) *
                               test::turn_y(direction[0]) * Eigen::Vector3d::UnitZ();
  EXPECT_NEAR(out.x, want.x(), 1e-12);
  EXPECT_NEAR(out.y, want.y(), 1e-12);
  EXPECT_NEAR(out.z, want.z(), 1e-12);
}

TEST(SphericalAngles, WorkedExamplesAndDegenerateVectors) {
  const float straight[2] = {0, 0};
  struct Case {
    Point3fData v;
    float polar, azimuth;
  } cases[] = {
      {{0, -1, 0}, 90, -90},  {{0, 0, 2}, 0, 0},       {{0, 0, 0}, 0, 0},     {{1e-11f, 0, 0}, 0, 0},
      {{-1, 0, 0}, 90, 180},  {{0, 0, -3}, 180, 0},    {{1, 1, 0}, 90, 45},   {{-1, -1, 0}, 90, -135},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v.x << ", " << c.v.y << ", " << c.v.z);
    // Preset to -1 so that an output the function leaves unwritten fails both checks.
    float out[2] = {-1, -1};
    compute_spherical_angles(straight, c.v, out);
    EXPECT_NEAR(out[0], c.polar, 1e-4);
    EXPECT_NEAR(out[1], c.azimuth, 1e-4);
    double out_d[2] = {-1, -1};
    const double straight_d[2] = {0, 0};
    compute_spherical_angles_d(straight_d, {c.v.x, c.v.y, c.v.z}, out_d);
    EXPECT_NEAR(out_d[0], c.polar, 1e-7);
    EXPECT_NEAR(out_d[1], c.azimuth, 1e-7);
  }
}

// The spherical angles invert the view direction for the same view, for
// polar angles inside (0, 180) and azimuths inside (-180, 180).
TEST(SphericalAngles, InvertTheViewDirection) {
  // The fixed seed makes the 50 trials repeatable. The ranges keep clear of the poles and the
  // azimuth seam at ±180, where the angles are not unique.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> view(-180, 180), polar(1, 179), azimuth(-179, 179);
  for (int trial = 0; trial < 50; ++trial) {
    const double view_angles[2] = {view(rng), view(rng)};
    const double direction[2] = {polar(rng), azimuth(rng)};
    Point3dData d;
    compute_view_direction_d(view_angles, direction, &d);
    double back[2];
    compute_spherical_angles_d(view_angles, d, back);
    // The suite's two degree factors are not exact inverses (their product
    // is 1 - 6e-10), so a round trip drifts by up to about 1e-7 degrees.
    EXPECT_NEAR(back[0], direction[0], 2e-7);
    EXPECT_NEAR(back[1], direction[1], 2e-7);

    const float view_f[2] = {static_cast<float>(view_angles[0]), static_cast<float>(view_angles[1])};
    const float direction_f[2] = {static_cast<float>(direction[0]), static_cast<float>(direction[1])};
    Point3fData df;
    compute_view_direction(view_f, direction_f, &df);
    float back_f[2];
    compute_spherical_angles(view_f, df, back_f);
    // The float round trip gets a looser tolerance than the double one.
    EXPECT_NEAR(back_f[0], direction_f[0], 2e-3);
    EXPECT_NEAR(back_f[1], direction_f[1], 2e-3);
  }
}

}  // namespace
}  // namespace qv
