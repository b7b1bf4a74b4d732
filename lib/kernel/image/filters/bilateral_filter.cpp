/*
 * Smooths a plane by visiting each pixel at least `type` from every edge and weighting its
 * neighbours by a precomputed spatial kernel and by a range term. It writes their weighted mean.
 * Pixels nearer an edge keep the copied input.
 */
#include "kernel/image/filters/bilateral_filter.h"

#include <cmath>

#include "kernel/image/filters/filter_window.h"
#include "kernel/image/levels/gaussian_kernel.h"

namespace qv {

int apply_bilateral_filter(const ImageSizeData& size, int32_t type, const float* in, float* out) {
  if (!start_copy_filter(size, in, out)) return kFilterBadSize;
  if (type < 1 || type > 4) return kFilterUnknownType;
  static constexpr double kSpatialSigma[] = {0.7, 1.4, 2.8, 5.6};
  static constexpr double kRangeSigma[] = {5.0, 10.0, 20.0, 30.0};
  const int reach = type;
  double spatial[WindowOffsets::kCapacity];
  make_gaussian_kernel(reach, &kSpatialSigma[type - 1], spatial);
  const WindowOffsets window = square_window(size.width, reach);
  // square_window lists offsets row by row, so the middle entry is (0, 0). For type 2 the 5 x 5
  // window has 25 entries and the centre is entry 12.
  const int centre = window.count / 2;
  const double range_sigma = kRangeSigma[type - 1];
  const double two_range_variance = 2 * range_sigma * range_sigma;
  for_each_inner_pixel(size, reach, [&](int64_t i) {
    const double centre_value = in[i];
    double weight_sum = 0, value_sum = 0;
    for (int k = 0; k < window.count; ++k) {
      if (k == centre) continue;
      const double v = in[i + window.offset[k]];
      const double weight = spatial[k] * std::exp(-(v - centre_value) * (v - centre_value) / two_range_variance);
      weight_sum += weight;
      value_sum += weight * v;
    }
    out[i] = weight_sum > 0 ? static_cast<float>(value_sum / weight_sum) : in[i];
  });
  return kFilterDone;
}

}  // namespace qv
