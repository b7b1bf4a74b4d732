// One plane cut out of a voxel volume (volume_box.h gives the geometry).
//
// The functions with a box count `position` from the box's start on the
// axis; slice_volume_u8 takes the absolute coordinate. Each sets the output
// size, then allocates the output (the caller frees it with delete[]).
// Result: 1 done; -1 an empty volume, an axis other than 0, 1, 2, a box not
// inside the volume, a position outside the box, or no memory (size 0 x 0,
// image null).
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// The plane at `position` of an 8-bit volume, across `axis`, copied.
int slice_volume_u8(VolumeSizeData size, const uint8_t* volume, int axis, int position, ImageSizeData& out_size,
                    uint8_t*& out_image);

// The plane at `position` inside the box, copied.
int slice_volume_i16(VolumeSizeData size, const int16_t* volume, const int32_t x_range[2], const int32_t y_range[2],
                     const int32_t z_range[2], int axis, int position, ImageSizeData& out_size, int16_t*& out_image);

// The plane at `position` inside the box, each voxel (signed 16-bit when
// is_signed is not 0, else unsigned) mapped through the window {lo, hi}
// (byte_window.h).
int slice_volume_to_u8(VolumeSizeData size, const int16_t* volume, int is_signed, const int32_t x_range[2],
                       const int32_t y_range[2], const int32_t z_range[2], const int32_t window[2], int axis,
                       int position, ImageSizeData& out_size, uint8_t*& out_image);

// The plane at `position` inside the box, each voxel (signed or unsigned by
// is_signed) as a float, exactly.
int slice_volume_to_float(VolumeSizeData size, const int16_t* volume, int is_signed, const int32_t x_range[2],
                          const int32_t y_range[2], const int32_t z_range[2], int axis, int position,
                          ImageSizeData& out_size, float*& out_image);

}  // namespace qv
