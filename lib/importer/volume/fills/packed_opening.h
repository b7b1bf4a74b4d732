// The opening of a packed mask with the six face neighbours, word-parallel:
// the same erosion, then dilation, of the interior voxels as
// open_mask_work_file does on a work file, done on the caller's mask bits
// as they are streamed out slice by slice.
#pragma once

#include <cstdint>
#include <functional>

#include "importer/volume/masks/mask_bits.h"
#include "importer/volume/masks/packed_planes.h"
#include "kernel/core/records.h"

namespace qv {

// Opens the mask `bits` (layout `mask`, checked by the caller) and hands the
// opened plane (packed_planes.h) of each slice z = 0 .. nz - 1 in order to
// take(z, plane); a false from take stops the walk. Only interior voxels
// (1 <= x <= nx - 2, 1 <= y <= ny - 2, 1 <= z <= nz - 2) change: those set
// with a clear face neighbour are cleared, then those clear with a set face
// neighbour in the eroded mask are set. Seven planes are held in memory.
// Result: true when every slice was taken. Throws std::bad_alloc.
bool for_each_opened_plane(const uint8_t* bits, const VolumeSizeData& size, const MaskSizeData& mask,
                           const std::function<bool(int32_t, const uint64_t*)>& take);

}  // namespace qv
