// Windows on the grey values of a float plane: a threshold at a percentile
// of the plane's histogram, and a clamp to a window in percent of a range.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// Marks in mask[width height] (cleared first) the top (mode 0) or bottom
// (mode 1) `percent` percent of the plane's values, as found in a histogram
// of 1000 bins of width (max - min) 0.001 (rounded to float once) from the
// minimum. The target is percent width height / 100 (integer division).
// Mode 0 sums the bins from the top down to the first bin n whose sum
// reaches the target (0 if none) and marks v >= min + width n; mode 1 sums
// from the bottom up to the bin i where it reaches the target (1000 if
// never) and marks v <= min + width i. A bin width below 1e-10 in
// magnitude marks nothing.
// Results: 1 done; 0 a mode other than 0 or 1 (mask cleared); -1 a
// negative side (mask untouched).
int threshold_percentile(const ImageSizeData& size, int32_t mode, int32_t percent, const float* plane,
                         uint8_t* mask);

// Clamps plane[width height] in place to the window (two percentages in
// either order, a <= b) of range {lo, hi}: lower = lo + a 0.01 (hi - lo),
// upper = lo + b 0.01 (hi - lo), each rounded to float once. Values below
// the lower bound or not comparable (NaN) become it; values above the upper
// bound become it.
// Results: 1 done; -1 a negative side (plane untouched).
int clamp_percent_window(const ImageSizeData& size, const float window[2], float* plane, const float range[2]);

}  // namespace qv
