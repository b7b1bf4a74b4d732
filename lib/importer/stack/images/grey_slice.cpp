#include "importer/stack/images/grey_slice.h"

#include <algorithm>

namespace qv {

bool GreySliceSink::begin(int32_t width, int32_t, int32_t channels) {
  copied_width_ = std::min(width_, width);
  channels_ = channels;
  rows_written_ = 0;
  return true;
}

void GreySliceSink::row(int32_t y, const uint8_t* pixels) {
  if (y < 0 || y >= height_) return;
  uint16_t* out = row_of(y);
  if (channels_ == 1) {
    std::copy_n(pixels, copied_width_, out);
  } else {
    const uint8_t* p = pixels;
    for (int32_t x = 0; x < copied_width_; ++x, p += channels_) out[x] = grey_value(p[0], p[1], p[2]);
  }
  std::fill(out + copied_width_, out + width_, uint16_t{0});
  rows_written_ = std::max(rows_written_, y + 1);
}

void GreySliceSink::finish() {
  for (int32_t y = rows_written_; y < height_; ++y) std::fill_n(row_of(y), width_, uint16_t{0});
}

}  // namespace qv
