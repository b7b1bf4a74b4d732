/*
 * Tests for the ROI mask builders: single-bit access, downsampling, padding, conversion to
 * fractions and refinement. Each test builds a TestMask, wraps it in a Record that holds the
 * RoiMaskData handed to the builder, and checks the output voxel by voxel against a brute-force
 * expectation computed in the test. The last test runs every builder through the same empty,
 * malformed and in-place inputs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "importer/volume/regions/roi_mask_bits.h"
#include "importer/volume/regions/roi_mask_fraction.h"
#include "importer/volume/regions/roi_mask_refinement.h"
#include "importer/volume/regions/roi_mask_resampling.h"
#include "importer/volume/roi_record.h"
#include "importer/volume/test_mask.h"

namespace qv {
namespace {

using test::expect_cleared;
using test::Record;
using test::TestMask;

// Out-of-range coordinates are clamped rather than rejected. For example, (-5, 2, 99) in a 10 x 4
// x 3 mask reads (0, 2, 2).
TEST(RoiMaskBits, CoordinatesAreClampedAndOnlyTheAddressedBitChanges) {
  TestMask m({10, 4, 3});
  m.set(0, 2, 2);
  Record r(m);
  EXPECT_EQ(get_mask_bit(r.data, -5, 2, 99), 1);
  EXPECT_EQ(get_mask_bit(r.data, 1, 2, 2), 0);
  r.data.bits[0] = 0xFF;
  set_mask_bit(r.data, 2, 0, 0, 0);
  // Bits run from the high end of each byte, so x = 2 is the mask 0x80 >> 2 = 0x20, and clearing
  // it turns 0xFF into 0xDF.
  EXPECT_EQ(r.data.bits[0], 0xDF);
  // Clamping gives (9, 3, 1), and the nonzero value 7 sets the bit.
  set_mask_bit(r.data, 40, 9, 1, 7);  // (9, 3, 1)
  EXPECT_TRUE(r.bit(9, 3, 1));

  // A record without bits reads as 0 and ignores writes rather than allocating.
  Record empty;
  EXPECT_EQ(get_mask_bit(empty.data, 0, 0, 0), 0);
  set_mask_bit(empty.data, 0, 0, 0, 1);
  EXPECT_EQ(empty.data.bits, nullptr);
  // A 10-voxel row needs 2 bytes, so a row_bytes of 1 makes both calls no-ops; bits[0] keeps the
  // 0xDF from above.
  r.data.row_bytes = 1;  // disagrees with nx = 10: neither read nor written
  EXPECT_EQ(get_mask_bit(r.data, 9, 3, 1), 0);
  set_mask_bit(r.data, 0, 0, 0, 0);
  EXPECT_EQ(r.data.bits[0], 0xDF);
}

TEST(DownsampleRoiMask, EachTypeSamplesEveryCthColumnAndRowAndBthSlice) {
  struct Case {
    int type;
    VolumeSizeData in, out;
    int c, b;
  };
  // Each case gives the type, the input and output sizes, the column and row factor c and the
  // slice factor b. Type 0 keeps every voxel, and type 9 samples with factor 1 in these cases. A
  // 3-wide side still gives 2 outputs, and nx = 1 gives 2 columns that both sample column 0.
  const Case cases[] = {
      {1, {5, 5, 5}, {2, 2, 2}, 2, 2},   {1, {3, 3, 3}, {2, 2, 2}, 2, 2},   {2, {13, 9, 7}, {4, 3, 2}, 3, 3},
      {3, {13, 9, 7}, {6, 4, 7}, 2, 1},  {4, {13, 9, 7}, {4, 3, 7}, 3, 1},  {0, {13, 9, 7}, {13, 9, 7}, 1, 1},
      {9, {1, 9, 3}, {2, 9, 3}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const TestMask m = TestMask(c.in).randomise(c.type + 40);
    Record in(m, 16), out;
    ASSERT_EQ(downsample_roi_mask(in.data, c.type, out.data), 1);
    ASSERT_EQ(out.data.nx, c.out.nx);
    ASSERT_EQ(out.data.ny, c.out.ny);
    ASSERT_EQ(out.data.nz, c.out.nz);
    EXPECT_EQ(out.data.row_bytes, (c.out.nx + 7) / 8);
    EXPECT_EQ(out.data.mask_rows, c.out.ny);
    EXPECT_EQ(out.data.label, 16);
    // The source index is clamped to the last voxel. For example, with 3 voxels and factor 2,
    // output 1 samples min(2, 2) = 2.
    auto source = [](int i, int factor, int n) { return std::min(i * factor, n - 1); };
    for (int i = 0; i < c.out.nx; ++i) EXPECT_EQ(out.data.x_coords[i], m.x[source(i, c.c, c.in.nx)]);
    for (int k = 0; k < c.out.nz; ++k) EXPECT_EQ(out.data.z_coords[k], m.z[source(k, c.b, c.in.nz)]);
    for (int k = 0; k < c.out.nz; ++k)
      for (int j = 0; j < c.out.ny; ++j)
        for (int i = 0; i < c.out.nx; ++i)
          ASSERT_EQ(out.bit(i, j, k),
                    m.at(source(i, c.c, c.in.nx), source(j, c.c, c.in.ny), source(k, c.b, c.in.nz)))
              << i << " " << j << " " << k;
  }
}

// Flag 1 adds a margin of 8 columns, 4 rows and 4 slices on each side, so 10 x 4 x 3 becomes 26 x
// 12 x 11 with ceil(26 / 8) = 4 bytes per row.
TEST(PadRoiMask, TheMarginFormMovesEveryVoxelByTheMarginAndContinuesTheSpacing) {
  TestMask m = TestMask({10, 4, 3}).randomise(8);
  m.set(0, 0, 0);
  // Row 0 of 10 voxels uses bits 0x80 and 0x40 of byte 1; the other six bits lie past the row and
  // must not reach the output.
  m.bits[1] |= 0x3F;  // unused bits of row 0: never voxels of the margin
  Record in(m), out;
  ASSERT_EQ(pad_roi_mask(in.data, 1, out.data), 1);
  ASSERT_EQ(out.data.nx, 26);
  ASSERT_EQ(out.data.ny, 12);
  ASSERT_EQ(out.data.nz, 11);
  EXPECT_EQ(out.data.row_bytes, 4);
  EXPECT_EQ(out.data.mask_rows, 12);
  EXPECT_EQ(out.data.mask_slices, 11);
  EXPECT_TRUE(out.bit(8, 4, 4));
  for (int z = 0; z < 11; ++z)
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 26; ++x) {
        const bool inside = x >= 8 && x < 18 && y >= 4 && y < 8 && z >= 4 && z < 7;
        ASSERT_EQ(out.bit(x, y, z), inside && m.at(x - 8, y - 4, z - 4)) << x << " " << y << " " << z;
      }
  // x: 0.5 apart from -1.25; y: 0.75 apart from 100; z: 1.5 apart from -3.
  EXPECT_DOUBLE_EQ(out.data.x_coords[0], -1.25 - 8 * 0.5);
  EXPECT_DOUBLE_EQ(out.data.x_coords[7], -1.25 - 0.5);
  // The copied input coordinate is checked for exact equality, not just closeness.
  EXPECT_EQ(out.data.x_coords[8], -1.25);
  EXPECT_DOUBLE_EQ(out.data.x_coords[25], -1.25 + 9 * 0.5 + 8 * 0.5);
  EXPECT_DOUBLE_EQ(out.data.y_coords[0], 100 - 4 * 0.75);
  EXPECT_DOUBLE_EQ(out.data.y_coords[11], 100 + 3 * 0.75 + 4 * 0.75);
  EXPECT_DOUBLE_EQ(out.data.z_coords[0], -3 - 4 * 1.5);
  EXPECT_DOUBLE_EQ(out.data.z_coords[10], -3 + 2 * 1.5 + 4 * 1.5);
}

// With one y coordinate there is no spacing, so all 1 + 8 padded rows repeat 100. Flag 0 returns
// the mask and coordinates unchanged.
TEST(PadRoiMask, ASingleCoordinateHasNoSpacingAndNoFlagCopies) {
  TestMask m = TestMask({3, 1, 2}).randomise(9);
  Record in(m), padded, copied;
  ASSERT_EQ(pad_roi_mask(in.data, 1, padded.data), 1);
  for (int j = 0; j < 9; ++j) EXPECT_EQ(padded.data.y_coords[j], 100.0) << j;
  ASSERT_EQ(pad_roi_mask(in.data, 0, copied.data), 1);
  EXPECT_EQ(copied.data.nx, 3);
  EXPECT_EQ(copied.data.row_bytes, 1);
  EXPECT_EQ(std::vector<uint8_t>(copied.data.bits, copied.data.bits + 2), m.bits);
  EXPECT_EQ(std::vector<double>(copied.data.z_coords, copied.data.z_coords + 2), m.z);
}

TEST(RoiMaskToFraction, InteriorVoxelsTakeTheMeanOfTheirNeighbours) {
  TestMask m({5, 5, 5});
  m.set(2, 2, 2);
  // (4, 0, 1) differs from (3, 1, 1) in x and y. It therefore adds 1/18 there for type 2 and 1/26
  // for type 3, but nothing for type 1.
  m.set(4, 0, 1);  // on a face, an edge neighbour of (3, 1, 1)
  Record in(m);
  struct Case {
    int type;
    int reach;  // counts the neighbours differing in at most this many coordinates
    float share;
  };
  // Type 1 averages over the 6 face neighbours, type 2 adds the 12 edge neighbours for 18, and
  // type 3 adds the 8 corners for 26.
  for (const Case& c : {Case{1, 1, 1.0f / 6}, Case{2, 2, 1.0f / 18}, Case{3, 3, 1.0f / 26}}) {
    SCOPED_TRACE(c.type);
    Record out;
    ASSERT_EQ(roi_mask_to_fraction(in.data, c.type, out.data), 1);
    // Here row_bytes equals nx, one entry per voxel, instead of ceil(nx / 8).
    EXPECT_EQ(out.data.row_bytes, 5);
    EXPECT_EQ(out.data.mask_slices, 5);
    EXPECT_EQ(out.data.x_coords[4], m.x[4]);
    for (int z = 0; z < 5; ++z)
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
          const bool face = x == 0 || y == 0 || z == 0 || x == 4 || y == 4 || z == 4;
          int count = 0;
          for (int dz = -1; dz <= 1; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
              for (int dx = -1; dx <= 1; ++dx) {
                const int reach = (dx != 0) + (dy != 0) + (dz != 0);
                if (!face && reach >= 1 && reach <= c.reach) count += m.at(x + dx, y + dy, z + dz);
              }
          const float expected = face ? (m.at(x, y, z) ? 1.0f : 0.0f) : static_cast<float>(count) * c.share;
          ASSERT_FLOAT_EQ(out.fraction(x, y, z), expected) << x << " " << y << " " << z;
        }
  }
  Record own;
  // Type 0 copies each voxel's own 0 or 1 without averaging.
  ASSERT_EQ(roi_mask_to_fraction(in.data, 0, own.data), 1);
  EXPECT_EQ(own.fraction(2, 2, 2), 1.0f);
  EXPECT_EQ(own.fraction(4, 0, 1), 1.0f);
  EXPECT_EQ(own.fraction(2, 2, 1), 0.0f);
}

// Every builder: an input without voxels gives 1 and a cleared output; one
// whose sizes disagree or whose arrays are missing gives -1 and a cleared
// output; the output's earlier arrays are released; the output may be the
// input itself.
TEST(RoiMaskBuilders, EmptyAndBrokenInputsGiveAClearedOutput) {
  using Builder = int (*)(const RoiMaskData&, int, RoiMaskData&);
  const Builder builders[] = {downsample_roi_mask, pad_roi_mask, roi_mask_to_fraction, refine_roi_mask_2x,
                              refine_roi_mask_3x};
  for (Builder build : builders) {
    Record empty;
    empty.data.label = 2;
    // nx = 4 with ny and nz 0 has no voxels. The result is 1 and a cleared output that takes the
    // input's label 2.
    empty.data.nx = 4;  // ny, nz 0
    // The output already holds a 3 x 3 x 3 mask, whose arrays the builder must release before
    // clearing.
    Record out(TestMask({3, 3, 3}), 9);
    EXPECT_EQ(build(empty.data, 1, out.data), 1);
    expect_cleared(out.data, 2);

    const TestMask m({9, 3, 3});
    Record wrong_rows(m, 8), no_bits(m, 8), result(m, 1);
    // A mask_rows of 2 disagrees with ny = 3, so the input is rejected.
    wrong_rows.data.mask_rows = 2;
    delete[] no_bits.data.bits;
    no_bits.data.bits = nullptr;
    EXPECT_EQ(build(wrong_rows.data, 1, result.data), -1);
    expect_cleared(result.data, 8);
    EXPECT_EQ(build(no_bits.data, 1, result.data), -1);
    expect_cleared(result.data, 8);

    Record same(TestMask({9, 3, 3}).randomise(3), 32);
    // The output is the input itself, yet it keeps its bits and label 32.
    EXPECT_EQ(build(same.data, 1, same.data), 1);
    EXPECT_NE(same.data.bits, nullptr);
    EXPECT_EQ(same.data.label, 32);
  }
  Record in(TestMask({4, 4, 4})), out;
  // roi_mask_to_fraction refuses type 4 with -1 and a cleared output.
  EXPECT_EQ(roi_mask_to_fraction(in.data, 4, out.data), -1);
  expect_cleared(out.data, 4);
}

}  // namespace
}  // namespace qv
