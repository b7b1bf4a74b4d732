#include "importer/stack/images/grey_slice.h"

#include <algorithm>

namespace qv {

bool GreySliceSink::begin(int32_t width, int32_t, int32_t channels) {
  std::fill_n(slice_, int64_t{width_} * height_, uint16_t{0});
  copied_width_ = std::min(width_, width);
  channels_ = channels;
  return true;
}

void GreySliceSink::row(int32_t y, const uint8_t* pixels) {
  if (y < 0 || y >= height_) return;
  uint16_t* out = slice_ + int64_t{width_} * (reverse_rows_ ? height_ - 1 - y : y);
  if (channels_ == 1) {
    std::copy_n(pixels, copied_width_, out);
    return;
  }
  for (int32_t x = 0; x < copied_width_; ++x, pixels += channels_)
    out[x] = grey_value(pixels[0], pixels[1], pixels[2]);
}

}  // namespace qv
