/*
 * Finds which selected triangles a segment passes through and, for each hit, which of the 13
 * sample points lies nearest the crossing. find_segment_hits builds each selected triangle's plane
 * and keeps a triangle only when the segment's ends lie strictly on opposite sides and the
 * crossing passes the angle-sum test. nearest_sample then ranks that crossing against the
 * triangle's sample points. Results collect in locals and reach the outputs only after the loop
 * finishes.
 */
#include "kernel/surface/segment_hits.h"

#include <new>

#include "kernel/core/vector3.h"
#include "kernel/geometry/measures.h"
#include "kernel/geometry/planes.h"
#include "kernel/surface/angle_sum.h"

namespace qv {

using detail::Vec3;
using detail::widen;

namespace {

// The sample factor as the suite has always used it (ten threes).
constexpr double kThird = 0.3333333333;

// The index of the sample point of v[3] nearest x.
int nearest_sample(const Vec3 v[3], const Vec3& x) {
  // Fills samples in the index order that kTriangleSamples documents, so mid and g must exist
  // before the six sub-centroids that use them.
  Vec3 samples[kTriangleSamples];
  Vec3 mid[3];
  for (int j = 0; j < 3; ++j) {
    mid[j] = (v[j] + v[(j + 1) % 3]) * 0.5;
    samples[j] = v[j];
    samples[3 + j] = mid[j];
  }
  const Vec3 g = (v[0] + v[1] + v[2]) * kThird;
  samples[6] = g;
  for (int j = 0; j < 3; ++j) {
    samples[7 + j] = (v[j] + mid[j] + g) * kThird;
    samples[10 + j] = (mid[j] + v[(j + 1) % 3] + g) * kThird;
  }
  int best = 0;
  double best_squared = 0;
  for (int s = 0; s < kTriangleSamples; ++s) {
    const Vec3 d = samples[s] - x;
    const double squared = dot(d, d);
    // s == 0 seeds the search, and the strict < keeps the earlier index on a tie.
    if (s == 0 || squared < best_squared) {
      best = s;
      best_squared = squared;
    }
  }
  return best;
}

}  // namespace

int find_segment_hits(int triangle_count, const Point3fData* nodes, const int32_t* triangles,
                      const uint8_t* node_mask, const Point3fData segment[2], int32_t& hit_count,
                      std::vector<int32_t>& hit_triangles, std::vector<int32_t>& hit_samples) {
  hit_count = 0;
  hit_triangles.clear();
  hit_samples.clear();
  auto selected = [&](int64_t t) {
    return node_mask[triangles[3 * t]] && node_mask[triangles[3 * t + 1]] && node_mask[triangles[3 * t + 2]];
  };
  bool any = false;
  // This stops at the first selected triangle. With none selected, the function returns 0 before
  // computing the direction, so a zero-length segment then gives 0, not -1.
  for (int64_t t = 0; t < triangle_count && !any; ++t) any = selected(t);
  if (!any) return 0;
  Point3dData direction;
  if (compute_unit_direction_fd(segment[0], segment[1], &direction) != 1) return -1;
  const Vec3 u = widen(direction);
  const Vec3 start = widen(segment[0]);
  const Vec3 end = widen(segment[1]);
  try {
    std::vector<int32_t> found, samples;
    for (int64_t t = 0; t < triangle_count; ++t) {
      if (!selected(t)) continue;
      Vec3 v[3];
      Point3dData corners[3];
      for (int k = 0; k < 3; ++k) {
        v[k] = widen(nodes[triangles[3 * t + k]]);
        corners[k] = detail::to_double(v[k]);
      }
      PlaneData plane;
      if (make_triangle_plane(corners, &plane) != 1) continue;
      const Vec3 normal{plane.a, plane.b, plane.c};
      const double h = dot(normal, start) + plane.d;
      const double l = dot(normal, end) + plane.d;
      const double along = dot(normal, u);
      // h and l are the plane values of the two ends. A product that is not negative means both
      // ends lie on one side or an end lies on the plane. along == 0 would divide by zero on the
      // next line.
      if (!(h * l < 0) || along == 0) continue;
      // Solving n·(start + u·s) + d = 0 gives s = -h / along.
      const Vec3 crossing = start + u * (-h / along);
      if (!detail::inside_by_angle_sum(v, crossing)) continue;
      found.push_back(static_cast<int32_t>(t));
      samples.push_back(nearest_sample(v, crossing));
    }
    hit_triangles = std::move(found);
    hit_samples = std::move(samples);
  } catch (const std::bad_alloc&) {
    hit_triangles.clear();
    hit_samples.clear();
    return -1;
  }
  hit_count = static_cast<int32_t>(hit_triangles.size());
  return 1;
}

}  // namespace qv
