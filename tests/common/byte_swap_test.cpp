/*
 * Checks the big-endian read and write helpers on stdio files: a short read counts only whole
 * items, an unsupported item size returns 0, doubles go out most significant byte first and read
 * back equal, and a write to a full device reports no items. FileCloser closes each file at scope
 * end, so the write block is flushed before its bytes are read back.
 */
#include "common/files/byte_swap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "support/temp_folder.h"

namespace qv {
namespace {

using test::TempFolder;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

TEST(ByteSwap, ReadsBigEndianItems) {
  TempFolder dir;
  const std::string path = dir.write("be", std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A", 10));
  FilePtr file(std::fopen(path.c_str(), "rb"));
  // Ten bytes hold two whole 4-byte items and two left over; the value in items[2] shows the
  // partial third item is not stored.
  uint32_t items[3] = {0, 0, 0xDEADBEEF};
  EXPECT_EQ(fread_byte_swapped(items, 4, 3, file.get()), 2u);
  EXPECT_EQ(items[0], 0x01020304u);
  EXPECT_EQ(items[1], 0x05060708u);
  EXPECT_EQ(items[2], 0xDEADBEEFu) << "a partial item is not stored";
  EXPECT_EQ(std::fgetc(file.get()), EOF) << "but its bytes are consumed";

  std::rewind(file.get());
  uint16_t shorts[2];
  // After the rewind, 01 02 and 03 04 make the two shorts, so shorts[1] is 0x0304; size 1 then
  // reads 05 06 07, leaving 0x08 next.
  EXPECT_EQ(fread_byte_swapped(shorts, 2, 2, file.get()), 2u);
  EXPECT_EQ(shorts[1], 0x0304u);
  unsigned char bytes[3];
  EXPECT_EQ(fread_byte_swapped(bytes, 1, 3, file.get()), 3u);
  EXPECT_EQ(bytes[0], 0x05);
  EXPECT_EQ(fread_byte_swapped(bytes, 3, 1, file.get()), 0u);
  EXPECT_EQ(std::fgetc(file.get()), 0x08) << "an unsupported size reads nothing";
}

TEST(ByteSwap, WritesBigEndianAndReadsBack) {
  TempFolder dir;
  const std::string path = dir.file("out");
  const double values[2] = {1.5, -2.25};
  {
    FilePtr file(std::fopen(path.c_str(), "wb"));
    EXPECT_EQ(fwrite_byte_swapped(values, 8, 2, file.get()), 2u);
    EXPECT_EQ(fwrite_byte_swapped(values, 3, 1, file.get()), 0u);
  }
  const std::string bytes = test::read_bytes(path);
  ASSERT_EQ(bytes.size(), 16u);
  // 1.5 as an IEEE double has 0x3F as its most significant byte.
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x3F) << "the sign and exponent byte comes first";
  FilePtr file(std::fopen(path.c_str(), "rb"));
  double back[2];
  EXPECT_EQ(fread_byte_swapped(back, 8, 2, file.get()), 2u);
  EXPECT_EQ(back[0], 1.5);
  EXPECT_EQ(back[1], -2.25);
}

TEST(ByteSwap, AFailedWriteIsCounted) {
  FilePtr full(std::fopen("/dev/full", "wb"));
  if (!full) GTEST_SKIP() << "no /dev/full";
  // Unbuffered, so the failure shows in the write call itself rather than at close.
  std::setvbuf(full.get(), nullptr, _IONBF, 0);
  const uint32_t values[2] = {1, 2};
  EXPECT_EQ(fwrite_byte_swapped(values, 4, 2, full.get()), 0u);
}

}  // namespace
}  // namespace qv
