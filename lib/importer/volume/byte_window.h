// The window mapping of voxel values to 8 bits: a window {lo, hi} maps v to
// trunc((v - lo) x scale) clamped to 0..255, scale = 255 / (hi - lo) held as
// a 32-bit float, or 1 when hi - lo <= 0.
#pragma once

#include <cstdint>

namespace qv {

class ByteWindow {
 public:
  explicit ByteWindow(const int32_t window[2]) : lo_(window[0]), scale_(1.0f) {
    // In 64 bits: a window of INT32_MIN .. INT32_MAX must not overflow.
    const int64_t range = int64_t{window[1]} - window[0];
    if (range > 0) scale_ = static_cast<float>(255.0 / static_cast<double>(range));
  }

  uint8_t operator()(int32_t v) const {
    const float scaled = static_cast<float>(int64_t{v} - lo_) * scale_;
    if (scaled >= 255.0f) return 255;
    if (scaled <= 0.0f) return 0;
    return static_cast<uint8_t>(scaled);
  }

 private:
  int64_t lo_;
  float scale_;
};

}  // namespace qv
