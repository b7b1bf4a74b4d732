#include "kernel/image/filters/intensity_windows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {
namespace {

std::vector<float> hundred_values() {
  std::vector<float> plane(100);
  for (int i = 0; i < 100; ++i) plane[i] = static_cast<float>((i * 37) % 100);  // 0..99 once each, shuffled
  return plane;
}

// Which of the values 0..99 a mask marks.
std::vector<int> marked_values(const std::vector<float>& plane, const std::vector<uint8_t>& mask) {
  std::vector<int> values;
  for (size_t i = 0; i < plane.size(); ++i)
    if (mask[i]) values.push_back(static_cast<int>(plane[i]));
  std::sort(values.begin(), values.end());
  return values;
}

std::vector<int> value_range(int first, int last) {
  std::vector<int> values;
  for (int v = first; v <= last; ++v) values.push_back(v);
  return values;
}

TEST(PercentileThreshold, WalksFloat32Bins) {
  const std::vector<float> plane = hundred_values();
  struct Case {
    int mode, percent;
    std::vector<int> marked;
  } cases[] = {
      {0, 10, value_range(90, 99)},
      // Value 9 falls in bin 90, whose lower edge 8.91 is the threshold.
      {1, 10, value_range(0, 8)},
      {0, 0, {99}},
      {0, 100, value_range(0, 99)},
      {0, 150, value_range(0, 99)},
      {1, 100, value_range(0, 98)},
      {1, 0, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " percent " << c.percent);
    std::vector<uint8_t> mask(100, 7);
    ASSERT_EQ(threshold_percentile({10, 10}, c.mode, c.percent, plane.data(), mask.data()), 1);
    EXPECT_EQ(marked_values(plane, mask), c.marked);
    for (uint8_t m : mask) ASSERT_LE(m, 1);
  }
}

// On integer planes whose range is not a multiple of 1000 the values sit on
// bin edges: the bin width, (max - min) 0.001 rounded once to float, must not
// lose a unit in the last place or a value falls into the bin below.
TEST(PercentileThreshold, IntegerValuesOnBinEdgesStayInTheirBins) {
  struct Case {
    int first, last, mode, percent;  // the plane holds first..last once each
    std::vector<int> marked;
  } cases[] = {
      // Bin width 0.01: -4 lies on the edge of bin 100.
      {-5, 5, 1, 20, {-5, -4}},
      {0, 30, 1, 25, value_range(0, 6)},
      {-5, 5, 0, 20, {4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " mode " << c.mode << " percent " << c.percent);
    std::vector<float> plane;
    for (int v = c.last; v >= c.first; --v) plane.push_back(static_cast<float>(v));
    std::vector<uint8_t> mask(plane.size(), 7);
    ASSERT_EQ(threshold_percentile({static_cast<int32_t>(plane.size()), 1}, c.mode, c.percent, plane.data(),
                                   mask.data()),
              1);
    std::vector<int> marked;
    for (size_t i = 0; i < plane.size(); ++i)
      if (mask[i]) marked.push_back(static_cast<int>(plane[i]));
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(marked, c.marked);
  }
}

TEST(PercentileThreshold, FlatPlanesAndOtherModesMarkNothing) {
  const std::vector<float> flat(100, 4.0f);
  std::vector<uint8_t> mask(100, 7);
  ASSERT_EQ(threshold_percentile({10, 10}, 0, 50, flat.data(), mask.data()), 1);
  EXPECT_THAT(mask, testing::Each(0));
  const std::vector<float> plane = hundred_values();
  mask.assign(100, 7);
  EXPECT_EQ(threshold_percentile({10, 10}, 2, 50, plane.data(), mask.data()), 0);
  EXPECT_THAT(mask, testing::Each(0));
  mask.assign(100, 7);
  EXPECT_EQ(threshold_percentile({-10, 10}, 0, 50, plane.data(), mask.data()), -1);
  EXPECT_THAT(mask, testing::Each(7));
}

TEST(PercentWindow, ClampsToPercentagesOfTheRangeInEitherOrder) {
  std::vector<float> plane = {-5, 9, 10, 25, 40, 41, std::nanf("")};
  const float window[2] = {80, 20};
  const float range[2] = {0, 50};
  ASSERT_EQ(clamp_percent_window({7, 1}, window, plane.data(), range), 1);
  EXPECT_EQ(plane, (std::vector<float>{10, 10, 10, 25, 40, 40, 10}));

  // Each bound is rounded to float once: 80 0.01 61000 - 1000 is 47800, not
  // 47799.996.
  std::vector<float> wide = {50000, -5000, 30000};
  const float wide_range[2] = {-1000, 60000};
  ASSERT_EQ(clamp_percent_window({3, 1}, window, wide.data(), wide_range), 1);
  EXPECT_EQ(wide[0], 47800.0f);
  EXPECT_EQ(wide[1], 11200.0f);
  EXPECT_EQ(wide[2], 30000.0f);

  std::vector<float> untouched = {1, 2};
  EXPECT_EQ(clamp_percent_window({-2, 1}, window, untouched.data(), range), -1);
  EXPECT_EQ(untouched, (std::vector<float>{1, 2}));
}

}  // namespace
}  // namespace qv
