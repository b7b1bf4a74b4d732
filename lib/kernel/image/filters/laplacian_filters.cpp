/*
 * Computes Laplacian responses of float planes, marks sign changes around pixels, and subtracts a
 * weighted second plane from an input with clamping. Each window is a list of flat offsets built
 * from the width by square_window or wide_ring, so the neighbours of pixel i are in[i + offset].
 * The Laplacians and the zero crossings clear the output first and then write only the pixels that
 * for_each_inner_pixel visits at the window's reach. subtract_weighted starts from a copy of the
 * input and overwrites only the pixels its mode selects.
 */
#include "kernel/image/filters/laplacian_filters.h"

#include <cstdlib>

#include "kernel/image/filters/filter_window.h"

namespace qv {
namespace {

// The ring of a wide Laplacian: for type 3 the arms of the cross beyond the
// 3 x 3 block, for type 4 the whole 9 x 9 window beyond it.
WindowOffsets wide_ring(int32_t width, int32_t type) {
  WindowOffsets ring;
  for (int dy = -4; dy <= 4; ++dy) {
    for (int dx = -4; dx <= 4; ++dx) {
      const int ax = std::abs(dx), ay = std::abs(dy);
      // The 3 x 3 block is left out of the ring because it is weighted as a whole by block_sum.
      if (ax <= 1 && ay <= 1) continue;
      // Type 3 keeps 3 rows by 6 columns plus 6 rows by 3 columns, 36 offsets; type 4 keeps all 81
      // - 9 = 72.
      if (type == 4 || ax <= 1 || ay <= 1) ring.add(width, dx, dy);
    }
  }
  return ring;
}

bool negative(float v) { return !(v >= 0); }

}  // namespace

int apply_laplacian_filter(const ImageSizeData& size, int32_t type, const float* in, float* out) {
  if (!start_clear_filter(size, out)) return kFilterBadSize;
  const int64_t w = size.width;
  const WindowOffsets block = square_window(size.width, 1);
  // This sum includes the centre and is used only by types 3 and 4.
  auto block_sum = [&](int64_t i) {
    float sum = 0;
    for (int k = 0; k < block.count; ++k) sum += in[i + block.offset[k]];
    return sum;
  };
  switch (type) {
    case 1:
      for_each_inner_pixel(size, 1, [&](int64_t i) {
        out[i] = in[i - 1] + in[i + 1] + in[i - w] + in[i + w] - 4 * in[i];
      });
      return kFilterDone;
    case 2:
      for_each_inner_pixel(size, 1, [&](int64_t i) {
        float sum = 0;
        for (int k = 0; k < block.count; ++k)
          if (block.offset[k] != 0) sum += in[i + block.offset[k]];
        out[i] = sum - 8 * in[i];
      });
      return kFilterDone;
    case 3:
    case 4: {
      const WindowOffsets ring = wide_ring(size.width, type);
      // These weights balance the ring against the 9-pixel block: 36 - 4 * 9 = 0 and 72 - 8 * 9 =
      // 0, so a constant plane gives 0.
      const float block_weight = type == 3 ? 4.0f : 8.0f;
      // A reach of 4 keeps every ring offset inside the plane.
      for_each_inner_pixel(size, 4, [&](int64_t i) {
        float sum = 0;
        for (int k = 0; k < ring.count; ++k) sum += in[i + ring.offset[k]];
        out[i] = sum - block_weight * block_sum(i);
      });
      return kFilterDone;
    }
    default:
      return kFilterUnknownType;
  }
}

int mark_zero_crossings(const ImageSizeData& size, int32_t type, const float* in, float* out) {
  if (!start_clear_filter(size, out)) return kFilterBadSize;
  if (type == 4) {
    // Border pixels are included, so the cleared border is overwritten too.
    for (int64_t i = 0, n = plane_pixels(size); i < n; ++i) out[i] = negative(in[i]) ? 1.0f : 0.0f;
    return kFilterDone;
  }
  if (type < 1 || type > 3) return kFilterUnknownType;
  // Type 3 skips negative centres and type 2 skips non-negative ones; type 1 tests both.
  const bool from_negative = type != 3, from_non_negative = type != 2;
  const WindowOffsets window = square_window(size.width, 1);
  for_each_inner_pixel(size, 1, [&](int64_t i) {
    const bool centre_negative = negative(in[i]);
    if (centre_negative ? !from_negative : !from_non_negative) return;
    for (int k = 0; k < window.count; ++k) {
      // The window includes the centre itself, but its sign always matches, so only neighbours can
      // mark.
      if (negative(in[i + window.offset[k]]) != centre_negative) {
        out[i] = 1.0f;
        return;
      }
    }
  });
  return kFilterDone;
}

int subtract_weighted(const ImageSizeData& size, int32_t mode, const float* factor, const float* in,
                      const float bounds[2], const float* second, float* out) {
  // The null checks come first, so start_copy_filter does not run and out stays untouched when
  // factor or bounds is null.
  if (!factor || !bounds || !start_copy_filter(size, in, out)) return kFilterBadSize;
  if (mode < 0 || mode > 2) return kFilterUnknownType;
  const float k = *factor, lo = bounds[0], hi = bounds[1];
  for (int64_t i = 0, n = plane_pixels(size); i < n; ++i) {
    // A NaN in second fails both tests, so modes 1 and 2 leave that pixel as the input.
    if ((mode == 1 && !(second[i] < 0)) || (mode == 2 && !(second[i] >= 0))) continue;
    const float a = in[i] - second[i] * k;
    // For example, with factor 1, in 10, second 3 and bounds {0, 5}, a is 7 and is clamped to 5.
    out[i] = !(a >= lo) ? lo : a > hi ? hi : a;
  }
  return kFilterDone;
}

}  // namespace qv
