// Maximum-intensity projections: a run of planes of a voxel volume folded
// into one image by the maximum along an axis (volume_box.h gives the
// geometry). The maximum does not depend on the order the voxels are seen
// in, so each function reads the volume once, in storage order.
//
// Positions count from the box's start on the axis (project_volume_u8 has
// no box: they are absolute). Each function sets the output size, then
// allocates the output (the caller frees it with delete[]).
// Result: 1 done; -1 an empty volume, an axis other than 0, 1, 2, a box not
// inside the volume, a first position outside the box, a last position past
// it, or no memory (the image is then null; the size is 0 x 0 unless the
// allocation failed).
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// The maximum along `axis` over positions first..last inside the box:
// signed 16-bit comparison when is_signed is not 0, else unsigned. With
// last < first the image is the plane at first.
int KTvols_slice_volume2img(VolumeSizeData size, const int16_t* volume, int is_signed, const int32_t x_range[2],
                            const int32_t y_range[2], const int32_t z_range[2], int axis, int first, int last,
                            ImageSizeData& out_size, int16_t*& out_image);

// As KTvols_slice_volume2img on the voxels mapped through the window {lo,
// hi} (byte_window.h): the maximum of the mapped bytes.
int project_volume_to_u8(VolumeSizeData size, const int16_t* volume, int is_signed, const int32_t x_range[2],
                         const int32_t y_range[2], const int32_t z_range[2], const int32_t window[2], int axis,
                         int first, int last, ImageSizeData& out_size, uint8_t*& out_image);

// The maximum along `axis` over positions first..last of an 8-bit volume,
// starting from zero and comparing bytes as signed: bytes 128-255 rank below
// 0 and never show, so label volumes show their labels of bits 0-6. With
// last < first the image stays zero.
int project_volume_u8(VolumeSizeData size, const uint8_t* volume, int axis, int first, int last,
                      ImageSizeData& out_size, uint8_t*& out_image);

// The three projections a CT volume file keeps, in one pass: the maxima
// along x, y and z over the whole box, as KTvols_slice_volume2img gives them
// with first 0 and last the box's extent - 1. out_sizes[a] and out_images[a]
// receive the projection along axis a.
// A large box is walked in bands of slices on the work threads.
// Result: 1 done; -1 as above (every image null).
int project_volume_all_axes(VolumeSizeData size, const int16_t* volume, int is_signed, const int32_t x_range[2],
                            const int32_t y_range[2], const int32_t z_range[2], ImageSizeData out_sizes[3],
                            int16_t* out_images[3]);

}  // namespace qv
