// Large zero-filled blocks committed at once.
#include "platform/memory/committed_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace qv::test {
namespace {

TEST(CommittedMemory, AZeroFilledBlockThatMovesWithItsOwner) {
  // The block is 3 MiB. Sampling every 4093rd byte, a step below 4096, reads at least one byte in
  // each 4096-byte stretch.
  CommittedMemory block(3 << 20);
  ASSERT_NE(block.data(), nullptr);
  EXPECT_EQ(block.size(), 3u << 20);
  const auto* bytes = static_cast<const uint8_t*>(block.data());
  for (std::size_t i = 0; i < block.size(); i += 4093) ASSERT_EQ(bytes[i], 0) << i;
  static_cast<uint8_t*>(block.data())[block.size() - 1] = 7;
  // The move leaves the source null with size 0, and the last byte written is still there in the
  // new owner.
  CommittedMemory moved = std::move(block);
  EXPECT_EQ(block.data(), nullptr);
  EXPECT_EQ(block.size(), 0u);
  EXPECT_EQ(static_cast<const uint8_t*>(moved.data())[moved.size() - 1], 7);
  moved = CommittedMemory(16);
  EXPECT_EQ(moved.size(), 16u);
  // A zero-byte request gives no memory, so data() is null.
  EXPECT_EQ(CommittedMemory(0).data(), nullptr);
}

}  // namespace
}  // namespace qv::test
