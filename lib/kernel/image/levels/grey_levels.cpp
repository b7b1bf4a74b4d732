/*
 * Maps 16-bit slices and float planes to bytes and splits values into four levels. The scaling
 * functions share one pattern: find the low and high values, either from the plane or from a given
 * range, form a float factor that stretches the span to 255, and pass (v - low) * factor through
 * the saturating to_byte. grey_value reads each int16 as signed or unsigned according to
 * is_signed. The scalar outputs are set to 0 first, so an empty plane reports 0 and 0.
 */
#include "kernel/image/levels/grey_levels.h"

#include <algorithm>

#include "kernel/core/saturating_cast.h"
#include "kernel/image/plane.h"

namespace qv {
namespace {

int32_t level_of(double v, double step) {
  // The thresholds are inclusive: with step 0.25, v = 0.5 gives 2 and v = 0.7499 gives 2.
  return v >= 3 * step ? 3 : v >= 2 * step ? 2 : v >= step ? 1 : 0;
}

uint8_t to_byte(float v) { return saturating_cast<uint8_t>(v, 0, 255); }

}  // namespace

void quantise_level(int32_t, const double* a, const double* b, int32_t* sum_level, int32_t levels[2]) {
  levels[0] = level_of(*a, 0.25);
  levels[1] = level_of(*b, 0.25);
  *sum_level = level_of(*a + *b, 0.5);
}

int scale_slice_to_bytes(const ImageSizeData& size, int32_t is_signed, const int16_t* plane, uint8_t* bytes,
                         int32_t* min, int32_t* max) {
  *min = *max = 0;
  const int64_t pixels = plane_pixels(size);
  if (pixels < 0) return -1;
  if (pixels == 0) return 1;
  // The extremes are seeded from the first pixel, which is why an empty plane returns before this
  // line.
  int32_t lo = grey_value(plane[0], is_signed), hi = lo;
  for (int64_t i = 1; i < pixels; ++i) {
    const int32_t v = grey_value(plane[i], is_signed);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  *min = lo;
  *max = hi;
  // The factor is float, so the maximum value's product may fall just below 255 and truncate to
  // 254.
  const float factor = hi > lo ? 255.0f / static_cast<float>(hi - lo) : 1.0f;
  for (int64_t i = 0; i < pixels; ++i)
    bytes[i] = to_byte(static_cast<float>(grey_value(plane[i], is_signed) - lo) * factor);
  return 1;
}

int convert_float_to_bytes(const ImageSizeData& size, const float* plane, const int32_t range[2],
                           uint8_t* bytes) {
  const int64_t pixels = plane_pixels(size);
  if (pixels < 0) return -1;
  // The span is computed in int64, so hi - lo cannot overflow, for example with range {-2^31, 2^31
  // - 1}.
  const int64_t span = static_cast<int64_t>(range[1]) - range[0];
  const float factor = span > 0 ? 255.0f / static_cast<float>(span) : 1.0f;
  const float lo = static_cast<float>(range[0]);
  for (int64_t i = 0; i < pixels; ++i) bytes[i] = to_byte((plane[i] - lo) * factor);
  return 1;
}

int scale_float_to_bytes(const ImageSizeData& size, const float* plane, uint8_t* bytes, float* min,
                         float* max) {
  *min = *max = 0;
  const int64_t pixels = plane_pixels(size);
  if (pixels < 0) return -1;
  if (pixels == 0) return 1;
  float lo = plane[0], hi = plane[0];
  for (int64_t i = 1; i < pixels; ++i) {
    if (plane[i] < lo) lo = plane[i];
    if (plane[i] > hi) hi = plane[i];
  }
  *min = lo;
  *max = hi;
  // On a near-uniform plane the factor is 1, so every pixel maps to about (v - min), which is 0
  // when the plane is uniform.
  const float factor = hi - lo > 1e-10 ? 255.0f / (hi - lo) : 1.0f;
  for (int64_t i = 0; i < pixels; ++i) bytes[i] = to_byte((plane[i] - lo) * factor);
  return 1;
}

int threshold_float_to_bytes(const ImageSizeData& size, const float* plane, const int32_t range[2],
                             const uint8_t* value, uint8_t* bytes) {
  const int64_t pixels = plane_pixels(size);
  if (pixels < 0 || !value) return -1;
  const float lo = static_cast<float>(range[0]), hi = static_cast<float>(range[1]);
  // Both comparisons are false for NaN, so a NaN pixel gets 0.
  for (int64_t i = 0; i < pixels; ++i) bytes[i] = lo <= plane[i] && plane[i] <= hi ? *value : 0;
  return 1;
}

}  // namespace qv
