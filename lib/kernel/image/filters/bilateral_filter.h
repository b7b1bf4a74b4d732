// The bilateral filter of float planes: each pixel becomes the weighted mean
// of its neighbours, weighted by distance and by closeness in value. A
// "copy" filter (filter_window.h).
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// Type t = 1..4 uses the (2t + 1) x (2t + 1) window, the spatial kernel of
// make_gaussian_kernel with sigma 0.7, 1.4, 2.8, 5.6 and the range sigma
// 5, 10, 20, 30. Every neighbour n except the centre c weighs
// G(n) exp(-(v(n) - v(c))^2 / (2 sigma_range^2)); the centre weighs 0. The
// output is the weighted mean of the neighbours, or v(c) where every weight
// underflows to 0. Results: 1 done; 0 a type outside 1..4 (the output is
// the copy); -1 a negative side.
int apply_bilateral_filter(const ImageSizeData& size, int32_t type, const float* in, float* out);

}  // namespace qv
