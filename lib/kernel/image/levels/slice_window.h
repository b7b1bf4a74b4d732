// The window clamp shared by the slice conversions and the volume planes.
#pragma once

#include <algorithm>
#include <cstdint>

#include "kernel/image/levels/slice_conversions.h"

namespace qv {

// Clamps values[count] in place to the window of `kind` (see
// clamp_slice_window); other kinds change nothing.
inline void clamp_to_window(int64_t count, const int32_t range[2], int32_t kind, const float window[2],
                            float* values) {
  if (kind != kWindowPercent && kind != kWindowAbsolute) return;
  float lower = std::min(window[0], window[1]), upper = std::max(window[0], window[1]);
  if (kind == kWindowPercent) {
    // In double, rounded once: a float product with 0.01f loses a unit in
    // the last place (47799.996 for 47800) and a bound on an integer value
    // then converts back one below it.
    const double lo = range[0], span = static_cast<double>(range[1]) - range[0];
    lower = static_cast<float>(lo + span * (lower * 0.01));
    upper = static_cast<float>(lo + span * (upper * 0.01));
  }
  for (int64_t i = 0; i < count; ++i) {
    if (values[i] < lower)
      values[i] = lower;
    else if (values[i] > upper)
      values[i] = upper;
  }
}

}  // namespace qv
