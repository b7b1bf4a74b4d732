// Region masks (RoiMaskData, roi_file.h) refined to two or three times as
// many slices by shape-based interpolation, and the signed distance map of
// one mask slice that the interpolation blends.
//
// The builders follow roi_mask_resampling.h: the output is cleared first and
// takes the input's label; an input without voxels gives 1 and the cleared
// output; a broken input or a failure gives -1 and the cleared output.
#pragma once

#include <cstdint>

#include "project/image/roi_file.h"

namespace qv {

// The signed distance map of slice k into plane[nx ny]: the distance of a
// set pixel to the background minus the distance of a clear pixel to the
// object (the kernel's distance map, automatic method for the set pixels,
// the same method for the clear ones), positive inside, negative outside.
// Result: 1; -1 a broken mask, k outside the volume, or a failed distance
// map (the plane's nx ny pixels are then 0, whatever else of the record is
// broken; nothing for a null plane or a side below 1).
int compute_signed_distance_slice(const RoiMaskData& mask, int32_t k, float* plane);

// Twice the slices: input slice m becomes output slice 2m, and the slice
// between m - 1 and m, at the midpoint of their z, is set where
// A + (D - A) 0.5 >= 0.5, A and D the signed distance maps of m - 1 and m.
// nz' = 2 nz - 1. With the pad flag the result takes the margin form of
// pad_roi_mask (nz' = 2 nz + 7), its margin slices 2, 1.5, 1 and 0.5 input
// spacings before the first slice and after the last.
// Result: 1; -1 a broken input, a size too large, no memory, or a failed
// distance map.
int refine_roi_mask_2x(const RoiMaskData& in, int pad, RoiMaskData& out);

// Three times the slices in the same way: nz' = 3 nz - 2 (3 nz + 6 with the
// margin, whose slices keep the half-spacing steps); input slice m at 3m,
// the two slices between at a third and two thirds of the way, set where
// A + (D - A) / 3 >= 0.5 and A + 2 (D - A) / 3 >= 0.5.
int refine_roi_mask_3x(const RoiMaskData& in, int pad, RoiMaskData& out);

}  // namespace qv
