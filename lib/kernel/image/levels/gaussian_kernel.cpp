/*
 * Fills a (2r + 1)^2 Gaussian kernel and divides it by its sum.
 */
#include "kernel/image/levels/gaussian_kernel.h"

#include <cmath>

namespace qv {

int make_gaussian_kernel(int32_t radius, const double* sigma, double* kernel) {
  if (radius < 0 || !sigma) return -1;
  // The values are widened to int64 so that 2r + 1 and side * side cannot overflow for a large
  // radius.
  const int64_t r = radius, side = 2 * r + 1;
  const double two_sigma_squared = 2 * *sigma * *sigma;
  double sum = 0;
  for (int64_t dy = -r; dy <= r; ++dy) {
    for (int64_t dx = -r; dx <= r; ++dx) {
      const double d2 = static_cast<double>(dx * dx + dy * dy);
      // Setting the centre explicitly keeps it 1 when sigma is 0: there -0 / 0 would be NaN, while
      // the other entries become exp(-inf) = 0.
      const double weight = dx == 0 && dy == 0 ? 1.0 : std::exp(-d2 / two_sigma_squared);
      kernel[(r + dx) + side * (r + dy)] = weight;
      sum += weight;
    }
  }
  const double scale = 1 / sum;
  for (int64_t i = 0; i < side * side; ++i) kernel[i] *= scale;
  return 1;
}

}  // namespace qv
