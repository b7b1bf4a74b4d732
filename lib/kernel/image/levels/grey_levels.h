// Grey levels to bytes: 16-bit slices scaled by their own extremes, float
// planes scaled by a range or by their extremes or thresholded into a byte
// mask, and the split of values into four levels.
//
// 16-bit planes are int16 storage read as signed (is_signed not 0) or
// unsigned. A range is two int32 {lo, hi}. Scale factors are float32, as the
// suite's other programs compute them: the maximum of some ranges maps to
// 254. Float-to-byte conversions saturate (NaN gives 0).
// Results: 1 done; -1 a negative side or a null value pointer, outputs
// untouched (scalar outputs preset 0).
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// Levels 0..3 of *a and of *b split at 0.25, 0.5 and 0.75 (level 1 from
// 0.25, 2 from 0.5, 3 from 0.75) into levels[0] and levels[1], and the level
// of *a + *b split at 0.5, 1 and 1.5 into *sum_level. The first argument is
// not used.
void quantise_level(int32_t unused, const double* a, const double* b, int32_t* sum_level, int32_t levels[2]);

// Bytes of the 16-bit plane[width height] scaled by its own extremes, which
// go to *min and *max: factor 255 / (max - min) in float (1 when max <=
// min), byte = (v - min) factor truncated toward zero.
int scale_slice_to_bytes(const ImageSizeData& size, int32_t is_signed, const int16_t* plane, uint8_t* bytes,
                         int32_t* min, int32_t* max);

// Bytes of plane[width height] scaled by range {lo, hi}: factor
// 255 / (hi - lo) in float (1 when hi <= lo), byte = (v - lo) factor
// truncated toward zero and clamped to 0..255.
int convert_float_to_bytes(const ImageSizeData& size, const float* plane, const int32_t range[2],
                           uint8_t* bytes);

// Bytes of plane[width height] scaled by its own extremes (from the first
// pixel on), which go to *min and *max: factor 255 / (max - min) when
// max - min > 1e-10, else 1; byte = (v - min) factor truncated toward zero.
int scale_float_to_bytes(const ImageSizeData& size, const float* plane, uint8_t* bytes, float* min,
                         float* max);

// bytes[width height] cleared, then *value where lo <= v <= hi.
int threshold_float_to_bytes(const ImageSizeData& size, const float* plane, const int32_t range[2],
                             const uint8_t* value, uint8_t* bytes);

}  // namespace qv
