#include "importer/volume/fills/region_fills.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "importer/volume/flood_oracle.h"

namespace qv {
namespace {

struct Volume {
  VolumeSizeData size;
  std::vector<uint8_t> v;
  explicit Volume(VolumeSizeData s, uint8_t fill = 0)
      : size(s), v(static_cast<std::size_t>(s.nx) * s.ny * s.nz, fill) {}
  uint8_t& at(int x, int y, int z) { return v[x + static_cast<std::size_t>(size.nx) * (y + size.ny * z)]; }
};

TEST(FillSliceRegion, FillsTheFourConnectedRegionOfTheSeedsValueInItsSliceOnly) {
  struct Case {
    const char* name;
    int x, y, z;
    uint8_t value;
    int expected_count;
  };
  // Slice 1 holds the row 1 1 0 1 1 over a row of 1s; the other slices are 1.
  const Case cases[] = {
      {"row of two, cut by the 0", 0, 0, 1, 5, 2},
      {"the 0 alone", 2, 0, 1, 5, 1},
      {"seed already holding the value", 0, 0, 1, 1, 0},
      {"x outside", -1, 0, 1, 5, 0},
      {"y outside", 0, 2, 1, 5, 0},
      {"z outside", 0, 0, 3, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Volume vol({5, 2, 3}, 1);
    vol.at(2, 0, 1) = 0;
    vol.at(0, 1, 1) = 7;
    vol.at(1, 1, 1) = 7;  // the row below is cut off at x = 0, 1
    const std::vector<uint8_t> before = vol.v;
    int32_t count = -1;
    EXPECT_EQ(fill_slice_region(vol.size, c.x, c.y, c.z, &c.value, vol.v.data(), &count), 1);
    EXPECT_EQ(count, c.expected_count);
    int changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
      if (vol.v[i] != before[i]) {
        ++changed;
        EXPECT_EQ(vol.v[i], c.value);
        EXPECT_EQ(i / 10, 1u) << "voxel " << i << " outside slice 1";
      }
    EXPECT_EQ(changed, c.expected_count);
  }
}

// Random volumes of a few values against the brute-force component, from
// seeds in every slice, the top and bottom ones included.
TEST(FillVolumeRegion, FillsTheFaceConnectedComponentOfTheSeedsValue) {
  struct Case {
    VolumeSizeData size;
    unsigned seed;
    int values;
  };
  const Case cases[] = {{{9, 8, 10}, 1, 2}, {{7, 11, 6}, 2, 2}, {{12, 5, 9}, 3, 3}, {{6, 6, 1}, 4, 2}, {{1, 1, 7}, 5, 2}};
  for (const Case& c : cases) {
    std::mt19937 random(c.seed);
    Volume base(c.size);
    for (uint8_t& x : base.v) x = static_cast<uint8_t>(random() % c.values);
    for (int z = 0; z < c.size.nz; ++z)
      for (int k = 0; k < 3; ++k) {
        const int x = static_cast<int>(random() % c.size.nx), y = static_cast<int>(random() % c.size.ny);
        SCOPED_TRACE(testing::Message() << "case seed " << c.seed << " at " << x << " " << y << " " << z);
        Volume vol = base;
        const std::vector<uint8_t> component = test::face_component(c.size, base.v, x, y, z);
        const uint8_t value = 200;
        ASSERT_EQ(fill_volume_region(vol.size, x, y, z, &value, vol.v.data()), 1);
        for (std::size_t i = 0; i < vol.v.size(); ++i)
          ASSERT_EQ(vol.v[i], component[i] ? value : base.v[i]) << "voxel " << i;
      }
  }
}

// A voxel that held the new value before the call carries the fill on like
// one the fill set: slice 1 holds no voxel of the seed's region, yet its
// old 9 reaches slice 2.
TEST(FillVolumeRegion, VoxelsHoldingTheNewValueBeforeServeAsReference) {
  Volume vol({3, 3, 4});
  vol.at(0, 0, 0) = 1;
  vol.at(0, 0, 1) = 4;
  vol.at(2, 2, 1) = 9;
  vol.at(2, 2, 2) = 1;
  vol.at(2, 1, 2) = 1;
  vol.at(2, 1, 3) = 1;
  const uint8_t nine = 9;
  ASSERT_EQ(fill_volume_region(vol.size, 0, 0, 0, &nine, vol.v.data()), 1);
  EXPECT_EQ(vol.at(0, 0, 0), 9);
  EXPECT_EQ(vol.at(0, 0, 1), 4);
  EXPECT_EQ(vol.at(2, 2, 2), 9);
  EXPECT_EQ(vol.at(2, 1, 2), 9);
  EXPECT_EQ(vol.at(2, 1, 3), 9);
}

// A column of 1s through a gap: the upward sweep stops at the first slice
// above which the new value no longer occurs, the region beyond the gap
// stays.
TEST(FillVolumeRegion, StopsAtASliceWithoutTheNewValue) {
  Volume vol({2, 2, 6});
  for (int z : {0, 1, 2, 4, 5}) vol.at(1, 1, z) = 1;
  const uint8_t three = 3;
  ASSERT_EQ(fill_volume_region(vol.size, 1, 1, 1, &three, vol.v.data()), 1);
  for (int z : {0, 1, 2}) EXPECT_EQ(vol.at(1, 1, z), 3) << z;
  for (int z : {4, 5}) EXPECT_EQ(vol.at(1, 1, z), 1) << z;
  EXPECT_EQ(vol.at(0, 0, 3), 0);
}

TEST(RegionFills, NothingToDoAndBadArguments) {
  Volume vol({4, 4, 4}, 2);
  const std::vector<uint8_t> before = vol.v;
  const uint8_t two = 2, five = 5;
  int32_t count = 0;
  EXPECT_EQ(fill_volume_region(vol.size, 1, 1, 1, &two, vol.v.data()), 1);
  for (const auto& seed : {std::array{-1, 0, 0}, std::array{0, 4, 0}, std::array{0, 0, -1}, std::array{0, 0, 4}})
    EXPECT_EQ(fill_volume_region(vol.size, seed[0], seed[1], seed[2], &five, vol.v.data()), 1);
  EXPECT_EQ(vol.v, before);
  EXPECT_EQ(fill_volume_region(vol.size, 0, 0, 0, nullptr, vol.v.data()), -1);
  EXPECT_EQ(fill_volume_region(vol.size, 0, 0, 0, &five, nullptr), -1);
  EXPECT_EQ(fill_slice_region(vol.size, 0, 0, 0, nullptr, vol.v.data(), &count), -1);
  EXPECT_EQ(fill_slice_region(vol.size, 0, 0, 0, &five, vol.v.data(), nullptr), -1);
  EXPECT_EQ(fill_volume_region({0, 4, 4}, 0, 0, 0, &five, vol.v.data()), 1);
  EXPECT_EQ(vol.v, before);
}

}  // namespace
}  // namespace qv
