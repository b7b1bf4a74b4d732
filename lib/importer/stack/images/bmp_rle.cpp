#include "importer/stack/images/bmp_rle.h"

#include <algorithm>
#include <vector>

#include "importer/stack/images/decoded_image.h"
#include "importer/stack/images/image_reasons.h"

namespace qv {
namespace {

// The codes that follow a zero count.
enum Escape : uint8_t { kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2 };

// The row being filled and the place of the next pixel; x may run past the
// row's end, where pixels are dropped.
class RowCursor {
 public:
  RowCursor(int32_t width, int32_t height, const std::function<void(int32_t, const uint8_t*)>& row)
      : width_(width), height_(height), row_(row) {}

  bool allocate() { return resize_bytes(indices_, width_); }
  bool image_done() const { return y_ >= height_; }

  void put(uint8_t index) {
    if (x_ < width_) indices_[static_cast<std::size_t>(x_)] = index;
    ++x_;
  }
  void skip_pixels(int64_t count) { x_ += count; }
  // Hands the row on and starts the next, `x` pixels in.
  void next_row(int64_t x) {
    row_(y_++, indices_.data());
    std::fill(indices_.begin(), indices_.end(), uint8_t{0});
    x_ = x;
  }
  void skip_rows(int32_t count) {
    for (int32_t i = 0; i < count && !image_done(); ++i) next_row(x_);
  }
  void finish() {
    while (!image_done()) next_row(0);
  }

 private:
  int32_t width_, height_;
  const std::function<void(int32_t, const uint8_t*)>& row_;
  std::vector<uint8_t> indices_;
  int64_t x_ = 0;
  int32_t y_ = 0;
};

// Pixel i of a run or an absolute run: the byte itself at 8 bits; at 4 bits
// the nibbles of the byte in turn, the high one first.
uint8_t index_in(uint8_t byte, int32_t bits, int i) {
  if (bits == 8) return byte;
  return (i & 1) == 0 ? byte >> 4 : byte & 0x0F;
}

bool cut(Reason& reason) {
  reason = {kBmpRunLengthCutReason};
  return false;
}

}  // namespace

bool decode_bmp_rle(const uint8_t* data, std::size_t size, int32_t width, int32_t height, int32_t bits,
                    const std::function<void(int32_t, const uint8_t*)>& row, Reason& reason) {
  RowCursor cursor(width, height, row);
  if (!cursor.allocate()) {
    reason = {kImageMemoryReason};
    return false;
  }
  std::size_t at = 0;
  while (!cursor.image_done()) {
    if (size - at < 2) return cut(reason);
    const uint8_t count = data[at], value = data[at + 1];
    at += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i) cursor.put(index_in(value, bits, i));
      continue;
    }
    switch (value) {
      case kEndOfLine:
        cursor.next_row(0);
        break;
      case kEndOfBitmap:
        cursor.finish();
        break;
      case kDelta:
        if (size - at < 2) return cut(reason);
        cursor.skip_pixels(data[at]);
        cursor.skip_rows(data[at + 1]);
        at += 2;
        break;
      default: {
        // An absolute run of `value` pixels, padded to a whole number of
        // 16-bit words.
        const std::size_t bytes = bits == 8 ? value : (value + 1u) / 2;
        if (size - at < bytes + (bytes & 1)) return cut(reason);
        const uint8_t* run = data + at;
        for (int i = 0; i < value; ++i) cursor.put(index_in(run[bits == 8 ? i : i / 2], bits, i));
        at += bytes + (bytes & 1);
        break;
      }
    }
  }
  return true;
}

}  // namespace qv
