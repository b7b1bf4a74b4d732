/*
 * Checks the Sobel, compass and gradient-magnitude filters on small hand-built planes. Each test
 * presets the output to a sentinel (-7, 77 or 9), so any pixel the call writes shows. Interior
 * pixels are checked against values worked out by hand, and the one-pixel border must come back 0.
 * A successful call returns 1; a negative width or height returns -1 and leaves every output as it
 * was.
 */
#include "kernel/image/filters/gradient_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv {
namespace {

TEST(SobelFilter, AStepEdgeGivesFourTimesItsHeight) {
  const ImageSizeData size{6, 4};
  std::vector<float> plane(24);
  for (int i = 0; i < 24; ++i) plane[i] = i % 6 < 3 ? 2.0f : 7.0f;  // step of 5
  std::vector<float> out(24, -7);
  ASSERT_EQ(apply_sobel_filter(size, plane.data(), out.data()), 1);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool inner = x > 0 && x < 5 && y > 0 && y < 3;
      // Columns 2 and 3 are the only inner columns whose 3 x 3 window straddles the step. The 1,
      // 2, 1 column weights sum to 4, so 4 x 5 = 20. The border rows and columns read 0 even
      // though they were preset to -7.
      const float expected = inner && (x == 2 || x == 3) ? 20.0f : 0.0f;
      EXPECT_EQ(out[x + 6 * y], expected) << x << "," << y;
    }
  }
  // Across the rows the larger of |gx| and |gy| wins just the same.
  std::vector<float> rows(24);
  // Rows 0 and 1 hold 7 and rows 2 and 3 hold 2, so both inner rows see the step vertically.
  for (int i = 0; i < 24; ++i) rows[i] = i / 6 < 2 ? 7.0f : 2.0f;
  ASSERT_EQ(apply_sobel_filter(size, rows.data(), out.data()), 1);
  EXPECT_EQ(out[2 + 6], 20.0f);
  EXPECT_EQ(out[2 + 12], 20.0f);
}

TEST(CompassFilter, TheStrongestPositiveDirectionWinsTheFirstOfEqualMaxima) {
  struct Case {
    const char* name;
    float window[9];
    float value;
    int direction;
  } cases[] = {
      {"flat: every response 0", {5, 5, 5, 5, 5, 5, 5, 5, 5}, 0, 0},
      {"bright top rows", {10, 10, 10, 10, 10, 10, 0, 0, 0}, 30, 0},
      {"bright left column: 1, 2 and 3 tie", {10, 0, 0, 10, 0, 0, 10, 0, 0}, 30, 1},
      {"bright lower right corner: 3 to 7 tie", {0, 0, 0, 0, 0, 0, 0, 0, 10}, 10, 3},
      {"bright centre: every response negative", {0, 0, 0, 0, 10, 0, 0, 0, 0}, 0, 0},
      {"bright right column", {0, 0, 10, 0, 0, 10, 0, 0, 10}, 30, 5},
      {"dark centre", {0, 0, 0, 0, -10, 0, 0, 0, 0}, 20, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    float out[9];
    uint8_t directions[9];
    // Presetting both outputs to 77 proves that the eight border pixels are written, value and
    // direction alike.
    for (int k = 0; k < 9; ++k) out[k] = directions[k] = 77;
    ASSERT_EQ(apply_compass_filter({3, 3}, c.window, out, directions), 1);
    // A window with no positive response, flat or bright in the centre, leaves value 0 and
    // direction 0.
    EXPECT_EQ(out[4], c.value);
    EXPECT_EQ(directions[4], c.direction);
    for (int k : {0, 1, 2, 3, 5, 6, 7, 8}) {
      EXPECT_EQ(out[k], 0.0f);
      EXPECT_EQ(directions[k], 0);
    }
    // A null direction buffer is accepted and gives the same value.
    ASSERT_EQ(apply_compass_filter({3, 3}, c.window, out, nullptr), 1);
    EXPECT_EQ(out[4], c.value);
  }
}

TEST(GradientMagnitude, CentralDifferencesNotHalved) {
  // v = 2x + 3y: dx = -4, dy = -6.
  const ImageSizeData size{4, 3};
  std::vector<float> plane(12), out(12, -7);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) plane[x + 4 * y] = static_cast<float>(2 * x + 3 * y);
  ASSERT_EQ(compute_gradient_magnitude(size, plane.data(), out.data()), 1);
  // Central differences span two pixels, so the slopes 2 and 3 become 4 and 6, and the magnitude
  // is sqrt(16 + 36).
  EXPECT_FLOAT_EQ(out[1 + 4], std::sqrt(52.0f));
  EXPECT_FLOAT_EQ(out[2 + 4], std::sqrt(52.0f));
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[3 + 4], 0.0f);

  // Squared differences not above 1e-20 read 0.
  std::vector<float> tiny(9, 0.0f);
  // At (0, 1), beside the centre, 1e-11 squares to 1e-22, which is under the cutoff, so the centre
  // reads 0. Below, 1e-9 squares to 1e-18 and survives as 1e-9.
  tiny[3] = 1e-11f;
  ASSERT_EQ(compute_gradient_magnitude({3, 3}, tiny.data(), out.data()), 1);
  EXPECT_EQ(out[4], 0.0f);
  tiny[3] = 1e-9f;
  ASSERT_EQ(compute_gradient_magnitude({3, 3}, tiny.data(), out.data()), 1);
  EXPECT_FLOAT_EQ(out[4], 1e-9f);
}

TEST(GradientFilters, NegativeSidesAreRefused) {
  std::vector<float> plane(4, 1), out(4, -7);
  uint8_t directions[4] = {9, 9, 9, 9};
  EXPECT_EQ(apply_sobel_filter({-2, 2}, plane.data(), out.data()), -1);
  EXPECT_EQ(apply_compass_filter({2, -2}, plane.data(), out.data(), directions), -1);
  EXPECT_EQ(compute_gradient_magnitude({-2, -2}, plane.data(), out.data()), -1);
  // Refused calls leave both outputs untouched.
  EXPECT_EQ(out, std::vector<float>(4, -7));
  EXPECT_EQ(directions[0], 9);
}

}  // namespace
}  // namespace qv
