// The 16-bit CT volume as float and back, and its resampling along z.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// Each voxel of a 16-bit volume (signed when is_signed is not 0, else
// unsigned) as a float, exactly. Nothing for a side below 1.
void convert_volume_to_float(const VolumeSizeData& size, int is_signed, const int16_t* volume, float* out);

// Each float voxel clamped in float to -32768..32767 (signed) or 0..32767
// (unsigned: never above 32767), then truncated toward zero; NaN gives the
// lower bound. Nothing for a side below 1.
void convert_float_to_volume(const VolumeSizeData& size, int is_signed, const float* volume, int16_t* out);

// Resamples a 16-bit volume (signedness by is_signed) to factor (nz - 1) + 1
// slices: stored slice i lands on slice factor i, and the factor - 1 slices
// between stored slices k and k + 1 are v_k + (v_k+1 - v_k) j / factor in
// float, at positions z_k + (z_k+1 - z_k) j / factor. With the clamp flag
// set, voxels are then held inside the window lo..hi percent of
// range {min, max} (the percentages swapped when reversed): low =
// (max - min) lo 0.01 + min, high alike, both stored as float.
// Outputs: the new size, out_z (nz' doubles) and out_volume (nx ny nz'
// floats), new[] arrays the caller frees with delete[].
// Result: 1; -1 when factor <= 0, a side is below 1, a null input, a size
// too large, or no memory (output size 0 0 0, pointers null).
int resample_volume_slices(int factor, int clamp, const VolumeSizeData& size, const double* z,
                           const float percent[2], int is_signed, const int16_t* volume, const int32_t range[2],
                           VolumeSizeData& out_size, double*& out_z, float*& out_volume);

}  // namespace qv
