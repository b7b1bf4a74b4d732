/*
 * Tests the volume slicers, which take a volume size, its voxels, a box given as inclusive ranges
 * per axis, an axis from 0 to 2 and a position counted from the box's start, and hand back a plane
 * allocated with new[] that the caller deletes along with its size. A successful slice returns 1;
 * a refusal returns -1, zeroes the size and leaves the plane null. Every pixel is checked against
 * the voxel that test::voxel_behind names, and the 8-bit and float slices are checked with 16-bit
 * voxels read both as signed and as unsigned.
 */
#include "importer/volume/volume_slices.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "importer/volume_fixture.h"

namespace qv {
namespace {

using test::Box;
using test::voxel_behind;

// The extents differ on each axis, so a slice cut along the wrong axis shows up as a wrong size.
// Voxels lie x fastest, at x + 7 * (y + 5 * z).
const VolumeSizeData kSize{7, 5, 4};

// Every member cuts every plane of a box (and the 8-bit member of the whole
// volume) as the plane table says, for both readings of 16-bit voxels.
TEST(VolumeSlices, EveryPlaneOfEveryAxisMatchesThePlaneTable) {
  const std::vector<int16_t> volume = test::random_voxels<int16_t>(kSize, 1);
  const std::vector<uint8_t> bytes = test::random_voxels<uint8_t>(kSize, 2);
  // These are the whole volume, an inner box, and a box one voxel thick at the volume's last x and
  // last z, which tests the far faces.
  const Box boxes[] = {test::whole_box(kSize), {{2, 5}, {1, 3}, {1, 2}}, {{6, 6}, {0, 4}, {3, 3}}};
  // The window holds negative values. With the unsigned reading, every voxel above 30000 clamps.
  const int32_t window[2] = {-2000, 30000};
  for (const Box& box : boxes) {
    for (int axis = 0; axis < 3; ++axis) {
      const ImageSizeData plane = box.plane(axis);
      for (int p = 0; p < box.extent(axis); ++p) {
        SCOPED_TRACE(testing::Message() << "axis " << axis << " position " << p << " box x " << box.x[0]);
        ImageSizeData size;
        int16_t* copy = nullptr;
        // The raw copy does not depend on the signed flag, so it is taken once per plane.
        ASSERT_EQ(slice_volume_i16(kSize, volume.data(), box.x, box.y, box.z, axis, p, size, copy), 1);
        ASSERT_EQ(size.width, plane.width);
        ASSERT_EQ(size.height, plane.height);
        for (int is_signed : {0, 1}) {
          uint8_t* mapped = nullptr;
          float* floats = nullptr;
          ASSERT_EQ(slice_volume_to_u8(kSize, volume.data(), is_signed, box.x, box.y, box.z, window, axis, p, size,
                                       mapped),
                    1);
          ASSERT_EQ(slice_volume_to_float(kSize, volume.data(), is_signed, box.x, box.y, box.z, axis, p, size, floats),
                    1);
          for (int v = 0; v < plane.height; ++v)
            for (int u = 0; u < plane.width; ++u) {
              const int16_t voxel = volume[voxel_behind(kSize, box, axis, p, u, v)];
              // With the unsigned reading, a voxel of -1 becomes 65535.
              const int32_t value = is_signed ? voxel : static_cast<uint16_t>(voxel);
              const int i = u + plane.width * v;
              ASSERT_EQ(copy[i], voxel);
              ASSERT_EQ(mapped[i], test::reference_window(value, window[0], window[1]));
              ASSERT_EQ(floats[i], static_cast<float>(value));
            }
          delete[] mapped;
          delete[] floats;
        }
        delete[] copy;
      }
    }
  }
  // slice_volume_u8 takes no box and always cuts the whole volume, here at position 1 on each
  // axis.
  for (int axis = 0; axis < 3; ++axis) {
    const Box whole = test::whole_box(kSize);
    ImageSizeData size;
    uint8_t* plane = nullptr;
    ASSERT_EQ(slice_volume_u8(kSize, bytes.data(), axis, 1, size, plane), 1);
    ASSERT_EQ(size.width, whole.plane(axis).width);
    for (int v = 0; v < size.height; ++v)
      for (int u = 0; u < size.width; ++u)
        ASSERT_EQ(plane[u + size.width * v], bytes[voxel_behind(kSize, whole, axis, 1, u, v)]);
    delete[] plane;
  }
}

TEST(VolumeSlices, PositionCountsFromTheBox) {
  const std::vector<int16_t> volume = test::random_voxels<int16_t>(kSize, 3);
  const Box box{{2, 5}, {1, 4}, {0, 2}};
  ImageSizeData size;
  int16_t* plane = nullptr;
  // The position is counted from the box's start, so axis 0 at position 0 cuts x = 2.
  ASSERT_EQ(slice_volume_i16(kSize, volume.data(), box.x, box.y, box.z, 0, 0, size, plane), 1);
  EXPECT_EQ(size.width, 4);   // y1 - y0 + 1
  EXPECT_EQ(size.height, 3);  // z1 - z0 + 1
  EXPECT_EQ(plane[0], volume[2 + 7 * (1 + 5 * 0)]);  // x = 2, y = 1, z = 0
  // Pixel u = 3, v = 2 lies at y = 1 + 3 = 4 and z = 0 + 2 = 2.
  EXPECT_EQ(plane[3 + 4 * 2], volume[2 + 7 * (4 + 5 * 2)]);
  delete[] plane;
}

TEST(VolumeSlices, WindowMapsTruncatesAndClamps) {
  struct Case {
    int32_t lo, hi;
    int16_t voxel;
    uint8_t mapped;
  };
  // The cases trace 255 * (voxel - lo) / (hi - lo), truncated and clamped: 101 of 100..355 gives
  // 1, and 3 of 0..510 gives 1.5, which truncates to 1. When hi is not above lo, the voxel maps to
  // its offset from lo: 12 - 10 gives 2, and 300 - 10 clamps to 255. In the last case the span
  // 2^32 - 1 exceeds int32, and 255 * 2^31 / (2^32 - 1) truncates to 127.
  const Case cases[] = {
      {100, 355, 99, 0},  {100, 355, 100, 0},   {100, 355, 101, 1}, {100, 355, 355, 255},
      {100, 355, 400, 255}, {10, 10, 300, 255}, {10, 10, 12, 2},    {10, 5, 12, 2},
      {0, 510, 3, 1},     {INT_MIN, INT_MAX, 0, 127},
  };
  // The volume is a single voxel, with a box of 0..0 on every axis, cut along axis 2 at position
  // 0.
  const VolumeSizeData one{1, 1, 1};
  const int32_t r[2] = {0, 0};
  for (const Case& c : cases) {
    const int32_t window[2] = {c.lo, c.hi};
    ImageSizeData size;
    uint8_t* pixel = nullptr;
    ASSERT_EQ(slice_volume_to_u8(one, &c.voxel, 1, r, r, r, window, 2, 0, size, pixel), 1);
    EXPECT_EQ(pixel[0], c.mapped) << c.lo << ".." << c.hi << " of " << c.voxel;
    delete[] pixel;
  }
}

// Bad arguments: -1, no image, size 0 x 0.
TEST(VolumeSlices, RefusesWhatLiesOutsideTheVolume) {
  const std::vector<int16_t> volume = test::random_voxels<int16_t>(kSize, 4);
  const std::vector<uint8_t> bytes = test::random_voxels<uint8_t>(kSize, 4);
  struct Case {
    const char* what;
    VolumeSizeData size;
    Box box;
    int axis, position;
    bool null_volume;
  };
  const Box whole = test::whole_box(kSize);
  // In "position past the box", the z range 1..2 has an extent of 2, so position 2 lies one past
  // it. In "box past the volume", x reaches 7 of 0..6.
  const Case cases[] = {
      {"axis 3", kSize, whole, 3, 0, false},
      {"axis -1", kSize, whole, -1, 0, false},
      {"negative position", kSize, whole, 0, -1, false},
      {"position past the box", kSize, {{0, 6}, {0, 4}, {1, 2}}, 2, 2, false},
      {"box past the volume", kSize, {{0, 7}, {0, 4}, {0, 3}}, 2, 0, false},
      {"negative box start", kSize, {{0, 6}, {-1, 4}, {0, 3}}, 2, 0, false},
      {"empty box range", kSize, {{3, 2}, {0, 4}, {0, 3}}, 2, 0, false},
      {"empty volume", {0, 5, 4}, whole, 2, 0, false},
      {"no volume", kSize, whole, 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int16_t* v16 = c.null_volume ? nullptr : volume.data();
    // The size and the plane start non-zero and non-null, so the checks below show that a refusal
    // clears both.
    ImageSizeData size{9, 9};
    int16_t* plane = reinterpret_cast<int16_t*>(&size);
    EXPECT_EQ(slice_volume_i16(c.size, v16, c.box.x, c.box.y, c.box.z, c.axis, c.position, size, plane), -1);
    EXPECT_EQ(plane, nullptr);
    EXPECT_EQ(size.width, 0);
    EXPECT_EQ(size.height, 0);
    const int32_t window[2] = {0, 100};
    uint8_t* mapped = nullptr;
    float* floats = nullptr;
    EXPECT_EQ(slice_volume_to_u8(c.size, v16, 0, c.box.x, c.box.y, c.box.z, window, c.axis, c.position, size, mapped),
              -1);
    EXPECT_EQ(slice_volume_to_float(c.size, v16, 1, c.box.x, c.box.y, c.box.z, c.axis, c.position, size, floats), -1);
    EXPECT_EQ(mapped, nullptr);
    EXPECT_EQ(floats, nullptr);
  }
  ImageSizeData size;
  uint8_t* plane = nullptr;
  // After the 16-bit cases, the 8-bit slicer must also refuse a position past the volume and an
  // axis of 4.
  EXPECT_EQ(slice_volume_u8(kSize, bytes.data(), 1, 5, size, plane), -1);  // y = 5 of 0..4
  EXPECT_EQ(slice_volume_u8(kSize, bytes.data(), 4, 0, size, plane), -1);
  EXPECT_EQ(plane, nullptr);
}

}  // namespace
}  // namespace qv
