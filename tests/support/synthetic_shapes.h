// Point clouds whose axis, centre or bulge is known by construction, for the
// axis and landmark fits: rings about an axis (cylinders) and evenly spread
// points on a sphere.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "kernel/core/records.h"
#include "kernel/core/vector3.h"

namespace qv::test {

using detail::Vec3;

inline Vec3 unit(const Vec3& v) { return v * (1.0 / std::sqrt(detail::dot(v, v))); }

// Two unit vectors perpendicular to the unit vector `axis` and to each other.
inline void perpendiculars(const Vec3& axis, Vec3* first, Vec3* second) {
  const Vec3 helper = std::fabs(axis.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
  *first = unit(detail::cross(axis, helper));
  *second = detail::cross(axis, *first);
}

// `count` points evenly around the circle of `radius` about `centre` in the
// plane perpendicular to the unit vector `axis`.
inline void add_ring(std::vector<Point3fData>& out, const Vec3& centre, const Vec3& axis, double radius,
                     int count) {
  Vec3 e1, e2;
  perpendiculars(axis, &e1, &e2);
  for (int k = 0; k < count; ++k) {
    const double angle = 2 * M_PI * k / count;
    out.push_back(detail::to_float(centre + e1 * (radius * std::cos(angle)) + e2 * (radius * std::sin(angle))));
  }
}

// About `count` points spread evenly on the sphere about `centre` (a
// Fibonacci lattice with both poles along z), the k-th at radius(k).
inline std::vector<Point3fData> sphere_points(const Vec3& centre, int count,
                                              const std::function<double(int)>& radius) {
  std::vector<Point3fData> out;
  const double golden = M_PI * (3 - std::sqrt(5.0));
  for (int k = 0; k < count; ++k) {
    const double z = 1 - 2.0 * k / (count - 1);  // 1 .. -1, both poles included
    const double r = std::sqrt(std::fmax(0.0, 1 - z * z));
    const Vec3 on_unit{r * std::cos(golden * k), r * std::sin(golden * k), z};
    out.push_back(detail::to_float(centre + on_unit * radius(k)));
  }
  return out;
}

// 0, 1, ..., n - 1: every node listed.
inline std::vector<int32_t> all_ids(std::size_t n) {
  std::vector<int32_t> ids(n);
  for (std::size_t k = 0; k < n; ++k) ids[k] = static_cast<int32_t>(k);
  return ids;
}

}  // namespace qv::test
