// The window loop shared by the slice filters. A filter whose window reaches
// `border` pixels from its centre computes only the pixels at least that far
// from every edge; the output's other pixels keep what the filter's first
// step put there: the input ("copy" filters) or 0 ("clear" filters).
#pragma once

#include <algorithm>
#include <cstdint>

#include "kernel/core/records.h"
#include "kernel/image/plane.h"

namespace qv {

// Result codes of the filters.
inline constexpr int kFilterDone = 1;
inline constexpr int kFilterUnknownType = 0;  // output left as the first step made it
inline constexpr int kFilterBadSize = -1;

// Offset of (dx, dy) from a pixel of a plane `width` columns wide.
inline int64_t window_offset(int32_t width, int dx, int dy) {
  return dx + static_cast<int64_t>(dy) * width;
}

// Pixel offsets of a window of at most 9 x 9 pixels, without allocation.
struct WindowOffsets {
  static constexpr int kCapacity = 81;
  int64_t offset[kCapacity];
  int count = 0;
  void add(int32_t width, int dx, int dy) { offset[count++] = window_offset(width, dx, dy); }
};

// Offsets of every (dx, dy) of a square window of radius `reach` (at most
// 4), row by row from the top left.
inline WindowOffsets square_window(int32_t width, int reach) {
  WindowOffsets window;
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) window.add(width, dx, dy);
  return window;
}

// Calls at(index) for every pixel at least `border` from each edge.
template <class At>
void for_each_inner_pixel(const ImageSizeData& size, int border, At at) {
  for (int64_t y = border; y < static_cast<int64_t>(size.height) - border; ++y) {
    const int64_t row = y * size.width;
    for (int64_t x = border; x < static_cast<int64_t>(size.width) - border; ++x) at(row + x);
  }
}

// The first step of a copy filter (copy the input) or a clear filter
// (zeros); false when a side is negative.
inline bool start_copy_filter(const ImageSizeData& size, const float* in, float* out) {
  const int64_t pixels = plane_pixels(size);
  if (pixels < 0) return false;
  std::copy(in, in + pixels, out);
  return true;
}
inline bool start_clear_filter(const ImageSizeData& size, float* out) {
  const int64_t pixels = plane_pixels(size);
  if (pixels < 0) return false;
  std::fill(out, out + pixels, 0.0f);
  return true;
}

}  // namespace qv
