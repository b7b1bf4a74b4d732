// A large zero-filled block whose pages are all put in place when it is
// made, in one go, rather than one page fault at a time as it is first
// written: for a buffer that will be written whole anyway (a CT volume),
// where first-touch faults would cost more than the work on the data.
#pragma once

#include <cstddef>

namespace qv {

class CommittedMemory {
 public:
  CommittedMemory() = default;
  // `bytes` zero bytes, committed at once; data() null when the memory
  // cannot be had (or for 0 bytes).
  explicit CommittedMemory(std::size_t bytes);
  ~CommittedMemory();
  CommittedMemory(CommittedMemory&& other) noexcept;
  CommittedMemory& operator=(CommittedMemory&& other) noexcept;
  CommittedMemory(const CommittedMemory&) = delete;
  CommittedMemory& operator=(const CommittedMemory&) = delete;

  void* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void release();

  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace qv
