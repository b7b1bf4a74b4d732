#include "importer/volume/masks/packed_planes.h"

#include <gtest/gtest.h>

#include <vector>

#include "importer/volume/test_mask.h"

namespace qv {
namespace {

using test::TestMask;

// Widths around the byte and word edges: each voxel lands on its own bit,
// the unused bits of a row's last byte are ignored on loading and written
// 0 on storing, and a store gives back the mask's bytes.
TEST(PackedPlanes, LoadAndStoreKeepEveryVoxelAndClearTheUnusedBits) {
  for (const int32_t width : {1, 7, 8, 9, 63, 64, 65, 130}) {
    SCOPED_TRACE(testing::Message() << "width " << width);
    const TestMask m = TestMask({width, 3, 1}).randomise(static_cast<unsigned>(width), 0.5);
    std::vector<uint8_t> dirty = m.bits;
    if (width % 8 != 0)
      for (int y = 0; y < 3; ++y) dirty[static_cast<std::size_t>(y + 1) * m.row_bytes - 1] |= 0xff >> (width % 8);

    const PackedPlaneSize plane = packed_plane_of(m.size);
    ASSERT_EQ(plane.words, (width + 63) / 64);
    std::vector<uint64_t> words(plane.word_count(), ~uint64_t{0});
    load_mask_plane(dirty.data(), m.row_bytes, plane, words.data());
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < width; ++x)
        EXPECT_EQ((words[static_cast<std::size_t>(y * plane.words + x / 64)] & packed_bit(x)) != 0, m.at(x, y, 0))
            << x << " " << y;
      EXPECT_EQ(words[static_cast<std::size_t>((y + 1) * plane.words - 1)] & ~packed_row_tail(plane), 0u);
    }

    std::vector<uint8_t> stored(m.bits.size(), 0xa5);
    store_mask_plane(words.data(), plane, m.row_bytes, stored.data());
    EXPECT_EQ(stored, m.bits);
  }
}

}  // namespace
}  // namespace qv
