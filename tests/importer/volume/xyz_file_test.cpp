/*
 * Tests the XYZ mask file format. The file is a header (magic, volume size, mask layout and a
 * 32-bit value), then the x, y and z coordinates as doubles, then the bits. The bits are one row
 * of ceil(nx / 8) bytes for each y of each z. The tests pin the layout byte for byte and
 * round-trip a random mask. The reader must refuse inconsistent, oversized or truncated input and
 * leave every output null and zeroed. The writer must refuse bad arguments and leave an earlier
 * file as it was.
 */
#include "importer/volume/masks/xyz_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "importer/volume/test_mask.h"
#include "support/file_size_limit.h"
#include "support/fixture_builder.h"
#include "support/temp_folder.h"
#include "support/truncation_sweep.h"

namespace qv {
namespace {

using test::FixtureBuilder;
using test::TempFolder;
using test::ReadMask;
using test::TestMask;

// A 10 x 2 x 1 mask as the layout states it, byte for byte.
std::string ten_by_two_file() {
  FixtureBuilder b;
  b.magic("XYZ5.2");                   // magic, two NUL bytes
  b.i32s({10, 2, 1});                  // nx, ny, nz
  b.i32s({2, 2, 1});                   // row bytes, rows, slices
  b.i32(-77);                          // header value
  b.f64s({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});  // x
  b.f64s({10.5, 11.5});                // y
  b.f64(-2.25);                        // z
  // Bits run from the high bit down. 0x81 is voxels 0 and 7, and 0x40 in the second byte is voxel
  // 8 + 1 = 9. Ten voxels leave the six low bits of each row's second byte unused.
  b.bytes({"\x81\x40\x00\xC0", 4});    // row 0: voxels 0, 7, 9; row 1: voxels 8, 9
  return b.str();
}

TEST(XyzFile, WritesAndReadsTheLayoutByteForByte) {
  TempFolder dir;
  const std::string expected = ten_by_two_file();
  ASSERT_EQ(expected.size(), 144u);
  const double x[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, y[2] = {10.5, 11.5}, z[1] = {-2.25};
  const uint8_t bits[4] = {0x81, 0x40, 0x00, 0xC0};
  const std::string path = dir.file("mask.xyz");
  ASSERT_EQ(write_xyz_file(path, {10, 2, 1}, -77, x, y, z, bits), 1);
  EXPECT_EQ(test::read_bytes(path), expected);

  ReadMask got;
  ASSERT_EQ(got.read(dir.write("hand.xyz", expected)), 1);
  EXPECT_EQ(got.size.nx, 10);
  EXPECT_EQ(got.size.ny, 2);
  EXPECT_EQ(got.size.nz, 1);
  EXPECT_EQ(got.mask.row_bytes, 2);
  EXPECT_EQ(got.mask.rows, 2);
  EXPECT_EQ(got.mask.slices, 1);
  EXPECT_EQ(got.value, -77);
  EXPECT_EQ(std::vector<double>(got.x, got.x + 10), std::vector<double>(x, x + 10));
  EXPECT_EQ(got.y[1], 11.5);
  EXPECT_EQ(got.z[0], -2.25);
  EXPECT_EQ(std::vector<uint8_t>(got.bits, got.bits + 4), std::vector<uint8_t>(bits, bits + 4));
}

TEST(XyzFile, ARandomMaskSurvivesTheRoundTrip) {
  TempFolder dir;
  const TestMask mask = TestMask({21, 5, 6}).randomise(3);
  const std::string path = dir.file("m.xyz");
  ASSERT_EQ(write_xyz_file(path, mask.size, 9, mask.x.data(), mask.y.data(), mask.z.data(), mask.bits.data()), 1);
  ReadMask got;
  ASSERT_EQ(got.read(path), 1);
  EXPECT_EQ(std::vector<uint8_t>(got.bits, got.bits + mask.bits.size()), mask.bits);
  EXPECT_EQ(std::vector<double>(got.z, got.z + 6), mask.z);
}

// Headers that disagree with themselves or with the file are refused before
// anything is sized from them.
TEST(XyzFile, RefusesHeadersThatDisagreeWithThemselvesOrTheFile) {
  struct Case {
    const char* name;
    const char* magic;
    int32_t size[3], mask[3];
    std::size_t payload;  // bytes after the header
  };
  // The payload of the valid 10 x 2 x 1 file: 13 doubles and 4 bit bytes.
  const std::size_t good = 8 * 13 + 4;
  // "row bytes too many" and "slices not nz" carry enough extra payload that only the header
  // mismatch can refuse them. "more bits than the file" needs 14 doubles and 8 bit bytes, 120
  // bytes, against 108. The last two agree with themselves, since 268435456 = ceil(INT32_MAX / 8),
  // so only a byte count computed without wrapping can refuse them.
  const Case cases[] = {
      {"wrong magic", "XYZ5.1", {10, 2, 1}, {2, 2, 1}, good},
      {"row bytes not ceil(nx / 8)", "XYZ5.2", {10, 2, 1}, {1, 2, 1}, good},
      {"row bytes too many", "XYZ5.2", {10, 2, 1}, {3, 2, 1}, good + 2},
      {"rows not ny", "XYZ5.2", {10, 2, 1}, {2, 1, 1}, good},
      {"slices not nz", "XYZ5.2", {10, 2, 1}, {2, 2, 2}, good + 4},
      {"no voxels", "XYZ5.2", {0, 2, 1}, {0, 2, 1}, good},
      {"negative side", "XYZ5.2", {10, -2, 1}, {2, -2, 1}, good},
      {"more bits than the file", "XYZ5.2", {10, 2, 2}, {2, 2, 2}, good},
      {"sizes past 64 bits", "XYZ5.2", {INT32_MAX, INT32_MAX, INT32_MAX}, {268435456, INT32_MAX, INT32_MAX}, good},
      {"sizes near 2^62", "XYZ5.2", {INT32_MAX, INT32_MAX, 2}, {268435456, INT32_MAX, 2}, good},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureBuilder b;
    b.magic(c.magic).i32s({c.size[0], c.size[1], c.size[2]}).i32s({c.mask[0], c.mask[1], c.mask[2]}).i32(0);
    b.zeros(c.payload);
    ReadMask got;
    EXPECT_EQ(got.read(dir.write("bad.xyz", b.str())), -1);
    // Failure resets the reader completely: all arrays null and the sizes zero.
    EXPECT_TRUE(got.all_null());
    EXPECT_EQ(got.size.nx, 0);
    EXPECT_EQ(got.mask.row_bytes, 0);
  }
  ReadMask missing;
  EXPECT_EQ(missing.read(dir.file("none.xyz")), -1);
  EXPECT_TRUE(missing.all_null());
}

TEST(XyzFile, BytesAfterTheBitsAreIgnored) {
  TempFolder dir;
  ReadMask got;
  // Only the first 144 bytes count. The tail after them changes nothing.
  ASSERT_EQ(got.read(dir.write("long.xyz", ten_by_two_file() + "tail")), 1);
  EXPECT_EQ(got.bits[3], 0xC0);
}

TEST(XyzFile, EveryTruncatedFileIsRefused) {
  // Every prefix shorter than the whole file must return -1 with no arrays held.
  test::expect_every_prefix_refused(ten_by_two_file(), [](const std::string& path) {
    ReadMask got;
    const int result = got.read(path);
    EXPECT_TRUE(got.all_null());
    return result;
  });
}

TEST(XyzFile, AFailedWriteLeavesTheOldFileAsItWas) {
  TempFolder dir;
  const std::string path = dir.write("mask.xyz", ten_by_two_file());
  const TestMask mask = TestMask({64, 32, 8}).randomise(5);
  {
    // The new file would be 36 + 104 x 8 + 2048 = 2916 bytes, past the 1000-byte limit. The name
    // check below shows that no partial or temporary file stays behind.
    test::FileSizeLimit limit(1000);
    EXPECT_EQ(write_xyz_file(path, mask.size, 1, mask.x.data(), mask.y.data(), mask.z.data(), mask.bits.data()),
              -1);
  }
  EXPECT_EQ(test::read_bytes(path), ten_by_two_file());
  EXPECT_EQ(dir.names(), std::vector<std::string>{"mask.xyz"});
}

TEST(XyzFile, WriteRefusesAnEmptyVolumeOrAMissingArray) {
  TempFolder dir;
  const TestMask mask({10, 2, 1});
  const std::string path = dir.file("m.xyz");
  const double* x = mask.x.data();
  const double* y = mask.y.data();
  const double* z = mask.z.data();
  const uint8_t* bits = mask.bits.data();
  // In order: a zero side, a negative side, a null y array and a null bit array. None of them may
  // create the file.
  EXPECT_EQ(write_xyz_file(path, {0, 2, 1}, 0, x, y, z, bits), -1);
  EXPECT_EQ(write_xyz_file(path, {10, 2, -1}, 0, x, y, z, bits), -1);
  EXPECT_EQ(write_xyz_file(path, {10, 2, 1}, 0, x, nullptr, z, bits), -1);
  EXPECT_EQ(write_xyz_file(path, {10, 2, 1}, 0, x, y, z, nullptr), -1);
  EXPECT_TRUE(dir.names().empty());
}

}  // namespace
}  // namespace qv
