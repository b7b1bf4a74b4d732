// Angle factors and degeneracy limits shared by the kernel. The angle factors
// are used exactly as written (not pi/180 to full precision): results that
// other programs compare against were made with these values.
#pragma once

namespace qv {

inline constexpr double kDegreesToRadians = 0.01745329251;
inline constexpr double kRadiansToDegrees = 57.29577951;

// Squared lengths, area radicands and least-squares denominators below this
// count as zero.
inline constexpr double kMinSquaredLength = 1e-20;

// Smaller limit-sized quantities: the squared distance for a unit direction
// between two points, the 2-D line-intersection determinant, cos(beta) in
// the Euler-angle test, squared projections for plane rotation angles.
inline constexpr double kMinDirectionLimit = 1e-10;

}  // namespace qv
