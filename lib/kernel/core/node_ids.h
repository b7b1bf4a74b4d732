// Range checks of node numbers in packed element lists. Every kernel function
// that indexes an array by numbers its caller hands in checks them first, so
// that a bad list gives -1 rather than a stray read.
#pragma once

#include <cstdint>

namespace qv::detail {

// Whether ids[0..count-1] all lie in 0..limit-1 (true when count <= 0).
inline bool ids_below(const int32_t* ids, int64_t count, int64_t limit) {
  for (int64_t k = 0; k < count; ++k)
    if (ids[k] < 0 || ids[k] >= limit) return false;
  return true;
}

}  // namespace qv::detail
