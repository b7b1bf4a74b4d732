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

std::optional<LevelShift> level_shift_for(ValueRange range) {
  const int32_t span = range.max - range.min;
  if (span < 0x8000) return LevelShift{static_cast<uint16_t>(-range.min), 0, {0, span}};
  if (span <= 0xFFFF) return LevelShift{static_cast<uint16_t>(32767 - range.max), 1, {32767 - span, 32767}};
  return std::nullopt;
}

std::optional<LevelShift> no_level_shift_for(ValueRange range) {
  if (range.min >= 0) return LevelShift{0, 0, range};
  if (range.max <= 32767) return LevelShift{0, 1, range};
  return std::nullopt;
}

void add_to_all(int16_t* values, int64_t count, uint16_t delta) {
  auto* raw = reinterpret_cast<uint16_t*>(values);
  for (int64_t i = 0; i < count; ++i) raw[i] = static_cast<uint16_t>(raw[i] + delta);
}

}  // namespace qv
