#include "importer/stack/grey_levels.h"

#include <algorithm>

namespace qv {
namespace {

template <typename T>
ValueRange range_of(const T* values, int64_t count) {
  if (count <= 0) return {};
  T low = values[0], high = values[0];
  for (int64_t i = 0; i < count; ++i) {
    low = std::min(low, values[i]);
    high = std::max(high, values[i]);
  }
  return {low, high};
}

}  // namespace

ValueRange value_range(const int16_t* values, int64_t count, int32_t is_signed) {
  if (is_signed) return range_of(values, count);
  return range_of(reinterpret_cast<const uint16_t*>(values), count);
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
