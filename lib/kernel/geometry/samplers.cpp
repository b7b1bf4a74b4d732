/*
 * Three geometric samplers. sample_triangle_boundary lays the triangle flat in 2-D and casts a
 * line through the flat centroid in each requested direction. It finds where that line crosses an
 * edge with intersect_segments_2d and maps the crossing's fraction back onto the same edge in 3-D.
 * find_closest_approach stands apart: it searches a grid of parameters on two segments by brute
 * force, using compute_distance_d.
 */
#include "kernel/geometry/samplers.h"

#include <algorithm>
#include <cmath>

#include "kernel/core/constants.h"
#include "kernel/geometry/measures.h"
#include "kernel/core/vector3.h"

namespace qv {

using detail::Vec3;
using detail::widen;

int sample_triangle_boundary(const Point3fData* triangle, int count, const float* angles, Point3fData* out) {
  if (count < 1 || count > 2) return -1;
  const Vec3 p[3] = {widen(triangle[0]), widen(triangle[1]), widen(triangle[2])};
  const Vec3 u = p[1] - p[0], w = p[2] - p[0], e = p[2] - p[1];
  // Both edges from vertex 0 divide below; refuse them when they vanish.
  if (dot(u, u) < kMinSquaredLength || dot(w, w) < kMinSquaredLength) return -1;
  const double l0 = std::sqrt(dot(u, u)), l1 = std::sqrt(dot(w, w)), l2 = std::sqrt(dot(e, e));
  // The cosine is clamped because rounding can push it just past ±1, where acos would give NaN.
  const double angle = std::acos(std::clamp(dot(u, w) / (l0 * l1), -1.0, 1.0));

  // The flat triangle with the first edge as unit, and its centroid.
  const float flat[3][2] = {{0.0f, 0.0f},
                            {1.0f, 0.0f},
                            {static_cast<float>(l1 / l0 * std::cos(angle)),
                             static_cast<float>(l1 / l0 * std::sin(angle))}};
  const float cx = (flat[0][0] + flat[1][0] + flat[2][0]) / 3;
  const float cy = (flat[0][1] + flat[1][1] + flat[2][1]) / 3;
  // The probe's half-length in flat units is twice the longest edge, so the probe reaches past the
  // triangle on both sides of the centroid.
  const double reach = 2 * std::max({l0, l1, l2}) / l0;
  const Vec3 centroid = (p[0] + p[1] + p[2]) * (1.0 / 3.0);

  static constexpr int kEdges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int k = 0; k < count; ++k) {
    const double dx = reach * std::cos(angles[k]);
    const double dy = reach * std::sin(angles[k]);
    // The probe runs both ways through the centroid, so it can meet an edge on either side. The
    // first edge in kEdges order that it crosses wins.
    const float segment[4] = {static_cast<float>(cx - dx), static_cast<float>(cy - dy),
                              static_cast<float>(cx + dx), static_cast<float>(cy + dy)};
    bool met = false;
    for (const auto& ends : kEdges) {
      const float edge[4] = {flat[ends[0]][0], flat[ends[0]][1], flat[ends[1]][0], flat[ends[1]][1]};
      float t;
      if (intersect_segments_2d(segment, edge, &t) != 1) continue;
      // The flat and spatial edges share their vertex order, so the flat fraction t marks the same
      // point on the 3-D edge. Example: t = 0.5 on edge 0-1 gives the midpoint of p0 and p1.
      const Vec3 point = p[ends[0]] + (p[ends[1]] - p[ends[0]]) * t;
      out[k] = detail::to_float(point - centroid);
      met = true;
      break;
    }
    if (!met) return -1;
  }
  return 1;
}

int intersect_segments_2d(const float* segment, const float* edge, float* fraction) {
  *fraction = 0.0f;
  const float x0 = segment[0], y0 = segment[1], x1 = segment[2], y1 = segment[3];
  const float ex0 = edge[0], ey0 = edge[1], ex1 = edge[2], ey1 = edge[3];
  const float det = (x1 - x0) * (ey0 - ey1) - (y0 - y1) * (ex1 - ex0);
  constexpr float kLimit = static_cast<float>(kMinDirectionLimit);
  // Near-parallel lines are refused before anything is divided by det.
  if (det > -kLimit && det < kLimit) return -1;
  const float p = ey0 * ex1 - ey1 * ex0;
  const float q = x1 * y0 - x0 * y1;
  // x and y are the crossing of the two infinite lines, solved from each line's cross-product
  // constant, p for the edge and q for the segment.
  const float x = ((x1 - x0) * p - (ex1 - ex0) * q) / det;
  const float y = ((ey0 - ey1) * q - (y0 - y1) * p) / det;
  // Only the edge's bounding box is tested, so the crossing may lie beyond the ends of the probe
  // segment.
  if (x < std::min(ex0, ex1) || x > std::max(ex0, ex1)) return -1;
  if (y < std::min(ey0, ey1) || y > std::max(ey0, ey1)) return -1;
  *fraction = std::fabs(ex1 - ex0) > std::fabs(ey1 - ey0) ? (x - ex0) / (ex1 - ex0) : (y - ey0) / (ey1 - ey0);
  return 1;
}

void find_closest_approach(int selector, const Point3dData* a, const Point3dData* b, double* out) {
  *out = 0.0;
  // Any finite distance below 1e10 replaces this starting value. If none does, *out stays 0.
  double best = 1e10;
  const Vec3 a0 = widen(a[0]), b0 = widen(b[0]);
  // Steps are one hundredth of each segment. The samples sit at parameters 0, 0.01, ..., 0.99 and
  // never reach a[1] or b[1].
  const Vec3 a_step = (widen(a[1]) - a0) * 0.01;
  const Vec3 b_step = (widen(b[1]) - b0) * 0.01;
  for (int i = 0; i < 100; ++i) {
    const Point3dData pa = detail::to_double(a0 + a_step * i);
    for (int j = 0; j < 100; ++j) {
      const Point3dData pb = detail::to_double(b0 + b_step * j);
      double distance;
      compute_distance_d(pa, pb, &distance);
      // The strict comparison keeps the first pair met, in i-then-j order, when distances tie.
      if (distance < best) {
        best = distance;
        *out = 0.01 * (selector != 0 ? j : i);
      }
    }
  }
}

}  // namespace qv
