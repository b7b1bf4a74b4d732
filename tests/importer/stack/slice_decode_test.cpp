// BMP and JPEG slice images: decoded rows against the pixels written (BMP)
// or against Qt's own reader (JPEG), the grey values, the cut into a slice,
// and refusals that name the decoder's reason.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>

#include "image_files.h"
#include "importer/stack/images/bmp_decoder.h"
#include "importer/stack/images/grey_slice.h"
#include "importer/stack/images/jpeg_decoder.h"
#include "importer/stack/images/image_reasons.h"
#include "importer/stack/images/slice_images.h"
#include "reason_texts.h"
#include "support/temp_folder.h"
#include "support/truncation_sweep.h"

namespace qv::test {
namespace {

// The decoded image as blue, green, red per pixel, top row first.
std::vector<Bgr> pixels_of(const DecodedImage& image) {
  std::vector<Bgr> pixels;
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = image.row(y) + x * image.channels;
      pixels.push_back(image.channels == 1 ? Bgr{p[0], p[0], p[0]} : Bgr{p[0], p[1], p[2]});
    }
  return pixels;
}

// A pattern of distinct colours, top row first.
std::vector<Bgr> pattern(int width, int height) {
  std::vector<Bgr> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.push_back({static_cast<uint8_t>(10 + 40 * x), static_cast<uint8_t>(200 - 30 * y),
                        static_cast<uint8_t>(7 * x + 11 * y)});
  return pixels;
}

TEST(BmpDecoder, EveryRowOrderDepthAndPaddingGivesThePixelsWritten) {
  TempFolder dir;
  for (int width = 1; width <= 4; ++width)
    for (bool top_down : {false, true})
      for (bool paletted : {false, true}) {
        const int height = 3;
        std::vector<Bgr> pixels = pattern(width, height), palette, written = pixels;
        if (paletted) {
          // Palette entry i is the colour of pixel i; the file holds indices.
          palette = pixels;
          for (std::size_t i = 0; i < written.size(); ++i) written[i] = {static_cast<uint8_t>(i), 0, 0};
        }
        const std::string path = dir.write("p.bmp", bmp_file(width, height, written, top_down, palette));
        DecodedImage image;
        ImageCollector collector(image);
        Reason reason;
        ASSERT_TRUE(decode_bmp_file(path, collector, reason)) << english(reason);
        EXPECT_EQ(image.width, width);
        EXPECT_EQ(image.height, height);
        EXPECT_EQ(pixels_of(image), pixels) << "width " << width << (top_down ? " top-down" : " bottom-up")
                                            << (paletted ? " 8-bit" : " 24-bit");
      }
}

TEST(JpegDecoder, GreyAndColourImagesOfOddSizesDecodeAsQtDecodesThem) {
  TempFolder dir;
  for (auto [width, height] : {std::pair{7, 5}, std::pair{33, 17}, std::pair{1, 1}})
    for (bool grey : {true, false}) {
      QImage source(width, height, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          source.setPixel(x, y, grey ? qRgb(x * 7 + y * 3, x * 7 + y * 3, x * 7 + y * 3)
                                     : qRgb(x * 7, 255 - y * 9, (x * y) % 256));
      const std::string path = dir.file("p.jpg");
      ASSERT_TRUE(write_jpeg(source, path));
      DecodedImage image;
      ImageCollector collector(image);
      Reason reason;
      ASSERT_TRUE(decode_jpeg_file(path, collector, reason)) << english(reason);
      EXPECT_EQ(image.channels, grey ? 1 : 3);
      EXPECT_EQ(pixels_of(image), qt_decoded(path)) << width << "x" << height << (grey ? " grey" : " colour");
      int32_t w = 0, h = 0;
      ASSERT_TRUE(probe_jpeg_size(path, w, h, reason)) << english(reason);
      EXPECT_EQ(std::pair(w, h), std::pair(width, height));
    }
}

TEST(GreyValue, WeightsTheChannelsAndRoundsToFloatBeforeTruncating) {
  EXPECT_EQ(grey_value(0, 0, 255), 76);   // pure red
  EXPECT_EQ(grey_value(0, 255, 0), 150);  // pure green
  EXPECT_EQ(grey_value(255, 0, 0), 28);   // pure blue
  EXPECT_EQ(grey_value(255, 255, 255), 255);
  // 0.59 x 23 + 0.11 x 13 is 14.999999999999998 in float64 and 15 in float32.
  EXPECT_EQ(grey_value(13, 23, 0), 15);
  for (int v = 0; v < 256; ++v) {
    const auto b = static_cast<uint8_t>(v);
    EXPECT_EQ(grey_value(b, b, b), v);
  }
}

// The grey value is worked in integers; the float64 sum rounded to float32
// and truncated gives the same for every one of the 2^24 pixels.
TEST(GreyValue, TheIntegerFormEqualsTheFloatingPointOneForEveryPixel) {
  for (int red = 0; red < 256; ++red)
    for (int green = 0; green < 256; ++green)
      for (int blue = 0; blue < 256; ++blue) {
        const double sum = 0.30 * red + 0.59 * green + 0.11 * blue;
        const auto expected = std::min(static_cast<int32_t>(static_cast<float>(sum)), 255);
        ASSERT_EQ(grey_value(static_cast<uint8_t>(blue), static_cast<uint8_t>(green), static_cast<uint8_t>(red)),
                  expected)
            << red << " " << green << " " << blue;
      }
}

TEST(SliceImages, AnImageIsCutFromItsTopLeftAndRowsMayBeReversed) {
  TempFolder dir;
  // A 4 x 3 grey image, value 10 * row + column.
  std::vector<uint8_t> values;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) values.push_back(static_cast<uint8_t>(10 * y + x));
  const std::string path = dir.write("g.bmp", grey_bmp_file(4, 3, values));
  Reason reason;
  std::vector<uint16_t> slice(3 * 2, 999);
  ASSERT_EQ(read_image_slice(path, ImageKind::kBmp, {3, 2, false}, slice.data(), reason), ImageRead::kRead);
  EXPECT_EQ(slice, (std::vector<uint16_t>{0, 1, 2, 10, 11, 12}));
  ASSERT_EQ(read_image_slice(path, ImageKind::kBmp, {3, 2, true}, slice.data(), reason), ImageRead::kRead);
  EXPECT_EQ(slice, (std::vector<uint16_t>{10, 11, 12, 0, 1, 2}));
  // A slice larger than the image (the file shrank since the size search):
  // the image fills its corner, the rest is zero, nothing is read past it.
  std::vector<uint16_t> large(5 * 4, 999);
  ASSERT_EQ(read_image_slice(path, ImageKind::kBmp, {5, 4, true}, large.data(), reason), ImageRead::kRead);
  EXPECT_EQ(large, (std::vector<uint16_t>{0, 0, 0, 0, 0,  //
                                          20, 21, 22, 23, 0, 10, 11, 12, 13, 0, 0, 1, 2, 3, 0}));
}

TEST(SliceImages, RefusalsCarryTheDecodersReason) {
  TempFolder dir;
  QImage source(16, 16, QImage::Format_RGB888);
  source.fill(qRgb(90, 120, 200));
  ASSERT_TRUE(write_jpeg(source, dir.file("good.jpg")));
  std::string jpeg = read_bytes(dir.file("good.jpg"));
  // Garbage in place of the start of frame.
  std::string corrupt = jpeg;
  const std::size_t sof = corrupt.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  corrupt[sof + 1] = '\x01';
  const struct {
    const char* name;
    std::string bytes;
    ImageKind kind;
  } cases[] = {
      {"corrupt.jpg", corrupt, ImageKind::kJpeg},
      {"text.jpg", "not a picture", ImageKind::kJpeg},
      {"empty.bmp", "", ImageKind::kBmp},
      {"jpeg-inside.bmp", jpeg, ImageKind::kBmp},
  };
  for (const auto& c : cases) {
    const std::string path = dir.write(c.name, c.bytes);
    Reason reason;
    int32_t w = 0, h = 0;
    EXPECT_EQ(read_image_size(path, c.kind, w, h, reason), ImageRead::kFailed) << c.name;
    EXPECT_FALSE(reason.empty()) << c.name;
    std::vector<uint16_t> slice(16 * 16);
    reason = {};
    EXPECT_EQ(read_image_slice(path, c.kind, {16, 16, false}, slice.data(), reason), ImageRead::kFailed) << c.name;
    EXPECT_FALSE(reason.empty()) << c.name;
  }
  Reason reason;
  std::vector<uint16_t> slice(16 * 16);
  EXPECT_EQ(read_image_slice(dir.file("missing.jpg"), ImageKind::kJpeg, {16, 16, false}, slice.data(), reason),
            ImageRead::kFailed);
  EXPECT_EQ(reason, Reason{kFileOpenReason});
}

// Every prefix of a good image is refused: libjpeg's fill of missing scan
// data with grey would otherwise go into the volume.
TEST(SliceImages, EveryTruncatedJpegOrBmpIsRefused) {
  TempFolder dir;
  QImage source(24, 20, QImage::Format_RGB888);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) source.setPixel(x, y, qRgb(x * 10, y * 12, 128));
  ASSERT_TRUE(write_jpeg(source, dir.file("good.jpg")));
  const std::vector<Bgr> pixels = pattern(5, 4);
  const struct {
    std::string bytes;
    ImageKind kind;
  } files[] = {{read_bytes(dir.file("good.jpg")), ImageKind::kJpeg}, {bmp_file(5, 4, pixels), ImageKind::kBmp}};
  for (const auto& f : files)
    expect_every_prefix_refused(f.bytes, [&](const std::string& path) {
      std::vector<uint16_t> slice(24 * 20);
      Reason reason;
      return read_image_slice(path, f.kind, {24, 20, false}, slice.data(), reason) == ImageRead::kFailed ? -1 : 1;
    });
}

}  // namespace
}  // namespace qv::test
