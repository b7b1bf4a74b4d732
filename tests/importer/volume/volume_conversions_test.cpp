/*
 * Checks the conversions between 16-bit voxels and floats, and the slice resampling that builds
 * float volumes. A flag decides whether integer voxels are read as signed or unsigned. Floats go
 * back to 16 bits by clamping and truncating. The resampler interpolates slice positions and voxel
 * values, can clamp to a window, and on bad arguments leaves zero sizes and null arrays.
 */
#include "importer/volume/filters/volume_conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qv {
namespace {

TEST(VolumeConversions, SixteenBitVoxelsBecomeExactFloatsByTheirSignedness) {
  const int16_t voxels[4] = {-1, 0, 32767, -32768};
  float out[4];
  // Flag 1 reads the voxels as signed.
  convert_volume_to_float({2, 2, 1}, 1, voxels, out);
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{-1, 0, 32767, -32768}));
  // Flag 0 reads the same bits as unsigned, so −1 becomes 65535 and −32768 becomes 32768.
  convert_volume_to_float({2, 2, 1}, 0, voxels, out);
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{65535, 0, 32767, 32768}));
}

TEST(VolumeConversions, FloatsAreClampedInFloatThenTruncated) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float value;
    int16_t as_unsigned, as_signed;
  };
  // Unsigned output keeps [0, 32767] and signed output keeps [−32768, 32767], with NaN landing at
  // the low end of each. Values inside the range truncate toward zero, so −3.9 gives −3 and −0.5
  // gives 0.
  const Case cases[] = {
      {40000.7f, 32767, 32767}, {-3.9f, 0, -3},          {12.9f, 12, 12},          {-40000.0f, 0, -32768},
      {32767.9f, 32767, 32767}, {65535.0f, 32767, 32767}, {-32768.5f, 0, -32768},   {nan, 0, -32768},
      {inf, 32767, 32767},      {-inf, 0, -32768},        {3e38f, 32767, 32767},    {-0.5f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Starting at 99 shows whether the call wrote anything.
    int16_t out = 99;
    convert_float_to_volume({1, 1, 1}, 0, &c.value, &out);
    EXPECT_EQ(out, c.as_unsigned);
    convert_float_to_volume({1, 1, 1}, 1, &c.value, &out);
    EXPECT_EQ(out, c.as_signed);
  }
}

// The outputs of one resampling, freed on the way out.
struct Resampled {
  // Setting −1 and nulls before the call makes the reset to zero sizes on failure visible.
  VolumeSizeData size{-1, -1, -1};
  double* z = nullptr;
  float* voxels = nullptr;
  ~Resampled() {
    delete[] z;
    delete[] voxels;
  }
  int run(int factor, int clamp, const VolumeSizeData& in, const double* in_z, const float percent[2],
          int is_signed, const int16_t* volume, const int32_t range[2]) {
    return resample_volume_slices(factor, clamp, in, in_z, percent, is_signed, volume, range, size, z, voxels);
  }
};

TEST(VolumeResampling, SlicesBetweenStoredOnesAreInterpolatedInPositionAndValue) {
  const double z[3] = {0.0, 1.0, 4.0};
  const int16_t volume[6] = {0, 10, /* slice 1 */ 30, -20, /* slice 2 */ 30, -1};
  const float percent[2] = {0, 100};
  const int32_t range[2] = {0, 0};
  Resampled r;
  // With clamp 0 no window applies, as the negative outputs show even though the range is {0, 0}.
  // Three slices at factor 3 give 2 × 3 + 1 = 7 slices.
  ASSERT_EQ(r.run(3, 0, {2, 1, 3}, z, percent, 1, volume, range), 1);
  EXPECT_EQ(r.size.nx, 2);
  EXPECT_EQ(r.size.ny, 1);
  EXPECT_EQ(r.size.nz, 7);
  // Slice positions are interpolated too: thirds between 0 and 1, then steps of 1 between 1 and 4.
  const double positions[7] = {0, 1.0 / 3, 2.0 / 3, 1, 2, 3, 4};
  for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(r.z[i], positions[i]) << i;
  // Per voxel v_k + (v_k+1 - v_k) j / 3: x = 0 climbs 0, 10, 20, 30 and stays;
  // x = 1 falls 10, 0, -10, -20, then climbs by 19 / 3 to -1.
  const std::vector<float> expected = {0,  10,  10, 0,           20, -10,          30,
                                       -20, 30, -20 + 19 / 3.0f, 30, -20 + 38 / 3.0f, 30, -1};
  for (int i = 0; i < 14; ++i) EXPECT_FLOAT_EQ(r.voxels[i], expected[i]) << i;
  EXPECT_EQ(r.voxels[7], -20.0f) << "stored slices are copied exactly";
}

TEST(VolumeResampling, FactorOneCopiesAsFloatsReadUnsigned) {
  const double z[2] = {5, 6};
  const int16_t volume[2] = {-1, 7};
  const float percent[2] = {0, 100};
  const int32_t range[2] = {0, 0};
  Resampled r;
  // Factor 1 adds no slices, and the flag 0 read still turns −1 into 65535.
  ASSERT_EQ(r.run(1, 0, {1, 1, 2}, z, percent, 0, volume, range), 1);
  EXPECT_EQ(r.size.nz, 2);
  EXPECT_EQ(r.voxels[0], 65535.0f);
  EXPECT_EQ(r.voxels[1], 7.0f);
  EXPECT_EQ(r.z[1], 6.0);
}

TEST(VolumeResampling, TheClampWindowTakesSwappedPercentagesOfTheRange) {
  const double z[2] = {0, 1};
  const int16_t volume[4] = {50, 500, 950, 2000};
  const float percent[2] = {90, 10};
  const int32_t range[2] = {0, 1000};
  Resampled r;
  // The swapped percentages still give the window [100, 900] of the range 0 to 1000. The middle
  // slice's x = 1 is 900 because the stored 500 and 2000 blend to 1250, which the window cuts to
  // 900; clamping the stored values first would give 700.
  ASSERT_EQ(r.run(2, 1, {2, 1, 2}, z, percent, 1, volume, range), 1);
  const std::vector<float> got(r.voxels, r.voxels + 6);
  EXPECT_EQ(got, (std::vector<float>{100, 500, 500, 900, 900, 900}));
}

TEST(VolumeResampling, BadArgumentsGiveNoOutput) {
  const double z[2] = {0, 1};
  const int16_t volume[2] = {1, 2};
  const float percent[2] = {0, 100};
  const int32_t range[2] = {0, 1};
  struct Case {
    const char* name;
    int factor;
    VolumeSizeData size;
  };
  // The last case asks for 2 × 2^30 + 1 output slices, which is beyond the int32 range.
  for (const Case& c : {Case{"factor 0", 0, {1, 1, 2}}, Case{"factor -2", -2, {1, 1, 2}},
                        Case{"no slices", 2, {1, 1, 0}}, Case{"negative side", 2, {-1, 1, 2}},
                        Case{"too many slices", 1 << 30, {1, 1, 3}}}) {
    SCOPED_TRACE(c.name);
    Resampled r;
    EXPECT_EQ(r.run(c.factor, 0, c.size, z, percent, 0, volume, range), -1);
    // Each failure leaves zero sizes and no arrays.
    EXPECT_EQ(r.size.nx, 0);
    EXPECT_EQ(r.size.nz, 0);
    EXPECT_EQ(r.z, nullptr);
    EXPECT_EQ(r.voxels, nullptr);
  }
}

}  // namespace
}  // namespace qv
