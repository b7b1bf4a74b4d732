// Smoothing filters of float planes: the 3 x 3 median, box means and
// fixed-weight Gaussian smoothing. All are "copy" filters (filter_window.h):
// pixels nearer the edge than the window's reach keep their input values.
// Input and output are separate planes of width x height floats.
// Results: 1 done; 0 a type outside the list (the output is the copy);
// -1 a negative side (output untouched).
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// The median of each 3 x 3 window: the fifth smallest of its nine values as
// five passes of selection find it (a NaN stays where it stands in the
// window's row-by-row order, and is taken when it stands fifth).
int apply_median_filter(const ImageSizeData& size, const float* in, float* out);

// Box means: type 0 the 3 x 3 sum times 1/9, type 1 the 5 x 5 sum times 0.04,
// each rounded to float once.
int apply_mean_filter(const ImageSizeData& size, int32_t type, const float* in, float* out);

// Gaussian smoothing with fixed weights by offset (|dx|, |dy|): type 1
// 3 x 3, 2 5 x 5, 3 7 x 7; each set of weights sums to 1 within 1e-5.
int apply_gaussian_filter(const ImageSizeData& size, int32_t type, const float* in, float* out);

}  // namespace qv
