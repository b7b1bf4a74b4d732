// Large zero-filled blocks whose pages come as they are written.
#include "platform/memory/zeroed_memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace qv::test {
namespace {

// The bytes of the whole pages of `block` that are resident now.
std::size_t resident_bytes(const ZeroedMemory& block) {
  // Rounds the block's start up and its end down to page boundaries, so only pages lying wholly
  // inside the block are counted; e.g. with 4096-byte pages, a block at 0x1010 of 0x3000 bytes
  // gives begin 0x2000 and end 0x4000, which is two pages.
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<uintptr_t>(block.data()) + page - 1) / page * page;
  const auto end = (reinterpret_cast<uintptr_t>(block.data()) + block.size()) / page * page;
  // mincore fills one byte per page, so the vector holds exactly one entry for each counted page.
  std::vector<unsigned char> pages((end - begin) / page);
  EXPECT_EQ(::mincore(reinterpret_cast<void*>(begin), end - begin, pages.data()), 0);
  std::size_t resident = 0;
  // Only the low bit of each mincore byte reports residency; the other bits are masked off.
  for (unsigned char p : pages) resident += (p & 1) * page;
  return resident;
}

TEST(ZeroedMemory, AZeroFilledBlockThatMovesWithItsOwner) {
  ZeroedMemory block(3 << 20);
  ASSERT_NE(block.data(), nullptr);
  EXPECT_EQ(block.size(), 3u << 20);
  const auto* bytes = static_cast<const uint8_t*>(block.data());
  // A stride of 4093 is odd, so it is not a multiple of any power-of-two page size and the samples
  // land at shifting offsets within the pages they read.
  for (std::size_t i = 0; i < block.size(); i += 4093) ASSERT_EQ(bytes[i], 0) << i;
  // Marks the last byte so the check after the move shows the new owner holds the same storage.
  static_cast<uint8_t*>(block.data())[block.size() - 1] = 7;
  ZeroedMemory moved = std::move(block);
  EXPECT_EQ(block.data(), nullptr);
  EXPECT_EQ(block.size(), 0u);
  EXPECT_EQ(static_cast<const uint8_t*>(moved.data())[moved.size() - 1], 7);
  // Move assignment from a temporary replaces the held block with a 16-byte one.
  moved = ZeroedMemory(16);
  EXPECT_EQ(moved.size(), 16u);
  // A zero-size request holds no storage and reports a null pointer.
  EXPECT_EQ(ZeroedMemory(0).data(), nullptr);
}

TEST(ZeroedMemory, OnlyWhatIsWrittenBecomesResident) {
  constexpr std::size_t kBytes = std::size_t{256} << 20;
  ZeroedMemory block(kBytes);
  ASSERT_NE(block.data(), nullptr);
  EXPECT_EQ(resident_bytes(block), 0u);
  auto* bytes = static_cast<uint8_t*>(block.data());
  // The two writes lie far apart, in the middle and at the end, so they touch two distinct pages.
  bytes[kBytes / 2] = 1;
  bytes[kBytes - 1] = 2;
  // Two pages, each at most a huge page of 2 MiB.
  const std::size_t resident = resident_bytes(block);
  EXPECT_GT(resident, 0u);
  EXPECT_LE(resident, std::size_t{4} << 20);
}

}  // namespace
}  // namespace qv::test
