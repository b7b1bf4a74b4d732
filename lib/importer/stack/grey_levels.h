// The value range of a 16-bit volume and the grey-level shift that moves a
// TIFF volume into the range its file can mark.
#pragma once

#include <cstdint>

namespace qv {

struct ValueRange {
  int32_t min = 0;
  int32_t max = 0;
};

// The smallest and largest of `count` values, read as signed 16-bit when
// is_signed is not 0, else as unsigned; {0, 0} for no values.
ValueRange value_range(const int16_t* values, int64_t count, int32_t is_signed);

// The grey-level shift over `count` values read as unsigned 16-bit: with
// max - min below 32768 every value drops by min (the volume starts at 0
// and stays unsigned, result 0); otherwise every value gains 32767 - max,
// modulo 2^16, so that read as signed the largest is 32767 (result 1, the
// volume is signed from then on).
int32_t shift_grey_levels(int16_t* values, int64_t count);

}  // namespace qv
