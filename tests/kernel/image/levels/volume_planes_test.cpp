/*
 * Checks that planes taken through an int16 volume are correct, and that bits are thresholded into
 * a packed mask. extract_volume_plane takes an x, y or x-y plane (orientations 0, 1, 2) inside an
 * inclusive box. It stretches z by linear interpolation, so that the stretch factor gives extra
 * rows between slices. It can then apply a percent or absolute window. Any bad geometry returns -1
 * before the output is written. threshold_plane_to_mask sets the bits of voxels that are inside a
 * range, packing 8 voxels per byte, high bit first, and padding each row to whole bytes.
 */
#include "kernel/image/levels/volume_planes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace qv {
namespace {

using testing::FloatNear;
using testing::Pointwise;

// A 3 x 2 x 3 signed volume with v(x, y, z) = 100 z + 10 y + x.
struct Volume {
  // Each voxel's digits give z, y and x, so every expected value can be read directly as a
  // position.
  VolumeSizeData size{3, 2, 3};
  std::vector<int16_t> voxels;
  Volume() {
    for (int z = 0; z < 3; ++z)
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) voxels.push_back(static_cast<int16_t>(100 * z + 10 * y + x));
  }
};

TEST(ExtractVolumePlane, EachOrientationStretchedAlongZ) {
  const Volume volume;
  const float no_window[2] = {0, 0};
  const int32_t range[2] = {0, 1000};
  struct Case {
    const char* name;
    int orientation, index, stretch;
    int32_t box[6];
    std::vector<float> expected;
  } cases[] = {
      {"x plane, every second row halfway", 0, 1, 2, {0, 0, 0, 2, 1, 2},
       {1, 11, 51, 61, 101, 111, 151, 161, 201, 211}},
      {"y plane in a box, thirds", 1, 1, 3, {1, 0, 1, 2, 1, 2},
       {111, 112, 111 + 100 / 3.0f, 112 + 100 / 3.0f, 111 + 200 / 3.0f, 112 + 200 / 3.0f, 211, 212}},
      {"x-y plane between two slices", 2, 3, 2, {0, 0, 0, 2, 1, 2}, {150, 151, 152, 160, 161, 162}},
      {"x-y plane on a slice, in a box", 2, 2, 2, {1, 1, 0, 2, 1, 2}, {111, 112}},
      {"no stretch", 0, 0, 1, {2, 0, 1, 2, 1, 2}, {102, 112, 202, 212}},
      {"the last stretched step", 2, 4, 2, {0, 1, 0, 0, 1, 2}, {210}},
  };
  // Judging by the cases, the box is {x0, y0, z0, x1, y1, z1}, with both ends included. The index
  // for x and y planes counts from the box's start. For an x-y plane, the index counts stretched
  // steps from z0, with (z1 - z0) * stretch as the last step. So index 3 with stretch 2 lands at z
  // = 1.5, giving 150.. as the mean of slices 1 and 2. Plane rows run along z, (z1 - z0) * stretch
  // + 1 of them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> plane(c.expected.size() + 1, -7);
    ASSERT_EQ(extract_volume_plane(c.orientation, c.index, c.stretch, 0, no_window, volume.size, c.box, 1,
                                   volume.voxels.data(), range, plane.data()),
              1);
    EXPECT_THAT(std::vector<float>(plane.begin(), plane.end() - 1), Pointwise(FloatNear(1e-4), c.expected));
    EXPECT_EQ(plane.back(), -7) << "written past the plane";
  }
}

