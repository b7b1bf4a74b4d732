// An axis line O + D·t in double precision, shared by the axis and landmark
// fits: the foot of a point on it and the point's distance from it.
#pragma once

#include <cmath>

#include "kernel/core/constants.h"
#include "kernel/core/records.h"
#include "kernel/core/vector3.h"
#include "kernel/geometry/measures.h"

namespace qv::detail {

struct AxisLine {
  Vec3 origin, direction;
  double squared_length;  // D·D

  // The axis through `origin` along `direction`; false when D has no length.
  static bool make(const Point3dData& origin, const Point3dData& direction, AxisLine* out) {
    const Vec3 d = widen(direction);
    const double squared = dot(d, d);
    if (!(squared >= kMinSquaredLength) || !std::isfinite(squared)) return false;
    *out = {widen(origin), d, squared};
    return true;
  }

  // The axis parameter t of the foot of p: ((p - O)·D) / (D·D).
  double parameter(const Vec3& p) const { return dot(p - origin, direction) / squared_length; }
  Vec3 at(double t) const { return origin + direction * t; }
  Vec3 foot(const Vec3& p) const { return at(parameter(p)); }
  double distance(const Vec3& p) const {
    const Vec3 off = p - foot(p);
    return std::sqrt(dot(off, off));
  }
  // The projection value D·p.
  double projection(const Vec3& p) const { return dot(direction, p); }
  // The foot of p moved back by kFitBackOff in the axis parameter: where
  // the sphere and cone fits cut below a seed or an apex.
  Vec3 foot_backed_off(const Vec3& p) const { return at(parameter(p) - kFitBackOff); }

  static constexpr double kFitBackOff = 15;
};

// (to - from) / |to - from|; false when the points lie closer than the
// unit-direction limit allows.
inline bool direction_between(const Vec3& from, const Vec3& to, Vec3* out) {
  Point3dData unit;
  if (compute_unit_direction_d(to_double(from), to_double(to), &unit) != 1) return false;
  *out = widen(unit);
  return true;
}

}  // namespace qv::detail
