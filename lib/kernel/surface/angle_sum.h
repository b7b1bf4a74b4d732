// The inside-triangle test of the surface matching: a point lies inside a
// triangle when the angles its edges subtend at the point add up to nearly
// a full turn.
#pragma once

#include "kernel/core/vector3.h"

namespace qv::detail {

// The least angle sum (radians) of a point inside: 0.99 of a full turn,
// as a float.
inline constexpr float kInsideAngleSum = 6.2203536f;

// Sum over the edges (v[k], v[k+1]) of the angle between v[k] - x and
// v[k+1] - x (cosines clamped to [-1, 1]); 0 when x lies within 1e-20
// (squared) of a vertex.
double subtended_angle_sum(const Vec3 v[3], const Vec3& x);

// Whether x passes the angle-sum test for the triangle v[3].
inline bool inside_by_angle_sum(const Vec3 v[3], const Vec3& x) {
  return subtended_angle_sum(v, x) >= kInsideAngleSum;
}

}  // namespace qv::detail
