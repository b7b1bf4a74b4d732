/*
 * Sums the three angles at x through acos of normalized dot products; the centroid of an
 * equilateral triangle gives 3 · 120° = 2π.
 */
#include "kernel/surface/angle_sum.h"

#include <algorithm>
#include <cmath>

#include "kernel/core/constants.h"

namespace qv::detail {

double subtended_angle_sum(const Vec3 v[3], const Vec3& x) {
  Vec3 to[3];
  double squared[3];
  for (int k = 0; k < 3; ++k) {
    to[k] = v[k] - x;
    squared[k] = dot(to[k], to[k]);
    if (squared[k] < kMinSquaredLength) return 0;
  }
  double sum = 0;
  for (int k = 0; k < 3; ++k) {
    const int next = (k + 1) % 3;
    const double cosine = dot(to[k], to[next]) / std::sqrt(squared[k] * squared[next]);
    // Clamped because rounding can push the cosine just past ±1, where acos has no real value.
    sum += std::acos(std::clamp(cosine, -1.0, 1.0));
  }
  return sum;
}

}  // namespace qv::detail
