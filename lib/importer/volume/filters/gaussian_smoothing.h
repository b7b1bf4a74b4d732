// Gaussian smoothing of a float volume over a 3 x 3 x 3 or 5 x 5 x 5 cube.
#pragma once

#include "kernel/core/records.h"

namespace qv {

// The weights depend only on the squared length d2 of the offset: they are
// exp(-d2 / (2 sigma^2)) normalised over the cube, sigma 0.7 for 3 x 3 x 3
// and 1.4 for 5 x 5 x 5, rounded to six decimals.
//
// `out` starts as a copy of `volume`; type 1 replaces each voxel of the
// interior with margin 1 by the 3 x 3 x 3 weighted sum, type 2 each voxel
// of the interior with margin 2 by the 5 x 5 x 5 weighted sum, each sum
// accumulated in float in the order z offset, y offset, x offset. Other
// types leave the copy. Nothing for a side below 1.
void smooth_volume_gaussian(const VolumeSizeData& size, int type, const float* volume, float* out);

}  // namespace qv
