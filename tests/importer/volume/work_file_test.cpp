/*
 * Tests the round trip between packed bit masks and a work file that holds one byte per voxel.
 * Unpacking writes each voxel as a chosen value or zero. Slice reads and writes change a range of
 * z-slices in place. Packing back keeps the voxels that match a select value and writes them as an
 * XYZ mask file. Each call returns 1 on success and -1 on refusal, and the tests check that a
 * refused or failed call creates no file and leaves an existing one unchanged.
 */
#include "importer/volume/masks/work_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importer/volume/masks/xyz_file.h"
#include "importer/volume/test_mask.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using test::TempFolder;
using test::TestMask;

// A 13 x 3 x 4 volume, so one z-slice is 13 x 3 = 39 work-file bytes. The mask has 2 row bytes
// (ceil(13 / 8)), 3 rows and 4 slices. The fixture only names the work file; nothing creates it
// until a test writes it.
class MaskWorkFile : public testing::Test {
 protected:
  const VolumeSizeData size{13, 3, 4};
  const MaskSizeData mask_size{2, 3, 4};
  TempFolder dir;
  TestMask mask = TestMask(size).randomise(11);
  std::string work = dir.file("mask.tmp");
};

TEST_F(MaskWorkFile, UnpacksEachVoxelToTheSetValueOrZero) {
  const uint8_t set = 5;
  ASSERT_EQ(unpack_mask_to_work_file(size, mask_size, mask.bits.data(), &set, work), 1);
  std::vector<uint8_t> expected = mask.bytes();
  // The test expects mask.bytes() to hold one byte per voxel in x-fastest order. Multiplying by
  // set gives 5 where the mask is set and 0 where it is clear.
  for (uint8_t& v : expected) v *= set;
  const std::string bytes = test::read_bytes(work);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
}

// Packing back selects by the value's bits: the voxels that hold 128 (bit 7)
// become the mask, those that hold 1 do not.
TEST_F(MaskWorkFile, PacksTheVoxelsThatMeetTheSelectValueIntoAMaskFile) {
  std::vector<uint8_t> bytes = mask.bytes();
  TestMask kept(size);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The index splits as x = i % 13, y = i / 13 % 3, z = i / 39. For example, i = 40 is (1, 0,
    // 1): the sum is even, so if that voxel is set it becomes 128.
    const int x = static_cast<int>(i % 13), y = static_cast<int>(i / 13 % 3), z = static_cast<int>(i / 39);
    // Set voxels with an odd x + y + z keep their byte of 1. The packed mask must leave them out,
    // which shows that selection is by the select value and not by any non-zero byte.
    if (bytes[i] && (x + y + z) % 2 == 0) {
      bytes[i] = 128;
      kept.set(x, y, z);
    }
  }
  dir.write("mask.tmp", bytes);
  const uint8_t select = 128;
  const std::string out = dir.file("out.xyz");
  ASSERT_EQ(write_xyz_from_work_file(work, size, mask_size, 6, mask.x.data(), mask.y.data(), mask.z.data(), &select,
                                     out),
            1);
  test::ReadMask got;
  ASSERT_EQ(got.read(out), 1);
  EXPECT_EQ(got.value, 6);
  EXPECT_EQ(got.z[3], mask.z[3]);
  EXPECT_EQ(std::vector<uint8_t>(got.bits, got.bits + kept.bits.size()), kept.bits);
}

TEST_F(MaskWorkFile, SlicesAreReadAndWrittenInPlace) {
  const uint8_t one = 1;
  ASSERT_EQ(unpack_mask_to_work_file(size, mask_size, mask.bits.data(), &one, work), 1);
  const std::string before = test::read_bytes(work);
  std::vector<uint8_t> two(2 * 39);
  // Slices 1 to 2 inclusive are 2 x 39 = 78 bytes, starting at byte 39.
  ASSERT_EQ(read_work_slices(work, size, 1, 2, two.data()), 1);
  EXPECT_EQ(std::string(two.begin(), two.end()), before.substr(39, 78));

  std::vector<uint8_t> sevens(39, 7);
  // Slice 2 alone is bytes 78 to 116. First equal to last means a single slice.
  ASSERT_EQ(write_work_slices(work, size, 2, 2, sevens.data()), 1);
  std::string after = before;
  after.replace(78, 39, std::string(39, '\x07'));
  EXPECT_EQ(test::read_bytes(work), after) << "only slice 2 changes; the file is not truncated";
}

