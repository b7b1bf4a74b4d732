// The mean of a float plane over a disc.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// Into *mean: the mean of the pixels (x, y) of plane[width height] with
// (x - cx)^2 + (y - cy)^2 <= radius^2, with the centre's value counted once
// more (it weighs twice); a centre outside the plane is not counted extra,
// and pixels outside the plane are not counted at all.
// Results: 1 done; 0 no pixel of the disc lies in the plane (*mean 0);
// -1 a negative radius or side (*mean 0).
int compute_disc_mean(const ImageSizeData& size, const float* plane, int32_t cx, int32_t cy, int32_t radius,
                      double* mean);

}  // namespace qv
