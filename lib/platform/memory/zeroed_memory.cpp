/*
 * Gets zero-filled memory from an anonymous private mmap, whose pages the kernel zeroes on first
 * touch, or from calloc in AddressSanitizer builds. release() frees the block by the same route,
 * which the same constant selects.
 */
#include "platform/memory/zeroed_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <utility>

#include "platform/memory/large_arrays.h"

namespace qv {

// Under AddressSanitizer the block comes from the heap instead, so that the
// sanitizer watches its bounds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kWatchedHeap = true;
#else
constexpr bool kWatchedHeap = false;
#endif

ZeroedMemory::ZeroedMemory(std::size_t bytes) {
  // A size of 0 stays empty, since mmap refuses a length of 0.
  if (bytes == 0) return;
  void* block = kWatchedHeap ? std::calloc(bytes, 1)
                             : ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // calloc fails with null and mmap fails with MAP_FAILED, so both values are tested.
  if (!block || block == MAP_FAILED) return;
  if (!kWatchedHeap) advise_large_block(block, bytes);
  data_ = block;
  size_ = bytes;
}

ZeroedMemory::~ZeroedMemory() { release(); }

ZeroedMemory::ZeroedMemory(ZeroedMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ZeroedMemory& ZeroedMemory::operator=(ZeroedMemory&& other) noexcept {
  if (this != &other) {
    // The current block is freed first; the other object is left empty, so its destructor frees
    // nothing.
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void ZeroedMemory::release() {
  if (data_ && kWatchedHeap)
    std::free(data_);
  else if (data_)
    ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace qv
