// Planes of a 16-bit volume: one plane of any orientation as float,
// stretched along z by linear interpolation; and the thresholding of a float
// plane into one plane of a 1-bit voxel mask.
//
// Orientation 0 is a plane x = const (columns along y, rows along z), 1 a
// plane y = const (columns x, rows z), 2 a plane z = const (columns x, rows
// y). A box is six int32 {x0, y0, z0, x1, y1, z1}, inclusive bounds. A 1-bit
// mask holds each row (y, z) in (nx + 7) / 8 bytes from byte
// (y + ny z) (nx + 7) / 8, voxel x in bit 0x80 >> (x mod 8) of byte x / 8.
// Results: 1 done; -1 a negative volume side, an orientation other than
// 0..2, a box outside the volume or reversed, a stretch below 1, a plane
// index outside the box or the mask, or an output plane too large for an
// int32 side; outputs untouched.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// One plane of the box of voxels[nx ny nz] (16-bit, signedness by
// is_signed) into `plane`, then clamped by the window of window_kind as
// clamp_slice_window does (kind 1 in percent of `range`, 2 absolute).
// Orientation 0 takes the plane x = x0 + index, (y1 - y0 + 1) columns;
// orientation 1 the plane y = y0 + index, (x1 - x0 + 1) columns; both have
// (z1 - z0) stretch + 1 rows, row r at slice s = z0 + r / stretch and
// fraction f = (r mod stretch) / stretch. Orientation 2 is the x-y plane
// (x1 - x0 + 1) x (y1 - y0 + 1) at stretched step index (0 ..
// (z1 - z0) stretch). A value is v(s) when f = 0, else
// v(s) + (v(s + 1) - v(s)) f in float.
int extract_volume_plane(int32_t orientation, int32_t index, int32_t stretch, int32_t window_kind,
                         const float window[2], const VolumeSizeData& volume, const int32_t box[6],
                         int32_t is_signed, const int16_t* voxels, const int32_t range[2], float* plane);

// Marks in `mask` the voxels of one plane whose value in `plane` lies in
// range {lo, hi} (inclusive). Orientation 0 (plane x = index, ny columns
// and nz rows) sets the bits of inside voxels and leaves the others;
// orientations 1 (y = index, nx x nz) and 2 (z = index, nx x ny) write each
// mask row of the plane whole: inside 1, outside 0, and the unused low bits
// of the last byte 0.
int threshold_plane_to_mask(const VolumeSizeData& volume, int32_t orientation, int32_t index,
                            const float* plane, const int32_t range[2], uint8_t* mask);

}  // namespace qv