TEST(ExtractVolumePlane, WindowsAndSignedness) {
  Volume volume;
  volume.voxels[0] = -1;  // 65535 unsigned
  const int32_t box[6] = {0, 0, 0, 2, 1, 0};
  const int32_t range[2] = {0, 1000};
  std::vector<float> plane(6);
  // Window kind 1 takes percentages of the range 0..1000. So 1.5 and 0.5, in either order, give 15
  // and 5. The signed -1 and the values 1 and 2 rise to 5, while 12 stays.
  const float percent[2] = {1.5f, 0.5f};  // 5 .. 15
  ASSERT_EQ(extract_volume_plane(2, 0, 1, 1, percent, volume.size, box, 1, volume.voxels.data(), range,
                                 plane.data()),
            1);
  EXPECT_THAT(plane, Pointwise(FloatNear(1e-4), std::vector<float>{5, 5, 5, 10, 11, 12}));
  const float absolute[2] = {2, 11};
  // With kind 2 the bounds are absolute, and the volume is read unsigned. The corner becomes 65535
  // and is clamped to 11. Kind 0 below applies no window.
  ASSERT_EQ(extract_volume_plane(2, 0, 1, 2, absolute, volume.size, box, 0, volume.voxels.data(), range,
                                 plane.data()),
            1);
  EXPECT_EQ(plane, (std::vector<float>{11, 2, 2, 10, 11, 11}));
  ASSERT_EQ(extract_volume_plane(2, 0, 1, 0, absolute, volume.size, box, 0, volume.voxels.data(), range,
                                 plane.data()),
            1);
  EXPECT_EQ(plane[0], 65535.0f);
}

TEST(ExtractVolumePlane, HostileGeometryIsRefusedBeforeAnyVoxelIsRead) {
  const Volume volume;
  const float window[2] = {0, 0};
  const int32_t range[2] = {0, 1};
  struct Case {
    const char* name;
    VolumeSizeData size;
    int orientation, index, stretch;
    int32_t box[6];
  } cases[] = {
      {"orientation 3", volume.size, 3, 0, 1, {0, 0, 0, 2, 1, 2}},
      {"orientation -1", volume.size, -1, 0, 1, {0, 0, 0, 2, 1, 2}},
      {"stretch 0", volume.size, 0, 0, 0, {0, 0, 0, 2, 1, 2}},
      {"negative stretch", volume.size, 0, 0, -2, {0, 0, 0, 2, 1, 2}},
      {"box reversed in x", volume.size, 0, 0, 1, {2, 0, 0, 1, 1, 2}},
      {"box beyond x", volume.size, 0, 0, 1, {0, 0, 0, 3, 1, 2}},
      {"box before y", volume.size, 0, 0, 1, {0, -1, 0, 2, 1, 2}},
      {"box beyond z", volume.size, 0, 0, 1, {0, 0, 0, 2, 1, 3}},
      {"box reversed in z", volume.size, 0, 0, 1, {0, 0, 2, 2, 1, 1}},
      {"x index beyond the box", volume.size, 0, 2, 1, {1, 0, 0, 2, 1, 2}},
      {"y index beyond the box", volume.size, 1, 2, 1, {0, 0, 0, 2, 1, 2}},
      {"z step beyond the box", volume.size, 2, 5, 2, {0, 0, 0, 2, 1, 2}},
      {"negative index", volume.size, 2, -1, 1, {0, 0, 0, 2, 1, 2}},
      {"negative volume side", {3, -2, 3}, 0, 0, 1, {0, 0, 0, 0, 0, 0}},
      {"more rows than an int32 side", volume.size, 0, 0, INT32_MAX, {0, 0, 0, 2, 1, 2}},
  };
  // Stretch INT32_MAX would make the plane about 2 * INT32_MAX + 1 rows high, which does not fit
  // an int32 side. An index past the box, or past its last stretched step, is refused too.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    float plane = -7;
    EXPECT_EQ(extract_volume_plane(c.orientation, c.index, c.stretch, 1, window, c.size, c.box, 1,
                                   volume.voxels.data(), range, &plane),
              -1);
    EXPECT_EQ(plane, -7);
  }
}

// A 10 x 3 x 2 mask: two bytes per row, the last holding two voxels.
struct Mask {
  VolumeSizeData size{10, 3, 2};
  // Every byte starts as 0xFF, so any bit that a call clears shows up in the comparison.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(12, 0xFF);
  uint8_t& at(int byte, int y, int z) { return bytes[(y + 3 * z) * 2 + byte]; }
};

