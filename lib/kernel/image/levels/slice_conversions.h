// 16-bit slices to float planes (whole, cropped, or clamped to a window) and
// float planes back to 16 bits.
//
// 16-bit planes are int16 storage read as signed (is_signed not 0) or
// unsigned. Results: 1 done; -1 a negative side or a crop outside the plane,
// the output untouched.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// Every pixel of plane[width height] as float into out[width height].
int convert_slice_to_float(const ImageSizeData& size, int32_t is_signed, const int16_t* plane, float* out);

// The rectangle of columns x_range {x0, x1} and rows y_range {y0, y1}
// (inclusive, 0 <= first <= last < side) of plane[width height] as float
// into out[(x1 - x0 + 1) (y1 - y0 + 1)], row-major.
int crop_slice_to_float(const ImageSizeData& size, int32_t is_signed, const int32_t x_range[2],
                        const int32_t y_range[2], const int16_t* plane, float* out);

// Window kinds of clamp_slice_window and extract_volume_plane.
inline constexpr int32_t kWindowPercent = 1;   // percent of an integer range
inline constexpr int32_t kWindowAbsolute = 2;  // the window values themselves

// plane[width height] as float into out[width height], clamped to a window
// (the smaller of its two values is the lower bound whatever their order):
// with kind 1 the bounds are lo + (hi - lo) (w 0.01) of range {lo, hi},
// each computed in double and rounded to float once; with kind 2 the window
// values; any other kind leaves the values as they are.
int clamp_slice_window(const ImageSizeData& size, int32_t is_signed, const int32_t range[2], int32_t kind,
                       const float window[2], const int16_t* plane, float* out);

// plane[width height] truncated toward zero into out[width height],
// saturating at -32768..32767 (signed) or 0..65535 (unsigned, stored as the
// same 16 bits); NaN gives the lower bound.
int convert_float_to_slice(const ImageSizeData& size, int32_t is_signed, const float* plane, int16_t* out);

}  // namespace qv
