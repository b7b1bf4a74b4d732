#include "kernel/image/filters/smoothing_filters.h"

#include <cstdlib>

#include "kernel/image/filters/filter_window.h"

namespace qv {
namespace {

// The fifth smallest of v[9] after five passes of selection sort (each
// pass swaps the first smallest of the rest into place). Written with
// conditional moves instead of branches: on noisy slices the comparisons
// cannot be predicted.
float fifth_smallest(float v[9]) {
  for (int i = 0; i < 5; ++i) {
    float smallest = v[i];
    int at = i;
    for (int j = i + 1; j < 9; ++j) {
      const bool less = v[j] < smallest;
      smallest = less ? v[j] : smallest;
      at = less ? j : at;
    }
    v[at] = v[i];
    v[i] = smallest;
  }
  return v[4];
}

// Smoothing weights by (|dx|, |dy|), symmetric, for reaches 1 to 3.
constexpr double kGauss3[2][2] = {{0.331911, 0.122103}, {0.122103, 0.044919}};
constexpr double kGauss5[3][3] = {
    {0.092198, 0.071804, 0.033918}, {0.071804, 0.055921, 0.026415}, {0.033918, 0.026415, 0.012478}};
constexpr double kGauss7[4][4] = {{0.032434, 0.03043, 0.025131, 0.018269},
                                  {0.03043, 0.02855, 0.023578, 0.017141},
                                  {0.025131, 0.023578, 0.019472, 0.014156},
                                  {0.018269, 0.017141, 0.014156, 0.010291}};

double gaussian_weight(int reach, int dx, int dy) {
  dx = std::abs(dx);
  dy = std::abs(dy);
  return reach == 1 ? kGauss3[dx][dy] : reach == 2 ? kGauss5[dx][dy] : kGauss7[dx][dy];
}

}  // namespace

int apply_median_filter(const ImageSizeData& size, const float* in, float* out) {
  if (!start_copy_filter(size, in, out)) return kFilterBadSize;
  const int64_t w = size.width;
  for_each_inner_pixel(size, 1, [&](int64_t i) {
    const float* above = in + i - w - 1;
    const float* row = in + i - 1;
    const float* below = in + i + w - 1;
    float v[9] = {above[0], above[1], above[2], row[0], row[1], row[2], below[0], below[1], below[2]};
    out[i] = fifth_smallest(v);
  });
  return kFilterDone;
}

int apply_mean_filter(const ImageSizeData& size, int32_t type, const float* in, float* out) {
  if (!start_copy_filter(size, in, out)) return kFilterBadSize;
  if (type != 0 && type != 1) return kFilterUnknownType;
  const int reach = type == 0 ? 1 : 2;
  const float scale = type == 0 ? 1.0f / 9.0f : 0.04f;
  const WindowOffsets window = square_window(size.width, reach);
  for_each_inner_pixel(size, reach, [&](int64_t i) {
    float sum = 0;
    for (int k = 0; k < window.count; ++k) sum += in[i + window.offset[k]];
    out[i] = sum * scale;
  });
  return kFilterDone;
}

int apply_gaussian_filter(const ImageSizeData& size, int32_t type, const float* in, float* out) {
  if (!start_copy_filter(size, in, out)) return kFilterBadSize;
  if (type < 1 || type > 3) return kFilterUnknownType;
  const int reach = type;
  const WindowOffsets window = square_window(size.width, reach);
  double weights[WindowOffsets::kCapacity];
  for (int dy = -reach, k = 0; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) weights[k++] = gaussian_weight(reach, dx, dy);
  for_each_inner_pixel(size, reach, [&](int64_t i) {
    double sum = 0;
    for (int k = 0; k < window.count; ++k) sum += weights[k] * in[i + window.offset[k]];
    out[i] = static_cast<float>(sum);
  });
  return kFilterDone;
}

}  // namespace qv
