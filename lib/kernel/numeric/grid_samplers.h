// Trilinear sampling of 8-bit and 16-bit voxel volumes and bilinear sampling
// of a 2-D int grid, on rectilinear grids: each axis has its own strictly
// ascending float coordinates (one per voxel), so cells may differ in size.
//
// Outside an axis the sample clamps to the end cell: past the last
// coordinate it takes the last voxel, before the first (or at a coordinate
// that compares with nothing) the first. An axis of one coordinate is
// constant along it; an axis of none (or a negative count) has no voxel
// and the sample is 0.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// Trilinear sample of voxels[nx·ny·nz] at `point`, with xs[nx], ys[ny] and
// zs[nz] the grid coordinates. Corner products are rounded to float once
// and summed in float; the sum is truncated toward zero and clamped to
// 0..255. Returns that value and writes it to *out.
int sample_volume_u8(const Point3fData& point, const VolumeSizeData& size, const uint8_t* voxels, const float* xs,
                     const float* ys, const float* zs, uint8_t* out);

// The same over 16-bit voxels, read as signed when is_signed is non-zero and
// as unsigned otherwise. *out is the float sum widened to double, neither
// rounded nor clamped.
void sample_volume_i16(const Point3fData& point, const VolumeSizeData& size, const int16_t* voxels, int is_signed,
                       const float* xs, const float* ys, const float* zs, double* out);

// Bilinear sample at point[2] (x, y) of values[sizes[0]·sizes[1]] (x
// fastest), with xs[sizes[0]] and ys[sizes[1]] the grid coordinates; float
// sum of corner products widened to double.
void sample_grid_2d(const float* point, const int32_t* sizes, const int32_t* values, const float* xs,
                    const float* ys, double* out);

}  // namespace qv
