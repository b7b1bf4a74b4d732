// The out-of-core component fill of a voxel-mask file: only the component
// of set voxels that holds the seed stays set. The filled voxels go through
// a work file of packed planes (packed_planes.h), one bit per voxel, of
// which at most three slices are in memory at a time beside the mask.
#pragma once

#include <cstdint>
#include <string>

#include "importer/volume/masks/mask_bits.h"
#include "kernel/core/records.h"

namespace qv {

// Keeps the component of the seed voxel (x, y, z) of the packed mask `bits`:
// the mask, opened first when `open_first` is nonzero (as
// open_mask_work_file opens a work file; the opened mask is kept in the work
// file), is filled from the seed as fill_volume_region fills a byte volume
// whose set voxels are 1, the seed slice from the seed and the other slices
// from the set voxels next to a filled one; the filled voxels are kept in a
// new work file beside `mask_path`, held while in use (held_files.h). The
// file `mask_path` is then written anew (atomic replace) with the filled
// voxels set, the given header value and coordinates x[nx], y[ny], z[nz].
// The work file is removed whatever the outcome; the work files and staged
// masks that killed fills of the same mask left are removed first.
// Result: 1 done; 0 the seed lies outside the volume or its bit is clear
// (nothing written); -1 a mask size that is not the volume's, a null array,
// or a failed create, read, write or allocation (the mask file as it was).
int fill_mask_component_file(const uint8_t* bits, const VolumeSizeData& size, const MaskSizeData& mask_size,
                             int32_t header_value, const double* x, const double* y, const double* z,
                             int open_first, int32_t seed_x, int32_t seed_y, int32_t seed_z,
                             const std::string& mask_path);

}  // namespace qv
