/*
 * Tests PositionedFile, which reads and writes at given offsets and succeeds only for the whole
 * byte count. It checks the read, update and create access modes: what update may change, what
 * read refuses, and that create empties an existing file.
 */
#include "platform/files/positioned_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"

namespace qv {
namespace {

using test::TempFolder;

TEST(PositionedFile, ReadsAndWritesInPlaceAndOnlyWhole) {
  TempFolder dir;
  const std::string path = dir.write("work.bin", "abcdefgh");
  PositionedFile file(path, PositionedFile::Access::update);
  ASSERT_TRUE(file.is_open());
  // This writes 2 bytes at offset 2, turning "abcdefgh" into "abXYefgh".
  ASSERT_TRUE(file.write_at(2, "XY", 2));
  char got[4] = {};
  ASSERT_TRUE(file.read_at(1, got, 4));
  EXPECT_EQ(std::string(got, 4), "bXYe");
  // At offset 6 only 2 of the 4 bytes exist, and a short read counts as failure.
  EXPECT_FALSE(file.read_at(6, got, 4)) << "the file ends after two of the four bytes";
  EXPECT_TRUE(file.close());
  EXPECT_EQ(test::read_bytes(path), "abXYefgh");

  PositionedFile reader(path, PositionedFile::Access::read);
  EXPECT_FALSE(reader.write_at(0, "Z", 1));
  // Update access does not create a missing file.
  EXPECT_FALSE(PositionedFile(dir.file("none"), PositionedFile::Access::update).is_open());
  PositionedFile created(path, PositionedFile::Access::create);
  EXPECT_TRUE(created.is_open());
  EXPECT_EQ(test::read_bytes(path), "") << "create empties the file";
}

}  // namespace
}  // namespace qv
