// Large arrays: a model of millions of elements is held in arrays of hundreds
// of megabytes. Mapping them in 4 KiB pages costs a page fault for every
// 4 KiB first touched (on some virtual machines more than reading the data
// itself), so such arrays are offered huge pages; and an array that is about
// to be filled whole is not zeroed first.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace qv {

// Blocks at least this large are worth huge pages.
inline constexpr std::size_t kLargeBlockBytes = std::size_t{8} << 20;

// Advises the system to back the whole pages inside [block, block + bytes)
// with huge pages where it can. Only advice: nothing changes for the caller,
// and a system without huge pages ignores it. Blocks under kLargeBlockBytes
// are left alone.
void advise_large_block(void* block, std::size_t bytes);

// An allocator for arrays that are filled whole once sized: a vector sized
// by resize() without a value leaves its new items unset instead of zeroing
// them, and large blocks are advised huge pages.
template <typename T>
struct UnsetItemAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetItemAllocator<U>;
  };
  UnsetItemAllocator() = default;
  template <typename U>
  UnsetItemAllocator(const UnsetItemAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    T* block = std::allocator<T>::allocate(n);
    advise_large_block(block, n * sizeof(T));
    return block;
  }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// A vector whose resize() leaves new items unset (UnsetItemAllocator).
template <typename T>
using UnsetVector = std::vector<T, UnsetItemAllocator<T>>;

// Reserves room for `count` items in the empty vector `items`, its block
// advised huge pages before any item is written: for a vector of the
// standard allocator (a caller's type) about to be filled.
template <typename T>
void reserve_large(std::vector<T>& items, std::size_t count) {
  items.reserve(count);
  advise_large_block(items.data(), items.capacity() * sizeof(T));
}

// The same, then sized to `count` value-initialised items.
template <typename T>
void resize_large(std::vector<T>& items, std::size_t count) {
  reserve_large(items, count);
  items.resize(count);
}

// `count` unset items (new T[count]) for an array the caller fills whole,
// advised huge pages when large; null when the memory is not there. Freed
// with delete[].
template <typename T>
T* new_unset_array(std::size_t count) {
  T* items = new (std::nothrow) T[count];
  if (items) advise_large_block(items, count * sizeof(T));
  return items;
}

}  // namespace qv
