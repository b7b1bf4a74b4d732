#include "kernel/image/filters/disc_mean.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// A 5 x 4 plane with v(x, y) = x + 10 y.
std::vector<float> ramp() {
  std::vector<float> plane;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) plane.push_back(static_cast<float>(x + 10 * y));
  return plane;
}

TEST(DiscMean, CountsTheCentreTwice) {
  const std::vector<float> plane = ramp();
  struct Case {
    const char* name;
    int cx, cy, radius, result;
    double mean;
  } cases[] = {
      {"radius 0: the centre", 2, 1, 0, 1, 12},
      // 12 twice, 11, 13, 2, 22.
      {"radius 1", 2, 1, 1, 1, (2 * 12 + 11 + 13 + 2 + 22) / 6.0},
      // The 3 x 3 block around 12 plus 10, 14 and 32 and the centre again.
      {"radius 2, clipped at the top", 2, 1, 2, 1,
       (12 + (1 + 2 + 3 + 11 + 12 + 13 + 21 + 22 + 23) + 10 + 14 + 32) / 13.0},
      {"corner", 0, 0, 1, 1, (2 * 0 + 1 + 10) / 4.0},
      // A centre outside the plane adds nothing extra: only (4, 3) with
      // radius 1, also (3, 3) and (4, 2) with radius 2.
      {"centre outside", 5, 3, 1, 1, (34 + 0.0) / 1.0},
      {"centre outside, wider", 5, 3, 2, 1, (34 + 33 + 24) / 3.0},
      {"disc outside", 20, 20, 3, 0, 0},
  };
  for (const auto& c : cases) {
    double mean = -1;
    EXPECT_EQ(compute_disc_mean({5, 4}, plane.data(), c.cx, c.cy, c.radius, &mean), c.result) << c.name;
    EXPECT_DOUBLE_EQ(mean, c.mean) << c.name;
  }
}

TEST(DiscMean, HostileArgumentsAreRefusedOrClipped) {
  const std::vector<float> plane = ramp();
  double mean = -1;
  EXPECT_EQ(compute_disc_mean({5, 4}, plane.data(), 2, 2, -1, &mean), -1);
  EXPECT_EQ(mean, 0);
  EXPECT_EQ(compute_disc_mean({-5, 4}, plane.data(), 2, 2, 1, &mean), -1);
  // Extreme centres and radii are clipped to the plane, never read outside.
  EXPECT_EQ(compute_disc_mean({5, 4}, plane.data(), INT32_MIN, INT32_MAX, INT32_MAX, &mean), 0);
  EXPECT_EQ(compute_disc_mean({5, 4}, plane.data(), 2, 2, INT32_MAX, &mean), 1);
  double sum = 0;
  for (float v : plane) sum += v;
  EXPECT_DOUBLE_EQ(mean, (sum + 22) / 21);
}

}  // namespace
}  // namespace qv
