// Conversion of a floating-point value to an integer type that never leaves
// the target's range: the value is clamped in floating point first (NaN to
// the lower bound), then truncated toward zero. A plain cast of a value the
// target cannot hold is undefined behaviour.
#pragma once

#include <limits>
#include <type_traits>

namespace qv {

// `value` truncated toward zero and clamped to lo..hi (lo when NaN).
// Int holds at most 32 bits, so lo and hi are exact in double.
template <class Int, class Float>
Int saturating_cast(Float value, Int lo = std::numeric_limits<Int>::min(),
                    Int hi = std::numeric_limits<Int>::max()) {
  static_assert(std::is_integral_v<Int> && sizeof(Int) <= 4 && std::is_floating_point_v<Float>);
  const double v = value;
  if (!(v >= lo)) return lo;
  if (v >= hi) return hi;
  return static_cast<Int>(v);
}

}  // namespace qv
