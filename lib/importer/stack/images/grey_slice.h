// BMP and JPEG images turned into 16-bit slices of 8-bit grey values.
#pragma once

#include <cstdint>

#include "importer/stack/images/decoded_image.h"

namespace qv {

// The grey value of a 24-bit pixel: 0.30 red + 0.59 green + 0.11 blue
// summed in float64, rounded to float32 and truncated toward zero (at most
// 255: a grey pixel, red = green = blue = v, gives v). Worked in integers:
// the exact sum is a whole number of hundredths. Where it is an integer,
// the float64 sum lies within 1e-12 of it and rounds to it in float32;
// elsewhere it lies 0.01 or more below the next integer, far more than both
// roundings move it (under 1e-5 together). So the result is always
// (30 red + 59 green + 11 blue) / 100 in integers. At most 25500 before the
// division, the sum fits 16 bits, so many pixels are worked at once.
inline uint16_t grey_value(uint8_t blue, uint8_t green, uint8_t red) {
  const auto hundredths = static_cast<uint16_t>(30 * red + 59 * green + 11 * blue);
  return static_cast<uint16_t>(hundredths / 100);
}

// Writes the grey values of an image into a width x height slice, cut from
// the image's top-left corner: image row y goes to slice row y, or to row
// height - 1 - y when rows are reversed. Each row is written as it comes,
// so the slice's memory follows the rows decoded; a row is zero past the
// image's width, and after a whole decode finish() zeroes the rows that the
// image did not reach. Rows may come in any order (a BMP stored from the
// bottom gives its last row first).
class GreySliceSink : public RowSink {
 public:
  GreySliceSink(uint16_t* slice, int32_t width, int32_t height, bool reverse_rows)
      : slice_(slice), width_(width), height_(height), reverse_rows_(reverse_rows) {}

  bool begin(int32_t width, int32_t height, int32_t channels) override;
  void row(int32_t y, const uint8_t* pixels) override;
  void finish();

  // The image's own size, once begun.
  int32_t image_width() const { return image_width_; }
  int32_t image_height() const { return image_height_; }

 private:
  uint16_t* row_of(int32_t y) const { return slice_ + int64_t{width_} * (reverse_rows_ ? height_ - 1 - y : y); }

  uint16_t* slice_;
  int32_t width_, height_;
  bool reverse_rows_;
  int32_t image_width_ = 0, image_height_ = 0;
  int32_t copied_width_ = 0;
  int32_t channels_ = 3;
  int32_t rows_written_ = 0;
};

}  // namespace qv
