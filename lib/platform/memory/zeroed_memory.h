// A large zero-filled block whose pages are put in place as they are first
// written, not when it is made: its resident size follows what is written
// into it (a CT volume grows with the slices decoded, whatever size the
// images' headers claim). Large blocks are offered huge pages, so that the
// first writes fault in one page of 2 MiB rather than 512 of 4 KiB, and the
// threads that write the block fault its pages in side by side.
#pragma once

#include <cstddef>

namespace qv {

class ZeroedMemory {
 public:
  ZeroedMemory() = default;
  // `bytes` zero bytes; data() null when the system cannot promise them
  // (or for 0 bytes).
  explicit ZeroedMemory(std::size_t bytes);
  ~ZeroedMemory();
  ZeroedMemory(ZeroedMemory&& other) noexcept;
  ZeroedMemory& operator=(ZeroedMemory&& other) noexcept;
  ZeroedMemory(const ZeroedMemory&) = delete;
  ZeroedMemory& operator=(const ZeroedMemory&) = delete;

  void* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void release();

  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace qv
