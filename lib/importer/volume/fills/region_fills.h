// Region fills of a byte volume: a scan-line fill inside one slice and a
// 3-D fill built from slice fills. Both fill 4-connected regions of the
// voxels that hold the seed's value and change the volume in place.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// Fills the region of slice z holding the seed voxel's value v, 4-connected
// to (x, y), with *new_value (the kernel's span fill on the slice's plane).
// *count gets the voxels changed: 0 when *new_value equals v or the seed
// lies outside the volume (nothing done).
// Result: 1 done, also when nothing was filled; -1 a null pointer, a slice
// too large for the count, or no memory (the fill made so far stays).
int fill_slice_region(const VolumeSizeData& size, int32_t x, int32_t y, int32_t z, const uint8_t* new_value,
                      uint8_t* volume, int32_t* count);

// Fills the voxels equal to the seed's value v that are reached from the
// seed slice to slice through voxels at the same (x, y): the seed slice is
// filled from the seed, then cycles of an upward and a downward sweep fill
// each slice from every voxel of its neighbour that holds *new_value (one
// that held it before the call as well), while a cycle changes anything.
// Result: 1 done, or nothing to do (the seed outside the volume or already
// holding *new_value); -1 a null pointer or no memory (fills made stay).
int fill_volume_region(const VolumeSizeData& size, int32_t x, int32_t y, int32_t z, const uint8_t* new_value,
                       uint8_t* volume);

}  // namespace qv
