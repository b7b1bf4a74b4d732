// The value range of a 16-bit volume and the grey-level shift that moves a
// TIFF volume into the range its file can mark.
#pragma once

#include <cstdint>
#include <optional>

namespace qv {

struct ValueRange {
  int32_t min = 0;
  int32_t max = 0;
};

// The smallest and largest of `count` values, read as signed 16-bit when
// is_signed is not 0, else as unsigned; {0, 0} for no values.
ValueRange value_range(const int16_t* values, int64_t count, int32_t is_signed);

// The range that covers both.
inline ValueRange merged(ValueRange a, ValueRange b) {
  return {a.min < b.min ? a.min : b.min, a.max > b.max ? a.max : b.max};
}

// How the values of a volume are stored: `delta` added to every value,
// modulo 2^16, and the values then read by is_signed. Adding modulo 2^16
// moves signed and unsigned values alike, so slices that read differently
// are stored by one rule, and the values keep their order.
struct LevelShift {
  uint16_t delta = 0;     // added to every value, modulo 2^16
  int32_t is_signed = 0;  // how the stored values are read
  ValueRange range;       // of the stored values, read by is_signed
};

// The grey-level shift of values that span `range`, each read by its own
// slice's signedness: with max - min below 32768 every value drops by min
// (the volume starts at 0 and stays unsigned); otherwise every value gains
// 32767 - max, so that read as signed the largest is 32767 and the volume
// is signed from then on. None when max - min is above 65535: no 16 bits
// hold such values in their order.
std::optional<LevelShift> level_shift_for(ValueRange range);

// The values as they were read, unshifted: unsigned when none is negative,
// else signed when none is above 32767; none when both.
std::optional<LevelShift> no_level_shift_for(ValueRange range);

// Adds `delta` to each of `count` values, modulo 2^16.
void add_to_all(int16_t* values, int64_t count, uint16_t delta);

}  // namespace qv
