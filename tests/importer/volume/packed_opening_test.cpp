#include "importer/volume/fills/packed_opening.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importer/volume/fills/mask_morphology.h"
#include "importer/volume/masks/work_file.h"
#include "importer/volume/test_mask.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using test::TestMask;

// The opening of the packed mask, slice by slice, as one byte per voxel.
std::vector<uint8_t> packed_opening(const TestMask& m) {
  const PackedPlaneSize plane = packed_plane_of(m.size);
  std::vector<uint8_t> out;
  int32_t expected_z = 0;
  EXPECT_TRUE(for_each_opened_plane(m.bits.data(), m.size, {m.row_bytes, m.size.ny, m.size.nz},
                                    [&](int32_t z, const uint64_t* words) {
                                      EXPECT_EQ(z, expected_z++);
                                      for (int y = 0; y < m.size.ny; ++y)
                                        for (int x = 0; x < m.size.nx; ++x)
                                          out.push_back((words[y * plane.words + x / 64] & packed_bit(x)) ? 1 : 0);
                                      return true;
                                    }));
  EXPECT_EQ(expected_z, m.size.nz);
  return out;
}

// The opening of a work file holding the mask, the byte-per-voxel oracle.
std::vector<uint8_t> work_file_opening(const TestMask& m, const std::string& path) {
  const uint8_t one = 1;
  EXPECT_EQ(unpack_mask_to_work_file(m.size, {m.row_bytes, m.size.ny, m.size.nz}, m.bits.data(), &one, path), 1);
  EXPECT_EQ(open_mask_work_file(path, m.size), 1);
  const std::string bytes = test::read_bytes(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Random masks with sides around the word and byte edges and below three
// (no interior): the packed opening equals the work file's, border rules
// included.
TEST(PackedOpening, EqualsTheOpeningOfAWorkFile) {
  test::TempFolder dir;
  const VolumeSizeData sizes[] = {{9, 7, 6}, {64, 5, 4}, {65, 6, 5}, {130, 4, 3},
                                  {2, 6, 6}, {7, 2, 5},  {12, 5, 2}, {5, 5, 1}};
  unsigned seed = 11;
  for (const VolumeSizeData& s : sizes)
    for (const double density : {0.55, 0.8}) {
      SCOPED_TRACE(testing::Message() << s.nx << " x " << s.ny << " x " << s.nz << " density " << density);
      const TestMask m = TestMask(s).randomise(seed++, density);
      EXPECT_EQ(packed_opening(m), work_file_opening(m, dir.file("work.raw")));
    }
}

TEST(PackedOpening, StopsWhenASliceIsRefused) {
  const TestMask m = TestMask({8, 5, 6}).randomise(3);
  int taken = 0;
  EXPECT_FALSE(for_each_opened_plane(m.bits.data(), m.size, {m.row_bytes, 5, 6},
                                     [&](int32_t z, const uint64_t*) { return ++taken, z < 2; }));
  EXPECT_EQ(taken, 3);
}

}  // namespace
}  // namespace qv
