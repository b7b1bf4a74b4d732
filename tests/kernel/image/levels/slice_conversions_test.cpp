/*
 * Checks the conversions between 16-bit slices and float planes. A flag selects whether the int16
 * bits are read as signed or as unsigned. Floats go back to a slice by truncation toward zero,
 * then saturation to -32768..32767 or 0..65535. A NaN takes the lower end of the range.
 * crop_slice_to_float copies an inclusive x and y rectangle. clamp_slice_window limits values to a
 * window, given either as percentages of a range or as absolute bounds. Negative sides and
 * rectangles outside the plane return -1 and write nothing.
 */
#include "kernel/image/levels/slice_conversions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qv {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(FloatToSlice, TruncatesTowardZeroAndSaturates) {
  struct Case {
    float v;
    int32_t as_signed, as_unsigned;
  } cases[] = {
      {-0.9f, 0, 0},          {0.9f, 0, 0},           {70000.0f, 32767, 65535}, {-40000.0f, -32768, 0},
      {32767.9f, 32767, 32767}, {-32768.9f, -32768, 0}, {65535.5f, 32767, 65535}, {kNaN, -32768, 0},
      {kInf, 32767, 65535},   {-kInf, -32768, 0},     {1e30f, 32767, 65535},    {-123.7f, -123, 0},
  };
  // Each value is converted twice. Signed output is compared as int16. Unsigned output is reread
  // as uint16, so 65535 is stored as the bits of -1.
  for (const auto& c : cases) {
    int16_t out = 77;
    ASSERT_EQ(convert_float_to_slice({1, 1}, 1, &c.v, &out), 1);
    EXPECT_EQ(out, c.as_signed) << c.v;
    ASSERT_EQ(convert_float_to_slice({1, 1}, 0, &c.v, &out), 1);
    EXPECT_EQ(static_cast<uint16_t>(out), c.as_unsigned) << c.v;
  }
}

// A 4 x 3 plane holding the bits of -1 (65535 unsigned) in one corner.
const std::vector<int16_t> kPlane = {-1, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23};

TEST(SliceToFloat, ReadsBySignedness) {
  std::vector<float> out(12);
  ASSERT_EQ(convert_slice_to_float({4, 3}, 1, kPlane.data(), out.data()), 1);
  EXPECT_EQ(out[0], -1.0f);
  EXPECT_EQ(out[11], 23.0f);
  // With the flag at 0, the same bits are read as unsigned: -1 becomes 65535.
  ASSERT_EQ(convert_slice_to_float({4, 3}, 0, kPlane.data(), out.data()), 1);
  EXPECT_EQ(out[0], 65535.0f);
}

TEST(CropSlice, CopiesTheInclusiveRectangle) {
  struct Case {
    int32_t x[2], y[2];
    std::vector<float> expected;
  } cases[] = {
      {{1, 2}, {1, 2}, {11, 12, 21, 22}},
      {{0, 3}, {2, 2}, {20, 21, 22, 23}},
      {{0, 0}, {0, 2}, {65535, 10, 20}},
      {{3, 3}, {0, 0}, {3}},
  };
  for (const auto& c : cases) {
    std::vector<float> out(c.expected.size() + 1, -7);
    // The bounds x[0]..x[1] and y[0]..y[1] include both ends, and the copy is row by row. With
    // unsigned reading, the corner -1 comes out as 65535. A sentinel after the crop must survive.
    ASSERT_EQ(crop_slice_to_float({4, 3}, 0, c.x, c.y, kPlane.data(), out.data()), 1);
    EXPECT_EQ(std::vector<float>(out.begin(), out.end() - 1), c.expected);
    EXPECT_EQ(out.back(), -7) << "written past the crop";
  }
}