TEST_F(MaskWorkFile, RangesOutsideTheVolumeAndShortFilesAreRefused) {
  const std::string bytes(39 * 4, '\x01');
  dir.write("mask.tmp", bytes);
  std::vector<uint8_t> buffer(4 * 39, 9);
  struct Range {
    int32_t first, last;
  };
  // In order: first after last, a negative first, last past slice 3, and first past slice 3.
  for (const Range& r : {Range{3, 2}, Range{-1, 0}, Range{0, 4}, Range{4, 4}}) {
    SCOPED_TRACE(testing::Message() << r.first << ".." << r.last);
    EXPECT_EQ(read_work_slices(work, size, r.first, r.last, buffer.data()), -1);
    EXPECT_EQ(write_work_slices(work, size, r.first, r.last, buffer.data()), -1);
  }
  EXPECT_EQ(test::read_bytes(work), bytes) << "a refused range leaves the file untouched";

  // 3 x 39 + 5 = 122 bytes. Slice 2 is whole but slice 3 has only 5 bytes, so reading 2..3 must
  // fail rather than fill part of the buffer.
  dir.write("short.tmp", bytes.substr(0, 3 * 39 + 5));
  EXPECT_EQ(read_work_slices(dir.file("short.tmp"), size, 2, 3, buffer.data()), -1);
  EXPECT_EQ(read_work_slices(dir.file("none.tmp"), size, 0, 0, buffer.data()), -1);
  EXPECT_EQ(write_work_slices(dir.file("none.tmp"), size, 0, 0, buffer.data()), -1);
  EXPECT_FALSE(std::ifstream(dir.file("none.tmp")).good()) << "a slice write never creates the file";

  const uint8_t select = 1;
  // A work file too short for the volume must give -1 and no output file.
  EXPECT_EQ(write_xyz_from_work_file(dir.file("short.tmp"), size, mask_size, 0, mask.x.data(), mask.y.data(),
                                     mask.z.data(), &select, dir.file("out.xyz")),
            -1);
  EXPECT_FALSE(std::ifstream(dir.file("out.xyz")).good());
}

TEST_F(MaskWorkFile, MaskSizesThatAreNotTheVolumesAreRefused) {
  const uint8_t one = 1;
  // {1, 3, 4} gives one row byte where 13 voxels need two. The next call passes a null set value,
  // and {2, 3, 5} has more slices than nz.
  EXPECT_EQ(unpack_mask_to_work_file(size, {1, 3, 4}, mask.bits.data(), &one, work), -1);
  EXPECT_EQ(unpack_mask_to_work_file(size, mask_size, mask.bits.data(), nullptr, work), -1);
  EXPECT_EQ(write_xyz_from_work_file(work, size, {2, 3, 5}, 0, mask.x.data(), mask.y.data(), mask.z.data(), &one,
                                     dir.file("out.xyz")),
            -1);
  // None of the refused calls may create any file, the work file included.
  EXPECT_TRUE(dir.names().empty());
}

TEST_F(MaskWorkFile, FailedWritesAreReported) {
  // 64 x 64 x 8 voxels give a 32768-byte work file, far past the 4096-byte limit. The matching
  // mask has 64 / 8 = 8 row bytes.
  const TestMask large = TestMask({64, 64, 8}).randomise(2);
  const uint8_t one = 1;
  {
    test::FileSizeLimit limit(4096);
    EXPECT_EQ(unpack_mask_to_work_file(large.size, {8, 64, 8}, large.bits.data(), &one, work), -1);
  }
  ASSERT_EQ(unpack_mask_to_work_file(large.size, {8, 64, 8}, large.bits.data(), &one, work), 1);
  const std::string out = dir.write("out.xyz", "old");
  {
    test::FileSizeLimit limit(1024);
    // The bits alone come to 8 x 64 x 8 = 4096 bytes, past the 1024-byte limit. The write must
    // fail and leave "old" in place.
    EXPECT_EQ(write_xyz_from_work_file(work, large.size, {8, 64, 8}, 0, large.x.data(), large.y.data(),
                                       large.z.data(), &one, out),
              -1);
  }
  EXPECT_EQ(test::read_bytes(out), "old");
}

}  // namespace
}  // namespace qv
