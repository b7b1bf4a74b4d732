/*
 * Fits a second axis from the points in a cone around an estimate, and projects a point onto an
 * axis line. fit_cone_axis builds an AxisLine, moves the apex's foot back along it, and then runs
 * kConePasses passes. Each pass averages the nodes in a spherical shell around the sphere centre
 * that lie within kConeCosine of the current direction, then turns the direction toward that
 * average.
 */
#include "kernel/geometry/axis_fitting.h"

#include <cmath>

#include "kernel/geometry/axis_line.h"

namespace qv {

using detail::AxisLine;
using detail::direction_between;
using detail::dot;
using detail::Vec3;
using detail::widen;

namespace {

constexpr double kShellWidth = 10;        // outer shell radius = inner + this
// 0.707107 is cos 45°; a point passes when the cosine of its angle to u exceeds this.
constexpr double kConeCosine = 0.707107;  // within 45 degrees of the current axis
constexpr double kAxisPointDistance = 25;
constexpr int kConePasses = 2;

}  // namespace

int fit_cone_axis(const Point3fData* nodes, int n, const int32_t* node_ids, const Point3dData& direction,
                  const Point3dData& origin, const Point3dData& apex, Point3fData* axis_point,
                  const Point3fData& sphere_centre, const float* stats, Point3dData* new_direction,
                  Point3fData* out_point) {
  AxisLine axis;
  if (!AxisLine::make(origin, direction, &axis)) return -1;
  const Vec3 q = axis.foot_backed_off(widen(apex));
  const Vec3 c = widen(sphere_centre);
  // Mean + 2σ, with stats[0] the mean and stats[1] the variance: a mean of 20 and a variance of 4
  // give inner 24 and outer 34.
  const double inner = 2 * std::sqrt(double{stats[1]}) + double{stats[0]};
  const double outer = inner + kShellWidth;
  Vec3 u;
  if (!direction_between(c, q, &u)) return -1;

  Vec3 average{0, 0, 0};
  for (int pass = 0; pass < kConePasses; ++pass) {
    Vec3 sum{0, 0, 0};
    int members = 0;
    for (int k = 0; k < n; ++k) {
      const Vec3 p = widen(nodes[node_ids[k]]);
      const Vec3 off = p - c;
      const double squared = dot(off, off);
      // Written as a negated test so that NaN distances are skipped. Points exactly on either
      // shell are excluded.
      if (!(squared > inner * inner && squared < outer * outer)) continue;
      // u is unit length, so dividing by |off| gives the cosine of the angle between off and u.
      if (!(dot(u, off) / std::sqrt(squared) > kConeCosine)) continue;
      sum = sum + p;
      ++members;
    }
    // An empty pass returns before any output is written, so the outputs keep their values.
    if (members == 0) return -1;
    average = sum * (1.0 / members);
    // The next pass filters with the turned u, and the last pass's average feeds out_point.
    if (!direction_between(c, average, &u)) return -1;
  }

  *axis_point = detail::to_float(q);
  *new_direction = detail::to_double(u);
  *out_point = detail::to_float(average + u * kAxisPointDistance);
  return 1;
}

int project_point_on_axis(Point3fData* point, const Point3dData* segment, const Point3fData& origin) {
  const float ex = static_cast<float>(segment[1].x - segment[0].x);
  const float ey = static_cast<float>(segment[1].y - segment[0].y);
  const float ez = static_cast<float>(segment[1].z - segment[0].z);
  const float squared = ex * ex + ey * ey + ez * ez;
  // The negated test also rejects a NaN length. The comparison is done in float.
  if (!(squared >= static_cast<float>(kMinSquaredLength))) return -1;
  // t is measured from origin, not from segment[0], so the foot lies on the line through origin.
  const float t = ((point->x - origin.x) * ex + (point->y - origin.y) * ey + (point->z - origin.z) * ez) / squared;
  *point = {origin.x + ex * t, origin.y + ey * t, origin.z + ez * t};
  return 1;
}

}  // namespace qv
