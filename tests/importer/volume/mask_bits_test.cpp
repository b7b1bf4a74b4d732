/*
 * Tests the conversion between one byte per voxel and packed mask bits. Each row holds one bit per
 * voxel, most significant bit first, and is padded to whole bytes. Packing sets a bit where the
 * byte shares any bit with the select value; unpacking writes each voxel from its bit. The extent
 * argument picks a row (1), a slice (2) or the whole volume (3); 0, 4 and −1 write nothing.
 * mask_fits_volume checks that a layout of row bytes, rows and slices matches a volume's size.
 */
#include "importer/volume/masks/mask_bits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "importer/volume/test_mask.h"

namespace qv {
namespace {

TEST(MaskBits, PackingSetsABitWhereTheByteMeetsTheSelectValue) {
  // 2 & 2 and 3 & 2 are non-zero while 1 & 2 and 0 & 2 are not, which gives 1100 in the top four
  // bits.
  const uint8_t bytes[4] = {2, 3, 1, 0};
  const uint8_t select = 2;
  uint8_t bits = 0xFF;
  pack_mask_bits(bytes, 1, {4, 1, 1}, &select, &bits);
  EXPECT_EQ(bits, 0xC0);  // 1 1 0 0, the unused low bits clear
}

// Rows long enough for whole groups of eight and a tail, against the bit
// of each voxel worked out one at a time: any byte value, select values
// that meet it in one bit or several, set values of every size.
TEST(MaskBits, RowsPackAndUnpackEveryVoxelByItsOwnBit) {
  std::mt19937 random(21);
  for (int32_t nx : {8, 21, 64}) {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(nx));
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    // 0x80 and 0x7F share no bit: select 0x80 meets only the first, 1 and 2 only the second, and
    // 0x81 and 0xFF meet both.
    bytes[0] = 0x80;
    bytes[1] = 0x7F;
    for (uint8_t select : {1, 2, 0x80, 0x81, 0xFF}) {
      SCOPED_TRACE(testing::Message() << "nx " << nx << " select " << int{select});
      // Preset to 0xAA so that a bit left unwritten would show.
      std::vector<uint8_t> bits(static_cast<std::size_t>((nx + 7) / 8), 0xAA);
      pack_mask_row(bytes.data(), nx, select, bits.data());
      // Voxel x sits in byte x / 8 at bit 7 − x % 8; for example, voxel 10 is bit 5 of byte 1.
      for (int32_t x = 0; x < nx; ++x) ASSERT_EQ((bits[x / 8] >> (7 - x % 8)) & 1, (bytes[x] & select) != 0) << x;
      // Bits from nx up to the next byte boundary must be clear, for example bits 21 to 23 when nx
      // = 21. For nx of 8 and 64 this loop does not run.
      for (int32_t x = nx; x % 8 != 0; ++x) ASSERT_EQ((bits[x / 8] >> (7 - x % 8)) & 1, 0) << x;
      for (uint8_t set : {1, 128, 255}) {
        std::vector<uint8_t> back(bytes.size(), 7);
        unpack_mask_row(bits.data(), nx, set, back.data());
        for (int32_t x = 0; x < nx; ++x) ASSERT_EQ(back[x], (bytes[x] & select) ? set : 0) << x;
      }
    }
  }
}

// Unpacking reads each voxel from its bit; packing gives the same bits back,
// rows of 13 voxels spanning two bytes each with three unused bits.
TEST(MaskBits, EveryExtentUnpacksAndPacksTheVoxelsOfTheLayout) {
  const VolumeSizeData size{13, 3, 4};
  const test::TestMask mask = test::TestMask(size).randomise(7);
  const std::vector<uint8_t> voxels = mask.bytes();
  // 13 voxels need 2 bytes per row, which leaves 3 unused bits.
  const std::size_t row = 13, slice = 13 * 3;
  struct Case {
    int extent;
    std::size_t voxels;
    int first_z, first_y;
  };
  for (const Case& c : {Case{1, row, 2, 1}, Case{2, slice, 3, 0}, Case{3, voxels.size(), 0, 0}}) {
    SCOPED_TRACE(c.extent);
    // Voxel index of the extent's first voxel; for example, row 1 of slice 2 is (2·3 + 1)·13 = 91.
    const std::size_t first_voxel = (static_cast<std::size_t>(c.first_z) * 3 + c.first_y) * 13;
    const uint8_t* bits = mask.bits.data() + mask.byte_of(0, c.first_y, c.first_z);
    // One guard byte past the extent catches any write beyond it.
    std::vector<uint8_t> unpacked(c.voxels + 1, 0xEE);
    unpack_mask_bits(bits, c.extent, size, unpacked.data());
    EXPECT_EQ(std::vector<uint8_t>(unpacked.begin(), unpacked.end() - 1),
              std::vector<uint8_t>(voxels.begin() + first_voxel, voxels.begin() + first_voxel + c.voxels));
    EXPECT_EQ(unpacked.back(), 0xEE) << "wrote past the extent";

    const uint8_t select = 1;
    // Two bytes per row: 2 for a row, 6 for a slice and 24 for the whole volume.
    const std::size_t bytes = c.voxels / 13 * 2;
    std::vector<uint8_t> packed(bytes + 1, 0xEE);
    pack_mask_bits(unpacked.data(), c.extent, size, &select, packed.data());
    EXPECT_EQ(std::vector<uint8_t>(packed.begin(), packed.end() - 1), std::vector<uint8_t>(bits, bits + bytes));
    EXPECT_EQ(packed.back(), 0xEE) << "wrote past the extent";
  }
}

TEST(MaskBits, UnusedBitsAreIgnoredWhenUnpackingAndClearWhenPacking) {
  const uint8_t bits[2] = {0x00, 0x3F};  // voxels 8, 9 clear; bits 10..15 lie past nx = 10
  uint8_t bytes[10];
  unpack_mask_bits(bits, 1, {10, 1, 1}, bytes);
  for (uint8_t b : bytes) EXPECT_EQ(b, 0);

  const uint8_t all[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const uint8_t select = 1;
  uint8_t packed[2] = {};
  pack_mask_bits(all, 1, {10, 1, 1}, &select, packed);
  EXPECT_EQ(packed[0], 0xFF);
  // Voxels 8 and 9 are the top two bits of byte 1; the six unused bits below them must stay clear.
  EXPECT_EQ(packed[1], 0xC0);
}

TEST(MaskBits, UnknownExtentsEmptyVolumesAndANullSelectDoNothing) {
  const uint8_t bits[2] = {0xFF, 0xFF};
  uint8_t bytes[16];
  std::fill(std::begin(bytes), std::end(bytes), 0xEE);
  // Extents 0, 4 and −1, and a volume with no rows, leave every byte at its 0xEE preset.
  for (int extent : {0, 4, -1}) unpack_mask_bits(bits, extent, {10, 1, 1}, bytes);
  unpack_mask_bits(bits, 3, {10, 0, 1}, bytes);
  for (uint8_t b : bytes) EXPECT_EQ(b, 0xEE);

  uint8_t packed[2] = {0xEE, 0xEE};
  const uint8_t select = 1;
  // Neither an unknown extent nor a missing select value writes anything.
  pack_mask_bits(bytes, 4, {10, 1, 1}, &select, packed);
  pack_mask_bits(bytes, 1, {10, 1, 1}, nullptr, packed);
  EXPECT_EQ(packed[0], 0xEE);
  EXPECT_EQ(packed[1], 0xEE);
}

TEST(MaskBits, TheLayoutMustBeTheVolumesOwn) {
  // The layout's first value is bytes per row: 10 voxels round up to 2.
  EXPECT_TRUE(mask_fits_volume({10, 2, 1}, {2, 2, 1}));
  // INT32_MAX voxels round up to exactly 2^28 bytes, so the rounding must hold at the top of the
  // int32 range.
  EXPECT_TRUE(mask_fits_volume({INT32_MAX, 1, 1}, {268435456, 1, 1}));
  EXPECT_FALSE(mask_fits_volume({10, 2, 1}, {1, 2, 1}));
  EXPECT_FALSE(mask_fits_volume({10, 2, 1}, {2, 3, 1}));
  EXPECT_FALSE(mask_fits_volume({10, 2, 1}, {2, 2, 2}));
  // A volume with no width is refused even when the layout matches it.
  EXPECT_FALSE(mask_fits_volume({0, 2, 1}, {0, 2, 1}));
  EXPECT_FALSE(mask_fits_volume({-8, 2, 1}, {-1, 2, 1}));
  // 2^93 voxels: the count itself overflows.
  EXPECT_FALSE(mask_fits_volume({INT32_MAX, INT32_MAX, INT32_MAX}, {268435456, INT32_MAX, INT32_MAX}));
}

}  // namespace
}  // namespace qv
