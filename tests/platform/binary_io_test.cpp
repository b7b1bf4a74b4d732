/*
 * Checks a binary file writer and reader against each other. write_binary_file hands a
 * BinaryWriter to a callback, and BinaryReader reads the same fields back. The tests pin the byte
 * layout: the magic is padded to 8 bytes and integers are little-endian. Any failed read sets a
 * failure that sticks and zeroes later outputs. seek, skip and fits are bounded by the file's
 * size, and folders and FIFOs come back as not open.
 */
#include "platform/files/binary_io.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "support/temp_folder.h"
#include "support/unreadable_paths.h"

namespace qv {
namespace {

using test::read_bytes;
using test::TempFolder;

TEST(BinaryIo, RoundTripIsLittleEndianFieldByField) {
  TempFolder dir;
  std::string path = dir.file("x.bin");
  ASSERT_TRUE(write_binary_file(path, [](BinaryWriter& w) {
    w.magic("SET100");
    w.i32(0x01020304);
    w.f32(1.5f);
    w.f64(-2.25);
    w.byte(0xAB);
    w.zeros(3);
  }));
  std::string bytes = read_bytes(path);
  // Expected size is 8 for the padded magic, 4 for the i32, 4 for the f32, 8 for the f64, 1 for
  // the byte and 3 zeros, which is 28.
  ASSERT_EQ(bytes.size(), 8u + 4 + 4 + 8 + 1 + 3);
  EXPECT_EQ(bytes.substr(0, 8), std::string("SET100\0\0", 8));
  // 0x01020304 stored low byte first gives 04 03 02 01.
  EXPECT_EQ(bytes.substr(8, 4), "\x04\x03\x02\x01");

  BinaryReader r(path);
  ASSERT_TRUE(r.is_open());
  EXPECT_TRUE(r.magic("SET100", 6));
  EXPECT_EQ(r.i32(), 0x01020304);
  EXPECT_EQ(r.f32(), 1.5f);
  EXPECT_EQ(r.f64(), -2.25);
  EXPECT_EQ(r.byte(), 0xAB);
  r.skip(3);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 0);
  // remaining() is 0 here, so this i32 needs 4 bytes that the file does not have.
  r.i32();
  EXPECT_FALSE(r.ok()) << "a read past the end must fail the reader";
}

TEST(BinaryIo, WrongMagicFails) {
  TempFolder dir;
  BinaryReader r(dir.write("x.bin", std::string("SYS9.0\0\0", 8)));
  // "SYS9.0" and "SYS100" differ, so the magic check fails and so does the reader.
  EXPECT_FALSE(r.magic("SYS100", 6));
  EXPECT_FALSE(r.ok());
}

TEST(BinaryIo, FailureIsStickyAndZeroesOutputs) {
  TempFolder dir;
  BinaryReader r(dir.write("x.bin", std::string(6, '\x7f')));
  // Six 0x7f bytes: the first i32 takes four of them and is nonzero, which leaves only two for the
  // second.
  EXPECT_NE(r.i32(), 0);
  EXPECT_EQ(r.i32(), 0);  // only 2 bytes left
  EXPECT_FALSE(r.ok());
  // seek does not clear the failure; the read from offset 0 still gives 0.
  r.seek(0);
  EXPECT_EQ(r.i32(), 0) << "no read after a failure";
}

// An array cut short keeps its whole items before the break, whatever the
// item size; the cut item and the ones after it are zero.
TEST(BinaryIo, ShortArrayKeepsItsWholeItems) {
  TempFolder dir;
  // 19 bytes of 0x11 hold two whole doubles with 3 bytes over, so d[2] is cut and d[3] is past the
  // end. As i32s they hold four whole items, v[4] is cut and v[5] is past the end.
  const std::string path = dir.write("x.bin", std::string(8 + 8 + 3, '\x11'));
  BinaryReader r(path);
  double d[4] = {9, 9, 9, 9};
  r.f64s(d, 4);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(d[0], 0.0);
  EXPECT_EQ(d[0], d[1]);
  EXPECT_EQ(d[2], 0.0);
  EXPECT_EQ(d[3], 0.0);
  BinaryReader q(path);
  int32_t v[6] = {9, 9, 9, 9, 9, 9};
  q.i32s(v, 6);
  EXPECT_EQ(v[3], 0x11111111);
  EXPECT_EQ(v[4], 0);
  EXPECT_EQ(v[5], 0);
}

TEST(BinaryIo, FitsRefusesBadCounts) {
  TempFolder dir;
  // 40 bytes hold 10 four-byte items but not 11. The last case's count times 8 overflows int64.
  BinaryReader base(dir.write("x.bin", std::string(40, '\0')));
  struct Case {
    int64_t count, item;
    bool fits;
  } cases[] = {
      {0, 4, true},
      {10, 4, true},
      {11, 4, false},                                      // more than the file holds
      {-1, 4, false},                                      // negative
      {std::numeric_limits<int64_t>::max() / 2, 8, false}, // overflows
  };
  for (const auto& c : cases) {
    BinaryReader r(dir.file("x.bin"));
    EXPECT_EQ(r.fits(c.count, c.item), c.fits) << c.count << " x " << c.item;
    // A refused fits also fails the reader.
    EXPECT_EQ(r.ok(), c.fits);
  }
}

TEST(BinaryIo, SeekAndSkipStayInsideTheFile) {
  TempFolder dir;
  std::string path = dir.write("x.bin", std::string(16, '\1'));
  {
    BinaryReader r(path);
    // Offset 12 leaves exactly the 4 bytes one i32 needs.
    r.seek(12);
    EXPECT_EQ(r.tell(), 12);
    EXPECT_EQ(r.i32(), 0x01010101);
    EXPECT_TRUE(r.ok());
  }
  {
    BinaryReader r(path);
    // Skipping 17 bytes passes the end of a 16-byte file.
    r.skip(17);
    EXPECT_FALSE(r.ok());
  }
  {
    BinaryReader r(path);
    r.seek(-1);
    EXPECT_FALSE(r.ok());
  }
}

TEST(BinaryIo, MissingFileIsNotOpen) {
  BinaryReader r("/no/such/file");
  EXPECT_FALSE(r.is_open());
  EXPECT_FALSE(r.ok());
}

TEST(BinaryIo, FoldersAndFifosAreNotOpenedAndNeverWaitedFor) {
  test::UnreadablePaths unreadable;
  for (const test::UnreadablePath& p : unreadable.all()) {
    // The "read error" kind is left out; every other kind must come back not open.
    if (p.kind == "read error") continue;
    SCOPED_TRACE(p.kind);
    EXPECT_FALSE(test::read_without_waiting(p.path, [&] { return BinaryReader(p.path).is_open(); }));
  }
}

TEST(BinaryIo, CheckedByteCount) {
  // 3 × 8 = 24. A negative count, or a product past int64, gives -1.
  EXPECT_EQ(checked_byte_count(3, 8), 24);
  EXPECT_EQ(checked_byte_count(-3, 8), -1);
  EXPECT_EQ(checked_byte_count(std::numeric_limits<int64_t>::max(), 2), -1);
}

}  // namespace
}  // namespace qv
