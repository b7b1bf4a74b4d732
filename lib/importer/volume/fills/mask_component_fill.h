// The out-of-core component fill of a voxel-mask file: only the component
// of set voxels that holds the seed stays set. The mask goes through a raw
// work file (work_file.h), one byte per voxel, of which at most three
// slices are in memory at a time.
#pragma once

#include <cstdint>
#include <string>

#include "importer/volume/masks/mask_bits.h"
#include "kernel/core/records.h"

namespace qv {

// Keeps the component of the seed voxel (x, y, z) of the packed mask `bits`:
// the mask is unpacked into a new work file beside `mask_path` (set voxels
// 1), opened first when `open_first` is nonzero (open_mask_work_file), then
// filled with 128 from the seed as fill_volume_region fills, the seed slice
// from the seed and the other slices from the set voxels (1) next to a
// filled one. The file `mask_path` is then written anew (atomic replace)
// with the filled voxels set, the given header value and coordinates
// x[nx], y[ny], z[nz]. The work file is removed whatever the outcome.
// Result: 1 done; 0 the seed lies outside the volume or its bit is clear
// (nothing written); -1 a mask size that is not the volume's, a null array,
// or a failed create, read, write or allocation (the mask file as it was).
int fill_mask_component_file(const uint8_t* bits, const VolumeSizeData& size, const MaskSizeData& mask_size,
                             int32_t header_value, const double* x, const double* y, const double* z,
                             int open_first, int32_t seed_x, int32_t seed_y, int32_t seed_z,
                             const std::string& mask_path);

}  // namespace qv
