// Region masks (RoiMaskData, roi_file.h) down-sampled, and copied with or
// without an empty margin around them.
//
// Every builder clears its output first (magic "ROI6.0", sizes 0, pointers
// null) and copies the input's label; `out` is released before it takes
// the result, so it may be the input itself. An input without voxels gives
// 1 and the cleared output; one whose sizes disagree or whose arrays are
// missing gives -1 and the cleared output, as does a failure.
#pragma once

#include "project/image/roi_file.h"

namespace qv {

// Samples the mask: the in-plane factor c and slice factor b are (2, 2) for
// type 1, (3, 3) type 2, (2, 1) type 3, (3, 1) type 4, (1, 1) otherwise.
// The output has nx / c, ny / c and nz / b voxels, each at least 2; column
// i samples input column min(c i, nx - 1), row j row min(c j, ny - 1), slice
// k slice min(b k, nz - 1), with the sampled coordinates.
// Result: 1; -1 a broken input or no memory.
int downsample_roi_mask(const RoiMaskData& in, int type, RoiMaskData& out);

// Without the pad flag an exact copy. With it the margin form
// (roi_mask_margin.h): nx + 16, ny + 8, nz + 8 voxels, each input row copied
// byte for byte to slice s + 4, row r + 4, one byte into the row.
// Result: 1; -1 a broken input, a size too large, or no memory.
int pad_roi_mask(const RoiMaskData& in, int pad, RoiMaskData& out);

}  // namespace qv
