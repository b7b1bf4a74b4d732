// Writing arrays that the solver input derives item by item from a record
// (group numbers, flags, float32 values of float64 inputs) without building
// the whole derived array: the items pass through a small buffer, so a large
// model costs no second copy of its arrays.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/files/binary_io.h"
#include "project/record_arrays.h"

namespace qv {

// Writes `count` items of type T, item i being `item(i)`.
template <typename T, typename Item>
void write_generated(BinaryWriter& file, int64_t count, Item&& item) {
  constexpr int64_t kBufferItems = 4096;
  T buffer[kBufferItems];
  for (int64_t done = 0; done < count && file.ok();) {
    const int64_t n = std::min(count - done, kBufferItems);
    for (int64_t i = 0; i < n; ++i) buffer[i] = item(done + i);
    write_items(file, buffer, static_cast<std::size_t>(n));
    done += n;
  }
}

}  // namespace qv
