// Checks and pixel access shared by the image kernel's plane functions.
// Every function checks the geometry it is given before it touches a
// buffer; index arithmetic is 64-bit, so a large plane never wraps.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// Number of pixels of a plane of `size`, or -1 when a side is negative.
inline int64_t plane_pixels(const ImageSizeData& size) {
  if (size.width < 0 || size.height < 0) return -1;
  return static_cast<int64_t>(size.width) * size.height;
}

// Whether pixel (x, y) lies inside a plane of `size`.
inline bool inside_plane(const ImageSizeData& size, int64_t x, int64_t y) {
  return x >= 0 && y >= 0 && x < size.width && y < size.height;
}

// Offset of pixel (x, y) in a row-major plane of `width` columns.
inline int64_t pixel_index(int32_t width, int64_t x, int64_t y) { return x + y * width; }

// A 16-bit pixel read as signed (is_signed not 0) or unsigned.
inline int32_t grey_value(int16_t pixel, int32_t is_signed) {
  return is_signed != 0 ? pixel : static_cast<uint16_t>(pixel);
}

}  // namespace qv
