// The 3x3 median filter against scipy's, and the grey-level shift and value
// range of a volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>

#include "importer/stack/grey_levels.h"
#include "importer/stack/median_filter.h"
#include "support/python_oracle.h"

namespace qv::test {
namespace {

std::vector<uint16_t> filtered(const std::vector<uint16_t>& in, int width, int height) {
  std::vector<uint16_t> out = in;
  median_filter_3x3(out.data(), width, height);
  return out;
}

TEST(MedianFilter, MatchesScipyOnTheInteriorAndKeepsTheBorder) {
  // Values crowd both ends of the unsigned range and repeat a lot, so ties
  // and the unsigned order (65535 above 0) both matter.
  const int width = 37, height = 23;
  std::mt19937 random(19);
  const uint16_t levels[] = {0, 1, 2, 300, 32767, 32768, 65534, 65535};
  std::vector<uint16_t> in(width * height);
  for (uint16_t& v : in) v = random() % 3 == 0 ? static_cast<uint16_t>(random()) : levels[random() % 8];
  const std::vector<uint16_t> out = filtered(in, width, height);

  const std::string script =
      "import sys, numpy as np, scipy.ndimage as nd\n"
      "a = np.loadtxt(sys.argv[1]).astype(np.uint16).reshape(" + std::to_string(height) + ", " +
      std::to_string(width) + ")\n"
      "np.savetxt(sys.argv[2], nd.median_filter(a, size=3, mode='nearest').ravel(), fmt='%d')\n";
  std::string numbers;
  append_numbers(numbers, in);
  const std::vector<double> expected = run_python_oracle(script, numbers);
  ASSERT_EQ(expected.size(), in.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      const int i = y * width + x;
      ASSERT_EQ(out[i], border ? in[i] : expected[i]) << "x " << x << " y " << y;
    }
}

TEST(MedianFilter, ABrightInteriorPixelGoesAndABorderPixelStays) {
  std::vector<uint16_t> flat(5 * 4, 100);
  flat[1 * 5 + 2] = 9000;  // interior
  flat[3 * 5 + 4] = 9000;  // corner
  flat[0 * 5 + 2] = 9000;  // top row
  const std::vector<uint16_t> out = filtered(flat, 5, 4);
  EXPECT_EQ(out[1 * 5 + 2], 100);
  EXPECT_EQ(out[3 * 5 + 4], 9000);
  EXPECT_EQ(out[0 * 5 + 2], 9000);
  for (int i : {6, 7, 8, 11, 12, 13}) EXPECT_EQ(out[i], 100) << i;
}

TEST(MedianFilter, SlicesWithoutAnInteriorAreLeftAlone) {
  for (auto [width, height] : {std::pair{2, 9}, std::pair{9, 2}, std::pair{1, 1}}) {
    std::vector<uint16_t> in(width * height);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint16_t>(1000 * (i % 3));
    EXPECT_EQ(filtered(in, width, height), in);
  }
}

std::vector<int16_t> as_int16(std::initializer_list<int> values) {
  std::vector<int16_t> out;
  for (int v : values) out.push_back(static_cast<int16_t>(static_cast<uint16_t>(v)));
  return out;
}

TEST(GreyLevels, ANarrowRangeDropsToZeroAndAWideOneBecomesSigned) {
  const struct {
    std::vector<int16_t> values;
    int32_t is_signed;
    std::vector<int16_t> shifted;
    ValueRange range;
  } cases[] = {
      {as_int16({1000, 20000, 5000}), 0, as_int16({0, 19000, 4000}), {0, 19000}},
      {as_int16({0, 65535, 40000}), 1, as_int16({-32768, 32767, 7232}), {-32768, 32767}},
      // max - min = 32767: still unsigned.
      {as_int16({100, 32867}), 0, as_int16({0, 32767}), {0, 32767}},
      // max - min = 32768: signed.
      {as_int16({100, 32868}), 1, as_int16({-1, 32767}), {-1, 32767}},
  };
  for (const auto& c : cases) {
    std::vector<int16_t> values = c.values;
    const auto count = static_cast<int64_t>(values.size());
    const LevelShift shift = level_shift_for(value_range(values.data(), count, 0));
    add_to_all(values.data(), count, shift.delta);
    EXPECT_EQ(shift.is_signed, c.is_signed);
    EXPECT_EQ(values, c.shifted);
    EXPECT_EQ(shift.range.min, c.range.min);
    EXPECT_EQ(shift.range.max, c.range.max);
  }
}

// The shifted range is worked out from the old one instead of read again
// from the shifted volume: both ways agree over the whole 16-bit range.
TEST(GreyLevels, TheShiftedRangeFollowsFromTheOldOneForEveryRange) {
  for (int low = 0; low < 65536; low += 97)
    for (int high = low;; high = std::min(high + 89, 65535)) {
      std::vector<int16_t> values = as_int16({high, (low + high) / 2, low});
      const auto count = static_cast<int64_t>(values.size());
      const LevelShift shift = level_shift_for(value_range(values.data(), count, 0));
      add_to_all(values.data(), count, shift.delta);
      const ValueRange read = value_range(values.data(), count, shift.is_signed);
      ASSERT_EQ(std::pair(shift.range.min, shift.range.max), std::pair(read.min, read.max)) << low << " " << high;
      if (high == 65535) break;
    }
}

TEST(GreyLevels, TheRangeReadsTheSameBitsBySignedness) {
  const std::vector<int16_t> values = as_int16({65535, 5, 32768});
  const ValueRange as_unsigned = value_range(values.data(), 3, 0);
  const ValueRange as_signed = value_range(values.data(), 3, 1);
  EXPECT_EQ(as_unsigned.min, 5);
  EXPECT_EQ(as_unsigned.max, 65535);
  EXPECT_EQ(as_signed.min, -32768);
  EXPECT_EQ(as_signed.max, 5);
}

}  // namespace
}  // namespace qv::test
