#include "kernel/image/filters/smoothing_filters.h"

#include <algorithm>
#include <cstdlib>

#include "kernel/image/filters/filter_window.h"

namespace qv {
namespace {

// The fifth smallest of v[9] after five passes of selection sort (each
// pass swaps the first smallest of the rest into place), NaNs included:
// a NaN never compares smaller, so it stays where it stands.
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

// One column of a 3 x 3 window sorted, and whether it holds a NaN.
struct SortedColumn {
  float low, middle, high;
  bool has_nan;
};

SortedColumn sort_column(float a, float b, float c) {
  const float low = std::min(a, b), high = std::max(a, b);
  return {std::min(low, c), std::max(low, std::min(high, c)), std::max(high, c), a != a || b != b || c != c};
}

float middle_of_three(float a, float b, float c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// The median of a window whose three columns are sorted: sorting the rows
// too leaves it on the anti-diagonal, between the largest of the lows, the
// median of the middles and the smallest of the highs. Without NaNs this is
// the value the selection finds; each column is sorted once for the three
// windows that share it.
float median_of_columns(const SortedColumn& left, const SortedColumn& centre, const SortedColumn& right) {
  return middle_of_three(std::max({left.low, centre.low, right.low}),
                         middle_of_three(left.middle, centre.middle, right.middle),
                         std::min({left.high, centre.high, right.high}));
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
  for (int64_t y = 1; y + 1 < size.height; ++y) {
    const float* above = in + (y - 1) * w;
    const float* row = in + y * w;
    const float* below = in + (y + 1) * w;
    SortedColumn left = sort_column(above[0], row[0], below[0]);
    SortedColumn centre = sort_column(above[1], row[1], below[1]);
    for (int64_t x = 1; x + 1 < w; ++x) {
      const SortedColumn right = sort_column(above[x + 1], row[x + 1], below[x + 1]);
      if (left.has_nan || centre.has_nan || right.has_nan) {
        float v[9] = {above[x - 1], above[x], above[x + 1], row[x - 1],  row[x],
                      row[x + 1],   below[x - 1], below[x], below[x + 1]};
        out[y * w + x] = fifth_smallest(v);
      } else {
        out[y * w + x] = median_of_columns(left, centre, right);
      }
      left = centre;
      centre = right;
    }
  }
  return kFilterDone;
}

int apply_mean_filter(const ImageSizeData& size, int32_t type, const float* in, float* out) {
  if (!start_copy_filter(size, in, out)) return kFilterBadSize;
  if (type != 0 && type != 1) return kFilterUnknownType;
  const int reach = type == 0 ? 1 : 2;
  // The sum times the constant in double, rounded to float once: 0.04f and a
  // float product are each a unit in the last place off on many pixels.
  const double scale = type == 0 ? 1.0 / 9.0 : 0.04;
  const WindowOffsets window = square_window(size.width, reach);
  for_each_inner_pixel(size, reach, [&](int64_t i) {
    double sum = 0;
    for (int k = 0; k < window.count; ++k) sum += in[i + window.offset[k]];
    out[i] = static_cast<float>(sum * scale);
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
