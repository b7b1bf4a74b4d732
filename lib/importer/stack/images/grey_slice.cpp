#include "importer/stack/images/grey_slice.h"

#include <algorithm>

#include "platform/processor_variants.h"

namespace qv {
namespace {

// One loop for each pixel size (grey or blue, green, red), so that each
// runs many pixels at once (this file is built for that, with a wider
// variant for processors that have one: three-byte pixels need it).
template <int kChannels>
[[gnu::always_inline]] inline void grey_row(const uint8_t* __restrict pixels, int32_t count,
                                            uint16_t* __restrict out) {
  for (int32_t x = 0; x < count; ++x) {
    const uint8_t* p = pixels + kChannels * x;
    out[x] = kChannels == 1 ? p[0] : grey_value(p[0], p[1], p[2]);
  }
}

QV_PROCESSOR_VARIANTS
void grey_pixels(const uint8_t* pixels, int32_t channels, int32_t count, uint16_t* out) {
  if (channels == 1) return grey_row<1>(pixels, count, out);
  grey_row<3>(pixels, count, out);
}

}  // namespace

bool GreySliceSink::begin(int32_t width, int32_t height, int32_t channels) {
  image_width_ = width;
  image_height_ = height;
  copied_width_ = std::min(width_, width);
  channels_ = channels;
  rows_written_ = 0;
  return true;
}

void GreySliceSink::row(int32_t y, const uint8_t* pixels) {
  if (y < 0 || y >= height_) return;
  uint16_t* out = row_of(y);
  grey_pixels(pixels, channels_, copied_width_, out);
  std::fill(out + copied_width_, out + width_, uint16_t{0});
  rows_written_ = std::max(rows_written_, y + 1);
}

void GreySliceSink::finish() {
  for (int32_t y = rows_written_; y < height_; ++y) std::fill_n(row_of(y), width_, uint16_t{0});
}

}  // namespace qv
