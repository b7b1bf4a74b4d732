// Majority filtering of the mask bit (bit 0) of a byte volume.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// Type 0 clears every bit but bit 0 of every voxel. Types 1, 2, 3 visit the
// interior with margin 1 in storage order and count the voxels with bit 0
// set among the voxel and its 6 face neighbours (type 1, 7 voxels), its 18
// face and edge neighbours (type 2, 19) or all 26 (type 3, 27); a count
// above 3, 9 or 13 sets the voxel to 3 at once, so a voxel set earlier in
// the visit counts as set for the voxels after it. Finally every voxel
// becomes 1 where it holds 3 and 0 elsewhere (border voxels too). Other
// types, or a side below 1, change nothing.
void majority_filter_mask(const VolumeSizeData& size, int type, uint8_t* volume);

}  // namespace qv
