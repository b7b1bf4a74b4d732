// A 16-bit voxel read as signed when is_signed is not 0, else as unsigned.
#pragma once

#include <cstdint>

namespace qv {

inline int32_t voxel_value(int16_t v, int is_signed) {
  return is_signed != 0 ? int32_t{v} : int32_t{static_cast<uint16_t>(v)};
}

}  // namespace qv
