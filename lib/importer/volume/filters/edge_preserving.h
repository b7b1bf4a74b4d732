// Edge-preserving smoothing of a float volume: each voxel takes the mean of
// the most uniform of a set of sub-windows around it (the one with the
// smallest range of values; the earlier one on equal ranges), so that a
// voxel next to an edge is averaged with its own side only.
//
// Sub-windows of radius r, in order (offsets from the voxel):
//   centre block (r = 2, 3): the 3 x 3 x 3 cube, 27 samples;
//   six directional, towards -x, +x, -y, +y, -z, +z: the voxel and, for
//     r = 1, the 5-voxel cross on the neighbouring plane (6 samples); for
//     r = 2, 3, the full 3 x 3 plates at distances 1 .. r (19, 28 samples);
//   eight diagonal, towards the octants (-x -y -z), (+x -y -z), (+x +y -z),
//     (-x +y -z), (-x -y +z), (+x -y +z), (+x +y +z), (-x +y +z): the cubes
//     {0,1}^3, {1,2}^3, ... {r-1,r}^3 chained into the octant (8, 15, 22).
// Range and mean are the kernel's (compute_value_range, compute_mean).
#pragma once

#include "kernel/core/records.h"

namespace qv {

// Fills the voxels of output slice `out_slice` (nx ny floats) that lie in
// the interior with margin r in x and y, from `window`: the 2r + 1 slices
// z - r .. z + r of the input volume, one after another.
void edge_preserving_slice_r1(const VolumeSizeData& size, const float* window, float* out_slice);
void edge_preserving_slice_r2(const VolumeSizeData& size, const float* window, float* out_slice);
void edge_preserving_slice_r3(const VolumeSizeData& size, const float* window, float* out_slice);

// `out` starts as a copy of `volume`; radius type 1, 2 or 3 then filters
// each slice z with r <= z <= nz-1-r by the slice function of that radius.
// Other types leave the copy. Nothing for a side below 1.
void filter_volume_edge_preserving(const VolumeSizeData& size, int type, const float* volume, float* out);

}  // namespace qv
