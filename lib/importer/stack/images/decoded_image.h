// BMP and JPEG slice images as their decoders hand them on: rows numbered
// from the top, each `width` pixels of `channels` bytes. Three channels are
// blue, green, red (24-bit scan-line order); one channel is a grey value v
// that stands for blue = green = red = v, which a grey JPEG decodes to
// without the copies.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

// Takes a decoded image row by row, so that a caller keeps only what it
// needs of an image (the build keeps the part that fits its slice).
class RowSink {
 public:
  virtual ~RowSink() = default;
  // The image's size and bytes a pixel, before its first row. False refuses
  // the image (no memory for it).
  virtual bool begin(int32_t width, int32_t height, int32_t channels) = 0;
  // Row y (from 0 at the top) of width * channels bytes. Each row comes
  // once, in the order the file stores them (a BMP stored from the bottom
  // gives its last row first).
  virtual void row(int32_t y, const uint8_t* pixels) = 0;
};

// A whole decoded image, rows packed without padding.
struct DecodedImage {
  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 3;
  std::vector<uint8_t> pixels;  // width * height * channels bytes

  const uint8_t* row(int32_t y) const {
    return pixels.data() + static_cast<int64_t>(y) * width * channels;
  }
};

// Collects the rows of an image into a DecodedImage.
class ImageCollector : public RowSink {
 public:
  explicit ImageCollector(DecodedImage& image) : image_(image) {}
  bool begin(int32_t width, int32_t height, int32_t channels) override;
  void row(int32_t y, const uint8_t* pixels) override;

 private:
  DecodedImage& image_;
};

// Sizes a byte buffer, false when the size is negative or memory runs out.
bool resize_bytes(std::vector<uint8_t>& bytes, int64_t size);

}  // namespace qv
