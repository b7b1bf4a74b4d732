// Laplacians of float planes, their zero crossings, and the sharpening step
// that subtracts a weighted plane. The Laplacians and the zero crossings are
// "clear" filters (filter_window.h). Input and output are separate planes.
// Results: 1 done; 0 a type or mode outside the list (the output as the
// first step made it: 0s, or for subtract_weighted the input); -1 a
// negative side or a null factor or bounds (outputs untouched).
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// Type 1: the four edge neighbours minus 4 v; type 2: the eight neighbours
// minus 8 v (both reach 1); type 3: the 36 pixels with |dx| <= 1 and
// 2 <= |dy| <= 4 or |dy| <= 1 and 2 <= |dx| <= 4, minus 4 times the sum of
// the 3 x 3 block; type 4: the 72 pixels of the 9 x 9 window outside the
// 3 x 3 block minus 8 times its sum (both reach 4).
int apply_laplacian_filter(const ImageSizeData& size, int32_t type, const float* in, float* out);

// 1.0 where a zero crossing is marked, else 0 ("negative" is not >= 0, so
// NaN counts as negative). Type 1: a negative pixel with a non-negative
// 8-neighbour, or a non-negative pixel with a negative one; type 2 only the
// first case; type 3 only the second (all reach 1); type 4 every negative
// pixel of the whole plane.
int mark_zero_crossings(const ImageSizeData& size, int32_t type, const float* in, float* out);

// a = in - second *factor, clamped to bounds {lo, hi} (a below lo or NaN
// gives lo). Mode 0 at every pixel, mode 1 where second < 0, mode 2 where
// second >= 0; other pixels, and every pixel of another mode, get the
// input value.
int subtract_weighted(const ImageSizeData& size, int32_t mode, const float* factor, const float* in,
                      const float bounds[2], const float* second, float* out);

}  // namespace qv
