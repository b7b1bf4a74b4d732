// Laplacians of a float volume, and the extremum of three plane Laplacians.
// Sums are accumulated in float.
#pragma once

#include "kernel/core/records.h"

namespace qv {

// `out` is zeroed, then each voxel v of the interior gets:
//   type 1 (margin 1): the sum of its 6 face neighbours - 6 v;
//   type 2 (margin 1): the sum of its 18 face and edge neighbours - 18 v;
//   type 3 (margin 1): the sum of all 26 neighbours - 26 v;
//   type 4 (margin 4): the sums of the six 3 x 3 x 3 blocks centred three
//     voxels away along -x, +x, -y, +y, -z, +z, minus 6 x the sum of the
//     3 x 3 x 3 block centred on the voxel.
// Other types leave the zeros. Nothing for a side below 1.
void laplacian_volume(const VolumeSizeData& size, int type, const float* volume, float* out);

// `out` starts as a copy of `volume`; each voxel of the interior (margin 1
// for types 1 and 2, 4 for type 3) gets one of the Laplacians in its three
// planes x = const, y = const and z = const: type 1 the 4 in-plane face
// neighbours - 4 v; type 2 the 8 in-plane neighbours - 8 v; type 3 the four
// 3 x 3 in-plane blocks centred three voxels away along the plane's two axes
// minus 4 x the 3 x 3 in-plane block on the voxel. With the three sorted
// L1 <= L2 <= L3 the voxel becomes L3 when L2 >= 0, else L1. Other types
// leave the copy.
void plane_laplacian_extreme(const VolumeSizeData& size, int type, const float* volume, float* out);

}  // namespace qv