TEST(CropSlice, RectanglesOutsideThePlaneAreRefused) {
  const int32_t cases[][4] = {
      {-1, 2, 0, 1}, {2, 1, 0, 1}, {0, 4, 0, 1}, {0, 3, -1, 0}, {0, 3, 2, 1}, {0, 3, 0, 3}, {INT32_MAX, INT32_MAX, 0, 0},
  };
  // Refused cases include a negative start, reversed bounds, an x of 4 on a side of 4, a y of 3 on
  // a side of 3, and INT32_MAX. Each returns -1 before the output is written.
  for (const auto& c : cases) {
    const int32_t x[2] = {c[0], c[1]}, y[2] = {c[2], c[3]};
    float out = -7;
    EXPECT_EQ(crop_slice_to_float({4, 3}, 0, x, y, kPlane.data(), &out), -1) << c[0] << " " << c[1] << " " << c[2];
    EXPECT_EQ(out, -7);
  }
  const int32_t x[2] = {0, 0}, y[2] = {0, 0};
  float out = -7;
  EXPECT_EQ(crop_slice_to_float({-4, 3}, 0, x, y, kPlane.data(), &out), -1);
  EXPECT_EQ(out, -7);
}

TEST(ClampSliceWindow, PercentOfTheRangeOrAbsoluteInEitherOrder) {
  const std::vector<int16_t> plane = {0, 100, 250, 500, 800, 1000};
  struct Case {
    const char* name;
    int kind;
    float window[2];
    int32_t range[2];
    std::vector<float> expected;
  } cases[] = {
      {"percent", 1, {20, 80}, {0, 1000}, {200, 200, 250, 500, 800, 800}},
      {"percent, reversed", 1, {80, 20}, {0, 1000}, {200, 200, 250, 500, 800, 800}},
      {"percent of an offset range", 1, {0, 50}, {200, 600}, {200, 200, 250, 400, 400, 400}},
      {"absolute", 2, {900, 90}, {0, 0}, {90, 100, 250, 500, 800, 900}},
      {"no window", 3, {1, 2}, {0, 1000}, {0, 100, 250, 500, 800, 1000}},
  };
  // Kind 1 sets each bound to lo + p% of (hi - lo): 20..80 over 0..1000 gives 200..800. Over
  // 200..600, 0..50 gives 200..400. Kind 2 takes the two numbers as absolute bounds and ignores
  // the range. Kind 3 leaves values unclamped. In every kind, the window bounds may be given in
  // either order.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> out(plane.size());
    ASSERT_EQ(clamp_slice_window({3, 2}, 1, c.range, c.kind, c.window, plane.data(), out.data()), 1);
    EXPECT_EQ(out, c.expected);
  }
  // Each percent bound is rounded to float once: 80 0.01 61000 - 1000 is
  // 47800, not 47799.996, which would convert back as 47799.
  const std::vector<int16_t> wide = {static_cast<int16_t>(50000), 5000};
  const int32_t wide_range[2] = {-1000, 60000};
  const float wide_window[2] = {80, 20};
  std::vector<float> clamped(2);
  // The plane is read as unsigned, so 50000 stays 50000 and is clamped down to 47800. The lower
  // bound is 20% of 61000 minus 1000, which is 11200, so 5000 is raised to it.
  ASSERT_EQ(clamp_slice_window({2, 1}, 0, wide_range, 1, wide_window, wide.data(), clamped.data()), 1);
  EXPECT_EQ(clamped[0], 47800.0f);
  EXPECT_EQ(clamped[1], 11200.0f);
  std::vector<int16_t> back(2);
  ASSERT_EQ(convert_float_to_slice({2, 1}, 0, clamped.data(), back.data()), 1);
  EXPECT_EQ(static_cast<uint16_t>(back[0]), 47800);
  std::vector<float> out = {-7};
  const int32_t range[2] = {0, 1};
  const float window[2] = {0, 1};
  EXPECT_EQ(clamp_slice_window({-1, 1}, 1, range, 1, window, plane.data(), out.data()), -1);
  EXPECT_EQ(out[0], -7);
}

TEST(SliceConversions, NegativeSidesAreRefused) {
  float f = -7;
  int16_t s = 77;
  EXPECT_EQ(convert_slice_to_float({1, -1}, 1, kPlane.data(), &f), -1);
  EXPECT_EQ(convert_float_to_slice({-1, 1}, 1, &f, &s), -1);
  EXPECT_EQ(f, -7);
  EXPECT_EQ(s, 77);
}

}  // namespace
}  // namespace qv
