/*
 * Tests merging three XYZ masks of one size by vote. Mode 0 keeps voxels that any input sets, mode
 * 1 those at least two set, and mode 2 those all three set. The merged bits go to the caller's
 * buffer and to an output file that takes the first input's header value and coordinates. Inputs
 * that differ in value or size, a short or missing input, or a mode outside 0..2 give -1 and no
 * output file.
 */
#include "importer/volume/masks/xyz_merge.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "importer/volume/masks/xyz_file.h"
#include "importer/volume/test_mask.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using test::TempFolder;
using test::TestMask;

// Three random masks of one size on disk, the first with its own
// coordinates so that the output's can be told apart.
class XyzMerge : public testing::Test {
 protected:
  const VolumeSizeData size{11, 4, 3};
  TempFolder dir;
  std::vector<TestMask> masks;
  std::string paths[3];

  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      masks.push_back(TestMask(size).randomise(20 + i));
      // Shifting the x coordinates of the second and third masks by 1000 makes it visible whose
      // coordinates the output kept.
      if (i > 0)
        for (double& v : masks.back().x) v += 1000;
      paths[i] = write(i, "in" + std::to_string(i) + ".xyz", 42);
    }
  }
  // A zero nx in s stands for the mask's own size. Any other s writes the same arrays under that
  // size, as the size-mismatch case needs.
  std::string write(int i, const std::string& name, int32_t value, VolumeSizeData s = {0, 0, 0}) {
    const TestMask& m = masks[i];
    if (s.nx == 0) s = m.size;
    const std::string path = dir.file(name);
    EXPECT_EQ(write_xyz_file(path, s, value, m.x.data(), m.y.data(), m.z.data(), m.bits.data()), 1);
    return path;
  }
};

TEST_F(XyzMerge, EachModeSetsTheVoxelsThatEnoughInputsSet) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    const std::string out = dir.file("out" + std::to_string(mode) + ".xyz");
    // Prefilled with 0xEE so that any byte the merge fails to write shows up.
    std::vector<uint8_t> merged(masks[0].bits.size(), 0xEE);
    ASSERT_EQ(merge_xyz_files(paths[0], paths[1], paths[2], mode, out, merged.data()), 1);

    TestMask expected(size);
    expected.x = masks[0].x;
    for (int z = 0; z < size.nz; ++z)
      for (int y = 0; y < size.ny; ++y)
        for (int x = 0; x < size.nx; ++x) {
          const int votes = masks[0].at(x, y, z) + masks[1].at(x, y, z) + masks[2].at(x, y, z);
          // votes >= mode + 1: two votes pass modes 0 and 1 but not mode 2.
          expected.set(x, y, z, votes >= mode + 1);
        }
    EXPECT_EQ(merged, expected.bits);

    TempFolder other;
    const std::string reference = other.file("expected.xyz");
    ASSERT_EQ(write_xyz_file(reference, size, 42, expected.x.data(), expected.y.data(), expected.z.data(),
                             expected.bits.data()),
              1);
    // The whole output must equal what write_xyz_file makes from value 42, mask 0's coordinates
    // and the expected bits.
    EXPECT_EQ(test::read_bytes(out), test::read_bytes(reference)) << "header, first coordinates, merged bits";
  }
}

TEST_F(XyzMerge, TheOutputMayReplaceAnInput) {
  std::vector<uint8_t> merged(masks[0].bits.size());
  // The output path is also the first input, so the merge must finish reading it before replacing
  // it.
  ASSERT_EQ(merge_xyz_files(paths[0], paths[1], paths[2], 2, paths[0], merged.data()), 1);
  test::ReadMask got;
  ASSERT_EQ(got.read(paths[0]), 1);
  EXPECT_EQ(std::vector<uint8_t>(got.bits, got.bits + merged.size()), merged);
  EXPECT_EQ(got.x[0], masks[0].x[0]);
}

// Inputs set in the unused low bits (which a reader ignores) never set bits
// there in the output.
TEST_F(XyzMerge, UnusedBitsOfTheInputsStayClear) {
  // Eleven voxels per row take two bytes, with only three bits used in the second. Odd indices are
  // each row's second byte, and 0x1F sets its five unused bits.
  for (auto& m : masks)
    for (std::size_t last = 1; last < m.bits.size(); last += 2) m.bits[last] |= 0x1F;
  for (int i = 0; i < 3; ++i) paths[i] = write(i, "dirty" + std::to_string(i) + ".xyz", 42);
  std::vector<uint8_t> merged(masks[0].bits.size());
  ASSERT_EQ(merge_xyz_files(paths[0], paths[1], paths[2], 0, dir.file("out.xyz"), merged.data()), 1);
  for (std::size_t last = 1; last < merged.size(); last += 2) EXPECT_EQ(merged[last] & 0x1F, 0) << last;
}

TEST_F(XyzMerge, InputsThatDisagreeOrFailGiveNoOutputFile) {
  const std::string other_value = write(1, "value.xyz", 43);
  // Mask 1 written as 11 x 4 x 2, against the others' 11 x 4 x 3.
  const std::string other_size = write(1, "size.xyz", 42, {11, 4, 2});
  // The full file is 36 + 18 x 8 + 24 = 204 bytes, so 200 bytes cut into the last bit bytes.
  const std::string truncated = dir.write("short.xyz", test::read_bytes(paths[2]).substr(0, 200));
  struct Case {
    const char* name;
    std::string second, third;
    int mode;
  };
  const Case cases[] = {
      {"header values differ", other_value, paths[2], 1},
      {"sizes differ", paths[1], other_size, 1},
      {"an input is short", paths[1], truncated, 0},
      {"an input is missing", dir.file("none.xyz"), paths[2], 0},
      {"mode 3", paths[1], paths[2], 3},
      {"mode -1", paths[1], paths[2], -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> merged(masks[0].bits.size());
    const std::string out = dir.file("out.xyz");
    EXPECT_EQ(merge_xyz_files(paths[0], c.second, c.third, c.mode, out, merged.data()), -1);
    EXPECT_FALSE(std::ifstream(out).good());
  }
  // A null buffer for the merged bits is refused as well.
  EXPECT_EQ(merge_xyz_files(paths[0], paths[1], paths[2], 0, dir.file("out.xyz"), nullptr), -1);
}

}  // namespace
}  // namespace qv
