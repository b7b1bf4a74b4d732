// The edge-preserving smoothing filter of float planes: each pixel becomes
// the mean of the most uniform of several sub-windows around it, so that
// smoothing never reaches across an edge. A "copy" filter
// (filter_window.h). Input and output are separate planes.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// For each pixel, the range (max - min) and the mean of every sub-window
// (compute_value_range, compute_mean); the output is the mean of the one
// with the smallest range, the first in order on ties. Offsets (dx, dy):
//   type 1, reach 1, eight windows of four: W0 the centre and the left
//     column (0,0) (-1,-1) (-1,0) (-1,1); W1 its mirror in x; W2 the centre
//     and the top row (0,0) (-1,-1) (0,-1) (1,-1); W3 its mirror in y; W4
//     the upper-left square (0,-1) (0,0) (-1,-1) (-1,0); W5 its mirror in x,
//     W6 in x and y, W7 in y;
//   type 2, reach 2, nine windows: W0 the 3 x 3 square; W1 the left seven
//     (0,0) (-1,-1) (-1,0) (-1,1) (-2,-1) (-2,0) (-2,1); W2 its mirror in
//     x; W3 its transpose (top); W4 the transpose mirrored in y (bottom);
//     W5 the upper-left seven (0,-1) (0,0) (-1,-2) (-1,-1) (-1,0) (-2,-2)
//     (-2,-1); W6 its mirror in x, W7 in x and y, W8 in y;
//   type 3, reach 3: as type 2 with the left window extended by (-3,-1)
//     (-3,0) (-3,1) and the upper-left window (0,-1) (0,0) (-1,-2) (-1,-1)
//     (-1,0) (-2,-3) (-2,-2) (-2,-1) (-3,-3) (-3,-2).
// Results: 1 done; 0 a type outside 1..3 (the output is the copy); -1 a
// negative side.
int apply_edge_preserving_filter(const ImageSizeData& size, int32_t type, const float* in, float* out);

}  // namespace qv
