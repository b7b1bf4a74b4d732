// A region mask as a float occupancy volume, smoothed over the neighbours.
#pragma once

#include "project/image/roi_file.h"

namespace qv {

// The occupancy record: the input's sizes, coordinates and label, with
// row_bytes, mask_rows and mask_slices holding nx, ny and nz and `bits`
// holding nx ny nz float32 in native order (read them with memcpy; the
// record is released by free_roi_mask like any other). The voxels of the
// volume's six faces get their own bit (0.0 or 1.0); each interior voxel
// gets, for type 0, its own bit; for type 1 the mean of its 6 face
// neighbours (count 1/6); type 2 of its 18 face and edge neighbours (the 8
// around it in its slice and the 5-voxel crosses above and below, count
// 1/18); type 3 of all 26 (count 1/26). The voxel itself is not counted in
// types 1-3. Builder conventions as in roi_mask_resampling.h.
// Result: 1; -1 a type other than 0-3, a broken input, or no memory.
int roi_mask_to_fraction(const RoiMaskData& in, int type, RoiMaskData& out);

}  // namespace qv
