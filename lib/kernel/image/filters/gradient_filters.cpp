/*
 * Computes three gradient responses on the 3 x 3 neighbourhood. Each one first zeros the output,
 * then writes only pixels at least one from every edge, reading the neighbours by index offsets
 * from the centre.
 */
#include "kernel/image/filters/gradient_filters.h"

#include <algorithm>
#include <cmath>

#include "kernel/image/filters/filter_window.h"

namespace qv {
namespace {

// The compass kernels, rows top to bottom, each left to right.
constexpr float kCompass[8][9] = {
    {1, 1, 1, 1, -2, 1, -1, -1, -1},  {1, 1, 1, 1, -2, -1, 1, -1, -1}, {1, 1, -1, 1, -2, -1, 1, 1, -1},
    {1, -1, -1, 1, -2, -1, 1, 1, 1},  {-1, -1, -1, 1, -2, 1, 1, 1, 1}, {-1, -1, 1, -1, -2, 1, 1, 1, 1},
    {-1, 1, 1, -1, -2, 1, -1, 1, 1},  {1, 1, 1, -1, -2, 1, -1, -1, 1},
};

}  // namespace

int apply_sobel_filter(const ImageSizeData& size, const float* in, float* out) {
  if (!start_clear_filter(size, out)) return kFilterBadSize;
  const int64_t w = size.width;
  for_each_inner_pixel(size, 1, [&](int64_t i) {
    const float* a = in + i - w;  // row above, centred
    const float* c = in + i;
    const float* b = in + i + w;  // row below
    const float gx = -a[-1] + a[1] - 2 * c[-1] + 2 * c[1] - b[-1] + b[1];
    const float gy = -a[-1] - 2 * a[0] - a[1] + b[-1] + 2 * b[0] + b[1];
    out[i] = std::fabs(gx) >= std::fabs(gy) ? std::fabs(gx) : std::fabs(gy);
  });
  return kFilterDone;
}

int apply_compass_filter(const ImageSizeData& size, const float* in, float* out, uint8_t* directions) {
  if (!start_clear_filter(size, out)) return kFilterBadSize;
  if (directions) std::fill(directions, directions + plane_pixels(size), uint8_t{0});
  // The offsets run row by row from the top left, matching the order of each kCompass row of nine,
  // so index k pairs a kernel weight with its pixel.
  const WindowOffsets window = square_window(size.width, 1);
  for_each_inner_pixel(size, 1, [&](int64_t i) {
    // Starting at 0 with a strict > leaves 0 and direction 0 wherever every response is 0 or
    // below, and it keeps the first of equal maxima. Each kernel's weights sum to 0, so a constant
    // plane gives 0.
    float best = 0;
    uint8_t best_direction = 0;
    for (uint8_t d = 0; d < 8; ++d) {
      float response = 0;
      for (int k = 0; k < 9; ++k) response += kCompass[d][k] * in[i + window.offset[k]];
      if (response > best) {
        best = response;
        best_direction = d;
      }
    }
    out[i] = best;
    if (directions) directions[i] = best_direction;
  });
  return kFilterDone;
}

int compute_gradient_magnitude(const ImageSizeData& size, const float* in, float* out) {
  if (!start_clear_filter(size, out)) return kFilterBadSize;
  const int64_t w = size.width;
  for_each_inner_pixel(size, 1, [&](int64_t i) {
    const float dx = in[i - 1] - in[i + 1];
    const float dy = in[i - w] - in[i + w];
    const float squared = dx * dx + dy * dy;
    // The comparison is made in double. Below the cutoff the square root is skipped and the pixel
    // reads 0.
    out[i] = squared > 1e-20 ? std::sqrt(squared) : 0.0f;
  });
  return kFilterDone;
}

}  // namespace qv
