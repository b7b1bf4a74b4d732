/*
 * Converts between int16-stored slices and float planes. Reading uses grey_value to interpret each
 * int16 as signed or unsigned. clamp_slice_window converts the whole plane first and then clamps
 * out in place. convert_float_to_slice goes back the other way with saturation.
 */
#include "kernel/image/levels/slice_conversions.h"

#include "kernel/core/saturating_cast.h"
#include "kernel/image/levels/slice_window.h"
#include "kernel/image/plane.h"

namespace qv {

int convert_slice_to_float(const ImageSizeData& size, int32_t is_signed, const int16_t* plane, float* out) {
  const int64_t pixels = plane_pixels(size);
  if (pixels < 0) return -1;
  for (int64_t i = 0; i < pixels; ++i) out[i] = static_cast<float>(grey_value(plane[i], is_signed));
  return 1;
}

int crop_slice_to_float(const ImageSizeData& size, int32_t is_signed, const int32_t x_range[2],
                        const int32_t y_range[2], const int16_t* plane, float* out) {
  const int32_t x0 = x_range[0], x1 = x_range[1], y0 = y_range[0], y1 = y_range[1];
  // Every bound is checked before out is written, so a bad crop leaves out untouched; plane_pixels
  // rejects a negative side.
  if (plane_pixels(size) < 0 || x0 < 0 || x0 > x1 || x1 >= size.width || y0 < 0 || y0 > y1 ||
      y1 >= size.height)
    return -1;
  // out is packed densely: x_range {2, 4} with y_range {1, 2} writes 3 * 2 = 6 floats, row by row.
  for (int64_t y = y0; y <= y1; ++y)
    for (int64_t x = x0; x <= x1; ++x)
      *out++ = static_cast<float>(grey_value(plane[pixel_index(size.width, x, y)], is_signed));
  return 1;
}

int clamp_slice_window(const ImageSizeData& size, int32_t is_signed, const int32_t range[2], int32_t kind,
                       const float window[2], const int16_t* plane, float* out) {
  // The only failure is a negative side, and in that case clamp_to_window is never reached.
  if (convert_slice_to_float(size, is_signed, plane, out) != 1) return -1;
  clamp_to_window(plane_pixels(size), range, kind, window, out);
  return 1;
}

int convert_float_to_slice(const ImageSizeData& size, int32_t is_signed, const float* plane, int16_t* out) {
  const int64_t pixels = plane_pixels(size);
  if (pixels < 0) return -1;
  for (int64_t i = 0; i < pixels; ++i) {
    // An unsigned value saturates to 0..65535 and keeps its 16 bits in int16 storage: 40000 is
    // stored as -25536 and reads back as 40000 when treated as unsigned.
    out[i] = is_signed != 0 ? saturating_cast<int16_t>(plane[i])
                            : static_cast<int16_t>(saturating_cast<uint16_t>(plane[i]));
  }
  return 1;
}

}  // namespace qv
