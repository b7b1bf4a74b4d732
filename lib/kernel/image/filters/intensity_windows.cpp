#include "kernel/image/filters/intensity_windows.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/core/saturating_cast.h"
#include "kernel/image/plane.h"

namespace qv {

int threshold_percentile(const ImageSizeData& size, int32_t mode, int32_t percent, const float* plane,
                         uint8_t* mask) {
  const int64_t pixels = plane_pixels(size);
  if (pixels < 0) return -1;
  std::fill(mask, mask + pixels, uint8_t{0});
  if (mode != 0 && mode != 1) return 0;
  if (pixels == 0) return 1;
  const int64_t target = static_cast<int64_t>(percent) * pixels / 100;
  float min = plane[0], max = plane[0];
  for (int64_t i = 1; i < pixels; ++i) {
    if (plane[i] < min) min = plane[i];
    if (plane[i] > max) max = plane[i];
  }
  // In double, rounded once: a float product with 0.001f can round a unit
  // in the last place up, and an integer value on a bin edge then falls
  // into the bin below.
  const float bin_width = static_cast<float>((static_cast<double>(max) - min) * 0.001);
  if (!(std::fabs(bin_width) >= 1e-10)) return 1;

  constexpr int kBins = 1000;
  int64_t histogram[kBins] = {};
  for (int64_t i = 0; i < pixels; ++i) ++histogram[saturating_cast<int>((plane[i] - min) / bin_width, 0, kBins - 1)];
  int64_t sum = 0;
  if (mode == 0) {
    int n = kBins - 1;
    for (; n > 0; --n) {
      sum += histogram[n];
      if (sum >= target) break;
    }
    const float threshold = min + bin_width * static_cast<float>(n);
    for (int64_t i = 0; i < pixels; ++i) mask[i] = plane[i] >= threshold;
  } else {
    int i = 0;
    for (; i < kBins; ++i) {
      sum += histogram[i];
      if (sum >= target) break;
    }
    const float threshold = min + bin_width * static_cast<float>(i);
    for (int64_t p = 0; p < pixels; ++p) mask[p] = plane[p] <= threshold;
  }
  return 1;
}

int clamp_percent_window(const ImageSizeData& size, const float window[2], float* plane, const float range[2]) {
  const int64_t pixels = plane_pixels(size);
  if (pixels < 0) return -1;
  const float a = std::min(window[0], window[1]), b = std::max(window[0], window[1]);
  // Each bound in double, rounded once, as the slice window's bounds.
  const double lo = range[0], span = static_cast<double>(range[1]) - range[0];
  const float lower = static_cast<float>(lo + a * 0.01 * span), upper = static_cast<float>(lo + b * 0.01 * span);
  for (int64_t i = 0; i < pixels; ++i) {
    if (!(plane[i] >= lower))
      plane[i] = lower;
    else if (plane[i] > upper)
      plane[i] = upper;
  }
  return 1;
}

}  // namespace qv
