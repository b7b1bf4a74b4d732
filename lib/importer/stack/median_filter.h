// The importer's 3x3 median filter of a 16-bit slice.
#pragma once

#include <cstdint>

namespace qv {

// Replaces every interior pixel (1 <= x <= width - 2, 1 <= y <= height - 2)
// of the width x height row-major `slice` by the median of its 3x3
// neighbourhood in the unfiltered slice, comparing the values as signed
// 16-bit when is_signed is not 0, else as unsigned. The first and last row
// and column keep their values. The median of nine values is one value
// whatever the order they are sorted in, so this equals a partial sort of
// the nine in any order.
void median_filter_3x3(uint16_t* slice, int32_t width, int32_t height, int32_t is_signed);

}  // namespace qv
