// The margin form of a region mask: 8 clear voxel columns (one byte) before
// and after each row, 4 clear rows before and after each slice and 4 clear
// slices before and after the volume, with coordinates that continue the
// first and last spacing.
#pragma once

#include <cstdint>

#include "project/image/roi_file.h"

namespace qv {

inline constexpr int32_t kMarginColumns = 8;
inline constexpr int32_t kMarginRows = 4;
inline constexpr int32_t kMarginSlices = 4;

// out[steps + i] = in[i]; `steps` coordinates before in[0] at
// in[0] - k step d (k = steps .. 1) and after in[n-1] at in[n-1] + k step d'
// (k = 1 .. steps), d and d' the first and last spacing (0 for a single
// coordinate). `out` holds n + 2 steps.
void extend_coordinates(const double* in, int32_t n, int32_t steps, double step, double* out);

// Copies slice `from` of `in` into slice `to` of `out`, row by row, with
// `margin` rows and one byte of margin columns before it when `margin` is
// set (out's layout then being in's plus the margins), else as it stands.
// The unused low bits of each copied row stay clear.
void place_roi_slice(const RoiMaskData& in, int32_t from, RoiMaskData& out, int32_t to, bool margin);

}  // namespace qv
