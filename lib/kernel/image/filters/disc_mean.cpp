/*
 * Averages a plane over a disc by scanning the disc's bounding box, clipped to the plane, and
 * testing each pixel's squared distance from the centre.
 */
#include "kernel/image/filters/disc_mean.h"

#include <algorithm>

#include "kernel/image/plane.h"

namespace qv {

int compute_disc_mean(const ImageSizeData& size, const float* plane, int32_t cx, int32_t cy, int32_t radius,
                      double* mean) {
  *mean = 0;
  if (radius < 0 || plane_pixels(size) < 0) return -1;
  double sum = 0;
  int64_t count = 0;
  if (inside_plane(size, cx, cy)) {
    sum = plane[pixel_index(size.width, cx, cy)];
    count = 1;
  }
  // These values are 64-bit so cy - r, cx + r and the squared distances cannot overflow. A centre
  // far outside the plane leaves x0 > x1 or y0 > y1 and the loops never run. For example, radius 0
  // with the centre outside gives count 0 and result 0.
  const int64_t r = radius, r2 = r * r;
  const int64_t y0 = std::max<int64_t>(0, cy - r), y1 = std::min<int64_t>(size.height - 1, cy + r);
  const int64_t x0 = std::max<int64_t>(0, cx - r), x1 = std::min<int64_t>(size.width - 1, cx + r);
  for (int64_t y = y0; y <= y1; ++y) {
    for (int64_t x = x0; x <= x1; ++x) {
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r2) continue;
      sum += plane[pixel_index(size.width, x, y)];
      ++count;
    }
  }
  if (count == 0) return 0;
  *mean = sum / static_cast<double>(count);
  return 1;
}

}  // namespace qv
