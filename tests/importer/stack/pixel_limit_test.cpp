// One limit of pixels a slice image may have, for every image kind: an
// image of exactly 2^25 pixels is read, one pixel more is refused before
// memory of its size is taken, whatever coding could fill it from a few
// bytes (a run-length BMP, a JPEG, arithmetic-coded or progressive ones
// included, an LZW TIFF).
#include <gtest/gtest.h>

#include <string>

#include "bmp_files.h"
#include "importer/stack/images/pixel_limit.h"
#include "importer/stack/images/slice_images.h"
#include "jpeg_files.h"
#include "reason_texts.h"
#include "support/temp_folder.h"

namespace qv::test {
namespace {

// 8192 x 4096 is the limit itself; 8283 x 4051 one pixel more.
struct Claim {
  int32_t width, height;
};
constexpr Claim kAtLimit{8192, 4096};
constexpr Claim kPastLimit{8283, 4051};
static_assert(int64_t{kAtLimit.width} * kAtLimit.height == kMaxSlicePixels);
static_assert(int64_t{kPastLimit.width} * kPastLimit.height == kMaxSlicePixels + 1);

const std::string kTooManyPixels = "the image has more than 33554432 pixels";

// An RLE8 BMP of the claimed size whose stream ends the bitmap at once: a
// whole image of colour index 0 in a few bytes.
std::string run_length_claim(Claim c) {
  return BmpFile().size(c.width, c.height).bits(8).compression(1).palette(varied_palette(2))
      .pixels(std::string("\x00\x01", 2)).bytes();
}

// An uncompressed 8-bit grey TIFF claiming the size, with 4 bytes of strip
// data: refused for its size, or else for claiming more than its file holds.
std::string tiff_claim(Claim c) {
  FixtureBuilder b;
  b.bytes("II").u16(42).i32(8);  // byte order, version, first directory
  const struct {
    uint16_t tag, type;
    int32_t value;
  } entries[] = {
      {256, 4, c.width},   // width, LONG
      {257, 4, c.height},  // height
      {258, 3, 8},         // bits a sample, SHORT
      {259, 3, 1},         // no compression
      {262, 3, 1},         // black is zero
      {273, 4, 8 + 2 + 8 * 12 + 4},  // the strip after the directory
      {278, 4, c.height},  // rows a strip
      {279, 4, 4},         // strip bytes
  };
  b.u16(8);  // entries
  for (const auto& e : entries) b.u16(e.tag).u16(e.type).i32(1).i32(e.value);
  b.i32(0);  // no next directory
  b.bytes("\x01\x02\x03\x04");
  return b.str();
}

TEST(PixelLimit, ABmpOfExactlyTheLimitIsReadAndOneOfAPixelMoreRefused) {
  TempFolder dir;
  int32_t width = 0, height = 0;
  Reason reason;
  ASSERT_EQ(read_image_size(dir.write("at.bmp", run_length_claim(kAtLimit)), ImageKind::kBmp, width, height, reason),
            ImageRead::kRead)
      << english(reason);
  EXPECT_EQ(std::pair(width, height), std::pair(kAtLimit.width, kAtLimit.height));
  EXPECT_EQ(read_image_size(dir.write("past.bmp", run_length_claim(kPastLimit)), ImageKind::kBmp, width, height,
                            reason),
            ImageRead::kFailed);
  EXPECT_EQ(english(reason), kTooManyPixels);
}

TEST(PixelLimit, AJpegPastTheLimitIsRefusedBeforeItsDataIsRead) {
  TempFolder dir;
  const auto sample = [](int x, int y, int c) { return static_cast<uint8_t>(x * 9 + y * 5 + c * 80); };
  for (bool arithmetic : {false, true})
    for (bool progressive : {false, true}) {
      SCOPED_TRACE(std::string(arithmetic ? "arithmetic" : "Huffman") + (progressive ? ", progressive" : ""));
      const std::string jpeg = libjpeg_file(24, 16, 3, {arithmetic, progressive}, sample);
      const std::string past = dir.write("past.jpg", claiming_size(jpeg, kPastLimit.width, kPastLimit.height));
      int32_t width = 0, height = 0;
      Reason reason;
      EXPECT_EQ(read_image_size(past, ImageKind::kJpeg, width, height, reason), ImageRead::kFailed);
      EXPECT_EQ(english(reason), kTooManyPixels);
      std::vector<uint16_t> slice(4);
      reason = {};
      EXPECT_EQ(read_image_slice(past, ImageKind::kJpeg, {2, 2, false}, slice.data(), reason), ImageRead::kFailed);
      EXPECT_EQ(english(reason), kTooManyPixels);
    }
  // A sequential file at the limit passes the size probe, which reads no
  // scan data.
  const std::string at = dir.write(
      "at.jpg", claiming_size(libjpeg_file(24, 16, 1, {}, [](int, int, int) { return uint8_t{7}; }), kAtLimit.width,
                              kAtLimit.height));
  int32_t width = 0, height = 0;
  Reason reason;
  ASSERT_EQ(read_image_size(at, ImageKind::kJpeg, width, height, reason), ImageRead::kRead) << english(reason);
  EXPECT_EQ(std::pair(width, height), std::pair(kAtLimit.width, kAtLimit.height));
}

// The TIFF reader refuses a size past the limit before it looks at the
// strips; at the limit it goes on to find that the file is far too short.
TEST(PixelLimit, ATiffPastTheLimitIsRefusedForItsSizeBeforeItsStrips) {
  TempFolder dir;
  const struct {
    Claim claim;
    const char* refusal;
  } cases[] = {{kAtLimit, "the image is larger than its file can hold"},
               {kPastLimit, "the TIFF image has more than 33554432 pixels"}};
  for (const auto& c : cases) {
    const std::string path = dir.write("claim.tif", tiff_claim(c.claim));
    int32_t width = 0, height = 0;
    Reason reason;
    EXPECT_EQ(read_image_size(path, ImageKind::kTiff, width, height, reason), ImageRead::kSkipped);
    EXPECT_EQ(english(reason), c.refusal) << c.claim.width << " x " << c.claim.height;
  }
}

}  // namespace
}  // namespace qv::test
