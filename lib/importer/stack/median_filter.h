// The importer's 3x3 median filter of a 16-bit slice.
#pragma once

#include <cstdint>

namespace qv {

// For every interior pixel (1 <= x <= width - 2, 1 <= y <= height - 2)
// writes to `out` the median of the 3x3 neighbourhood in `in`, comparing
// the values as unsigned 16-bit. The first and last row and column of `out`
// are not touched. `in` and `out` are width x height row-major and do not
// overlap. The median of nine values is one value whatever the order they
// are sorted in, so this equals a partial sort of the nine in any order.
void median_filter_3x3(const uint16_t* in, int32_t width, int32_t height, uint16_t* out);

}  // namespace qv
