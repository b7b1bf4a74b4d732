// The 3x3 median filter against scipy's, and the grey-level shift and value
// range of a volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <random>
#include <utility>

#include "importer/stack/grey_levels.h"
#include "importer/stack/median_filter.h"
#include "support/python_oracle.h"

namespace qv::test {
namespace {

std::vector<uint16_t> filtered(const std::vector<uint16_t>& in, int width, int height, int32_t is_signed = 0) {
  std::vector<uint16_t> out = in;
  median_filter_3x3(out.data(), width, height, is_signed);
  return out;
}

// Values crowd both ends of the 16-bit range and repeat a lot, so ties and
// the order matter: unsigned, 65535 lies above 0; signed, -1 (the same bits)
// below it. scipy filters the same bits read either way.
TEST(MedianFilter, MatchesScipyOnTheInteriorAndKeepsTheBorder) {
  const int width = 37, height = 23;
  std::mt19937 random(19);
  const uint16_t levels[] = {0, 1, 2, 300, 32767, 32768, 65534, 65535};
  std::vector<uint16_t> in(width * height);
  for (uint16_t& v : in) v = random() % 3 == 0 ? static_cast<uint16_t>(random()) : levels[random() % 8];
  for (int32_t is_signed : {0, 1}) {
    SCOPED_TRACE(is_signed ? "signed" : "unsigned");
    const std::vector<uint16_t> out = filtered(in, width, height, is_signed);
    const std::string script =
        "import sys, numpy as np, scipy.ndimage as nd\n"
        "a = np.loadtxt(sys.argv[1]).astype(np.uint16).view(np." + std::string(is_signed ? "int16" : "uint16") +
        ").reshape(" + std::to_string(height) + ", " + std::to_string(width) + ")\n"
        "np.savetxt(sys.argv[2], nd.median_filter(a, size=3, mode='nearest').astype(np.uint16).ravel(), fmt='%d')\n";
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
    int32_t read_signed;  // how the values read before the shift
    int32_t is_signed;
    std::vector<int16_t> shifted;
    ValueRange range;
  } cases[] = {
      {as_int16({1000, 20000, 5000}), 0, 0, as_int16({0, 19000, 4000}), {0, 19000}},
      {as_int16({0, 65535, 40000}), 0, 1, as_int16({-32768, 32767, 7232}), {-32768, 32767}},
      // max - min = 32767: still unsigned.
      {as_int16({100, 32867}), 0, 0, as_int16({0, 32767}), {0, 32767}},
      // max - min = 32768: signed.
      {as_int16({100, 32868}), 0, 1, as_int16({-1, 32767}), {-1, 32767}},
      // Signed values keep their order: air below bone, either way.
      {as_int16({-1000, 0, 1000, 3000}), 1, 0, as_int16({0, 1000, 2000, 4000}), {0, 4000}},
      {as_int16({-32768, -1000, 32767}), 1, 1, as_int16({-32768, -1000, 32767}), {-32768, 32767}},
      {as_int16({-20000, 20000}), 1, 1, as_int16({-7233, 32767}), {-7233, 32767}},
  };
  for (const auto& c : cases) {
    std::vector<int16_t> values = c.values;
    const auto count = static_cast<int64_t>(values.size());
    const std::optional<LevelShift> shift = level_shift_for(value_range(values.data(), count, c.read_signed));
    ASSERT_TRUE(shift);
    add_to_all(values.data(), count, shift->delta);
    EXPECT_EQ(shift->is_signed, c.is_signed);
    EXPECT_EQ(values, c.shifted);
    EXPECT_EQ(shift->range.min, c.range.min);
    EXPECT_EQ(shift->range.max, c.range.max);
  }
}

// Slices of signed and of unsigned values may meet in one volume: the
// shift takes any range the two together span, up to 65535 wide, to one
// that 16 bits hold, by one addition modulo 2^16 whatever a value's own
// signedness. Its range is worked out from the old one instead of read
// again from the shifted volume: both ways agree, and the values keep their
// order and their distances.
TEST(GreyLevels, TheShiftedRangeFollowsFromTheOldOneForEveryRange) {
  for (int low = -32768; low < 65536; low += 97)
    for (int high = low;; high = std::min({high + 89, low + 65535, 65535})) {
      const int mid = (low + high) / 2;
      std::vector<int16_t> values = as_int16({high, mid, low});
      const std::optional<LevelShift> shift = level_shift_for({low, high});
      ASSERT_TRUE(shift) << low << " " << high;
      add_to_all(values.data(), 3, shift->delta);
      const ValueRange read = value_range(values.data(), 3, shift->is_signed);
      ASSERT_EQ(std::pair(shift->range.min, shift->range.max), std::pair(read.min, read.max)) << low << " " << high;
      const auto as_read = [&](int16_t v) { return shift->is_signed ? int{v} : int{static_cast<uint16_t>(v)}; };
      ASSERT_EQ(as_read(values[1]) - as_read(values[2]), mid - low) << low << " " << high;
      ASSERT_EQ(as_read(values[0]) - as_read(values[1]), high - mid) << low << " " << high;
      if (high == std::min(low + 65535, 65535)) break;
    }
}

// Values below 0 and above 32767 together: kept as read, or shifted when
// more than 65535 apart, 16 bits cannot hold them in their order.
TEST(GreyLevels, RangesNoSixteenBitsHoldAreRefused) {
  const struct {
    ValueRange range;
    bool shifted;
    std::optional<int32_t> is_signed;  // none: refused
  } cases[] = {
      {{0, 65535}, false, 0},      {{-32768, 32767}, false, 1}, {{-1, 32767}, false, 1},
      {{0, 0}, false, 0},          {{-1, 32768}, false, {}},    {{-32768, 65535}, false, {}},
      {{-1, 65534}, true, 1},      {{-1, 65535}, true, {}},     {{-32768, 32768}, true, {}},
  };
  for (const auto& c : cases) {
    const std::optional<LevelShift> shift = c.shifted ? level_shift_for(c.range) : no_level_shift_for(c.range);
    const std::string what = std::to_string(c.range.min) + ".." + std::to_string(c.range.max);
    ASSERT_EQ(shift.has_value(), c.is_signed.has_value()) << what;
    if (!shift) continue;
    EXPECT_EQ(shift->is_signed, *c.is_signed) << what;
    if (!c.shifted) {
      EXPECT_EQ(shift->delta, 0) << what;
      EXPECT_EQ(std::pair(shift->range.min, shift->range.max), std::pair(c.range.min, c.range.max)) << what;
    }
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