TEST(ThresholdPlaneToMask, PlanesAcrossXOnlyAddBits) {
  Mask mask;
  mask.bytes.assign(12, 0x05);
  // Plane x = 9: 3 columns (y) by 2 rows (z); inside 10 .. 20.
  const std::vector<float> plane = {10, 9, 20, 20.5f, 15, -1};
  const int32_t range[2] = {10, 20};
  // Plane x = 9 has one value per (y, z), at index y + 3z. The values inside 10..20 are at (0, 0),
  // (2, 0) and (1, 1). Voxel 9 is bit 0x40 of each row's second byte. Bits are only ORed in, so
  // the 0x05 already there stays.
  ASSERT_EQ(threshold_plane_to_mask(mask.size, 0, 9, plane.data(), range, mask.bytes.data()), 1);
  std::vector<uint8_t> expected(12, 0x05);
  for (auto [y, z] : {std::pair{0, 0}, std::pair{2, 0}, std::pair{1, 1}}) expected[(y + 3 * z) * 2 + 1] |= 0x40;
  EXPECT_EQ(mask.bytes, expected);

  // Nothing is ever cleared.
  Mask full;
  ASSERT_EQ(threshold_plane_to_mask(full.size, 0, 0, plane.data(), range, full.bytes.data()), 1);
  EXPECT_EQ(full.bytes, std::vector<uint8_t>(12, 0xFF));
}

TEST(ThresholdPlaneToMask, PlanesAlongXRewriteWholeRows) {
  const int32_t range[2] = {1, 1};
  std::vector<float> plane(30, 0);
  for (int r = 0; r < 3; ++r) plane[r * 10 + 9] = plane[r * 10 + r] = 1;  // x = r and x = 9 of each row

  Mask across_y;  // plane y = 2: rows (2, 0) and (2, 1), 10 x 2 values
  // Plane y = 2 holds 10 values per row for z = 0 and z = 1, and uses the first 20 of the 30
  // values. Row z = 0 has x = 0 and x = 9 set, giving 0x80 and 0x40. Each row is written whole, so
  // the six padding bits after x = 9 are cleared as well.
  ASSERT_EQ(threshold_plane_to_mask(across_y.size, 1, 2, plane.data(), range, across_y.bytes.data()), 1);
  std::vector<uint8_t> expected(12, 0xFF);
  expected[(2 + 0) * 2] = 0x80;
  expected[(2 + 0) * 2 + 1] = 0x40;  // x = 9; the six unused bits cleared
  expected[(2 + 3) * 2] = 0x40;
  expected[(2 + 3) * 2 + 1] = 0x40;
  EXPECT_EQ(across_y.bytes, expected);

  Mask across_z;  // plane z = 1: rows (0, 1), (1, 1), (2, 1), 10 x 3 values
  // Plane z = 1 gives rows y = 0..2. Row y has x = y set, which is 0x80 shifted right by y, and x
  // = 9 set, which is 0x40.
  ASSERT_EQ(threshold_plane_to_mask(across_z.size, 2, 1, plane.data(), range, across_z.bytes.data()), 1);
  expected.assign(12, 0xFF);
  for (int y = 0; y < 3; ++y) {
    expected[(y + 3) * 2] = static_cast<uint8_t>(0x80 >> y);
    expected[(y + 3) * 2 + 1] = 0x40;
  }
  EXPECT_EQ(across_z.bytes, expected);
}

TEST(ThresholdPlaneToMask, PlanesOutsideTheMaskAreRefused) {
  const std::vector<float> plane(30, 1);
  const int32_t range[2] = {0, 2};
  struct Case {
    VolumeSizeData size;
    int orientation, index;
  } cases[] = {{{10, 3, 2}, 0, 10}, {{10, 3, 2}, 1, 3}, {{10, 3, 2}, 2, 2}, {{10, 3, 2}, 2, -1},
               {{10, 3, 2}, 3, 0},  {{10, 3, 2}, -1, 0}, {{-10, 3, 2}, 1, 0}, {{10, 3, -2}, 0, 0}};
  // An index equal to the side, a negative index, orientations outside 0..2 and negative sides all
  // return -1. Each leaves the mask all 0xFF.
  for (const auto& c : cases) {
    Mask mask;
    EXPECT_EQ(threshold_plane_to_mask(c.size, c.orientation, c.index, plane.data(), range, mask.bytes.data()), -1)
        << c.orientation << " " << c.index;
    EXPECT_EQ(mask.bytes, std::vector<uint8_t>(12, 0xFF));
  }
}

}  // namespace
}  // namespace qv
