// JPEG images of every coding libjpeg writes: arithmetic coding and the
// progressive process change only how the coefficients are stored, so each
// must decode to exactly the pixels of its sequential Huffman-coded twin.
// That holds for images whose last rows are uniform as well: arithmetic
// coding stores them in next to no bytes, and the decoder meets the end of
// the scan's data rows before the last one, as it does in a file cut short.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "importer/stack/images/jpeg_decoder.h"
#include "jpeg_files.h"
#include "reason_texts.h"

namespace qv::test {
namespace {

DecodedImage decode(const std::string& bytes, Reason& reason) {
  DecodedImage image;
  ImageCollector collector(image);
  if (!decode_jpeg_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), collector, reason))
    image = DecodedImage{};
  return image;
}

TEST(JpegCoding, EveryCodingDecodesAsItsSequentialHuffmanTwin) {
  using Sample = std::function<uint8_t(int, int, int)>;
  const Sample varied = [](int x, int y, int c) { return static_cast<uint8_t>((x * 37 + y * 11) ^ (c * 85)); };
  // A CT slice's usual frame: air, stored as 0, below the body.
  const Sample dark_below = [](int x, int y, int c) {
    return y >= 24 ? uint8_t{0} : static_cast<uint8_t>(100 + (x * 7 + y * 3 + c * 20) % 90);
  };
  const Sample black = [](int, int, int) { return uint8_t{0}; };
  const struct {
    const char* what;
    int width, height;
    Sample sample;
  } images[] = {
      {"varied, MCUs cut on both sides", 37, 23, varied},
      {"uniform below row 24 of 64", 48, 64, dark_below},
      {"all black", 40, 40, black},
  };
  for (const auto& image : images)
    for (int components : {1, 3}) {
      Reason reason;
      const DecodedImage twin =
          decode(libjpeg_file(image.width, image.height, components, {}, image.sample), reason);
      ASSERT_EQ(twin.width, image.width) << image.what << ": " << english(reason);
      for (JpegCoding coding : {JpegCoding{true, false}, JpegCoding{false, true}, JpegCoding{true, true}}) {
        SCOPED_TRACE(std::string(image.what) + (components == 1 ? ", grey" : ", colour") +
                     (coding.arithmetic ? ", arithmetic" : ", Huffman") + (coding.progressive ? ", progressive" : ""));
        const DecodedImage decoded =
            decode(libjpeg_file(image.width, image.height, components, coding, image.sample), reason);
        ASSERT_EQ(decoded.width, image.width) << english(reason);
        EXPECT_EQ(decoded.height, twin.height);
        EXPECT_EQ(decoded.channels, twin.channels);
        EXPECT_EQ(decoded.pixels, twin.pixels);
      }
    }
}

}  // namespace
}  // namespace qv::test
