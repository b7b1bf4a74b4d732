// Gradient operators of float planes: the Sobel-type gradient, the
// eight-direction compass filter and the central-difference magnitude. All
// are "clear" filters over the 3 x 3 window (filter_window.h): the outermost
// ring of the output reads 0. Input and output are separate planes.
// Results: 1 done; -1 a negative side (outputs untouched).
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// gx = -v(-1,-1) + v(1,-1) - 2 v(-1,0) + 2 v(1,0) - v(-1,1) + v(1,1) and gy
// the same across rows (bottom minus top); the output is |gx| when
// |gx| >= |gy|, else |gy|.
int apply_sobel_filter(const ImageSizeData& size, const float* in, float* out);

// The largest positive response of eight 3 x 3 compass kernels (direction
// 0 the top row 1 1 1 / 1 -2 1 / -1 -1 -1, then turning in steps of 45
// degrees); 0 when no response is above 0, the first of equal maxima wins.
// `directions` (a byte plane, or null) gets the winning direction 0..7 of
// every pixel, 0 on the ring.
int apply_compass_filter(const ImageSizeData& size, const float* in, float* out, uint8_t* directions);

// sqrt(dx^2 + dy^2) with dx = v(-1,0) - v(1,0) and dy = v(0,-1) - v(0,1)
// (not halved); 0 when dx^2 + dy^2 is not above 1e-20.
int compute_gradient_magnitude(const ImageSizeData& size, const float* in, float* out);

}  // namespace qv
