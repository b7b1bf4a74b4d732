#include "importer/stack/grey_levels.h"

#include <algorithm>
#include <limits>

namespace qv {

// Unsigned values are compared as signed ones with the top bit flipped,
// which keeps their order: processors compare signed 16-bit values many at
// a time, and unsigned ones only from AVX on.
ValueRange value_range(const int16_t* values, int64_t count, int32_t is_signed) {
  if (count <= 0) return {};
  const int16_t flip = is_signed != 0 ? int16_t{0} : std::numeric_limits<int16_t>::min();
  int16_t low = static_cast<int16_t>(values[0] ^ flip), high = low;
  for (int64_t i = 0; i < count; ++i) {
    const auto v = static_cast<int16_t>(values[i] ^ flip);
    low = std::min(low, v);
    high = std::max(high, v);
  }
  if (is_signed != 0) return {low, high};
  return {static_cast<uint16_t>(low ^ flip), static_cast<uint16_t>(high ^ flip)};
}

LevelShift level_shift_for(ValueRange range) {
  if (range.max - range.min < 0x8000) return {static_cast<uint16_t>(-range.min), 0, {0, range.max - range.min}};
  return {static_cast<uint16_t>(32767 - range.max), 1, {range.min - range.max + 32767, 32767}};
}

void add_to_all(int16_t* values, int64_t count, uint16_t delta) {
  auto* raw = reinterpret_cast<uint16_t*>(values);
  for (int64_t i = 0; i < count; ++i) raw[i] = static_cast<uint16_t>(raw[i] + delta);
}

}  // namespace qv
