// The BMP decoder: every layout decodes as Qt's reader decodes it, the
// colour rules of short palettes and odd bit masks, pixels a run-length
// stream leaves out are colour index 0, a file whose headers or data cannot
// be accounted for whole is refused with its reason, and the same file gives
// the same slice whatever the heap held.
#include <gtest/gtest.h>
#include <malloc.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <climits>
#include <string>
#include <vector>

#include "bmp_files.h"
#include "importer/stack/images/bmp_decoder.h"
#include "importer/stack/images/slice_images.h"
#include "reason_texts.h"
#include "support/temp_folder.h"

namespace qv::test {
namespace {

struct Decoded {
  bool ok = false;
  Reason why;
  std::string reason;  // `why` in English
  int32_t width = 0, height = 0;
  std::vector<Bgr> pixels;  // top row first
};

Decoded decode(const std::string& bytes) {
  DecodedImage image;
  ImageCollector collector(image);
  Decoded d;
  d.ok = decode_bmp_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), collector, d.why);
  d.reason = english(d.why);
  if (!d.ok) return d;
  d.width = image.width;
  d.height = image.height;
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = image.row(y) + x * image.channels;
      d.pixels.push_back({p[0], p[1], p[2]});
    }
  return d;
}

// What Qt's BMP reader makes of the bytes: blue, green, red of each pixel
// of its 32-bit image, top row first; nothing when it refuses them.
std::vector<Bgr> qt_pixels(const std::string& bytes) {
  QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer, "bmp");
  QImage image;
  if (!reader.read(&image)) return {};
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
    image = image.convertToFormat(QImage::Format_RGB32);
  std::vector<Bgr> pixels;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const uchar* p = image.constScanLine(y) + 4 * x;
      pixels.push_back({p[0], p[1], p[2]});
    }
  return pixels;
}

TEST(BmpDecoder, EveryLayoutDecodesAsQtsReaderDecodesIt) {
  for (const NamedBmp& f : bmp_layouts()) {
    const std::vector<Bgr> expected = qt_pixels(f.bytes);
    ASSERT_FALSE(expected.empty()) << f.name;
    const Decoded d = decode(f.bytes);
    ASSERT_TRUE(d.ok) << f.name << ": " << d.reason;
    EXPECT_EQ(d.pixels, expected) << f.name;
  }
}

TEST(BmpDecoder, ShortPalettesAndBitMasksFollowFixedRules) {
  const std::vector<Bgr> two = varied_palette(2);
  const Bgr black{0, 0, 0}, white{255, 255, 255};
  struct Case {
    const char* what;
    BmpFile file;
    std::vector<Bgr> expected;
  };
  const Case cases[] = {
      {"8 bits: an index past the table is black",
       BmpFile().size(3, 1).bits(8).palette(two).pixels(std::string("\x01\x00\x07\x00", 4)),
       {two[1], two[0], black}},
      {"4 bits: likewise", BmpFile().size(3, 1).bits(4).palette(two).pixels(std::string("\x10\xF0\x00\x00", 4)),
       {two[1], two[0], black}},
      {"1 bit with one colour: index 1 is white",
       BmpFile().size(2, 1).bits(1).palette({two[0]}).pixels(std::string("\x40\x00\x00\x00", 4)), {two[0], white}},
      // 5-5-5: a channel counts in eights, so 31 gives 248.
      {"16 bits", BmpFile().size(2, 1).bits(16).pixels(std::string("\xFF\x7F\x21\x04", 4)),
       {{248, 248, 248}, {8, 8, 8}}},
      // 5-6-5 bit fields: green counts in fours.
      {"16-bit fields",
       BmpFile().size(2, 1).bits(16).compression(3).masks({0xF800, 0x07E0, 0x001F}).pixels(
           std::string("\xFF\xFF\x21\x08", 4)),
       {{248, 252, 248}, {8, 4, 8}}},
      // A 1-bit channel counts in 128s.
      {"odd bit fields",
       BmpFile().bits(32).compression(3).masks({0x80000000, 0x3F00, 0xFF}).pixels(std::string("\x40\xFF\x03\x80", 4)),
       {{0x40, 0x3F * 4, 128}}},
  };
  for (const Case& c : cases) {
    const Decoded d = decode(c.file.bytes());
    ASSERT_TRUE(d.ok) << c.what << ": " << d.reason;
    EXPECT_EQ(d.pixels, c.expected) << c.what;
  }
}

// A channel wider than 8 bits keeps its top 8 bits: a full channel is
// white, and the grey slice holds the weighted sum of the three channels.
TEST(BmpDecoder, ChannelsWiderThan8BitsKeepTheirTop8Bits) {
  struct Pixel {
    uint32_t stored;
    Bgr colour;
    uint16_t grey;  // (30 red + 59 green + 11 blue) / 100
  };
  const struct {
    const char* what;
    uint16_t bits;
    std::vector<uint32_t> masks;  // red, green, blue
    std::vector<Pixel> pixels;
  } cases[] = {
      {"10-10-10 in 32 bits",
       32,
       {0x3FF00000, 0x000FFC00, 0x000003FF},
       {{0x3FFFFFFF, {255, 255, 255}, 255},
        {0x20080200, {128, 128, 128}, 128},  // 512 of 1023 in each channel
        {0x1FF7FDFF, {127, 127, 127}, 127},  // 511
        {0x3FF00000, {0, 0, 255}, 76},       // red alone
        {0x00000003, {0, 0, 0}, 0}}},        // the low bits are dropped
      {"a 9-bit channel beside 3 and 4 bits in 16 bits",
       16,
       {0xFF80, 0x0070, 0x000F},
       {{0xFFFF, {240, 224, 255}, 235},  // 15 x 16, 7 x 32, 511 -> 255
        {0x8000, {0, 0, 128}, 38},       // 256 of 511
        {0x7F80, {0, 0, 127}, 38}}},     // 255 of 511
      {"16-bit channels in 32 bits",
       32,
       {0xFFFF0000, 0x0000FFFF, 0},
       {{0xFFFFFFFF, {0, 255, 255}, 226},
        {0x80000100, {0, 1, 128}, 38},  // 0x8000 and 0x0100
        {0x00FF00FF, {0, 0, 0}, 0}}},
  };
  TempFolder dir;
  for (const auto& c : cases) {
    const int bytes = c.bits / 8;
    std::string stored;
    for (const Pixel& p : c.pixels)
      for (int b = 0; b < bytes; ++b) stored.push_back(static_cast<char>(p.stored >> (8 * b)));
    stored.resize((stored.size() + 3) / 4 * 4, '\0');
    const auto width = static_cast<int32_t>(c.pixels.size());
    const std::string file = BmpFile().size(width, 1).bits(c.bits).compression(3).masks(c.masks).pixels(stored).bytes();
    const Decoded d = decode(file);
    ASSERT_TRUE(d.ok) << c.what << ": " << d.reason;
    std::vector<uint16_t> slice(c.pixels.size());
    Reason reason;
    ASSERT_EQ(read_image_slice(dir.write("wide.bmp", file), ImageKind::kBmp, {width, 1, false}, slice.data(), reason),
              ImageRead::kRead)
        << c.what;
    for (std::size_t i = 0; i < c.pixels.size(); ++i) {
      EXPECT_EQ(d.pixels[i], c.pixels[i].colour) << c.what << ", pixel " << i;
      EXPECT_EQ(slice[i], c.pixels[i].grey) << c.what << ", pixel " << i;
    }
  }
}

struct RunCase {
  const char* what;
  std::string rle8, rle4;
  std::vector<int> indices;  // expected, top row first
};

const RunCase kRunCases[] = {
    {"end of line before the row ends",
     std::string("\x02\x01\x00\x00"       // bottom row: 1 1, end of line
                 "\x04\x02\x00\x00"       // middle row: 2 2 2 2
                 "\x03\x03\x00\x01", 12),  // top row: 3 3 3, end of bitmap
     std::string("\x02\x11\x00\x00\x04\x22\x00\x00\x03\x33\x00\x01", 12),
     {3, 3, 3, 0, 2, 2, 2, 2, 1, 1, 0, 0}},
    {"a delta",
     std::string("\x01\x01\x00\x02\x02\x01"  // bottom row: 1, then 2 right and 1 up
                 "\x01\x02\x00\x00"          // middle row: 2 at column 3
                 "\x00\x02\x01\x00"          // top row: 1 right, 0 up
                 "\x02\x03\x00\x01", 18),     // 3 3, end of bitmap
     std::string("\x01\x11\x00\x02\x02\x01\x01\x22\x00\x00\x00\x02\x01\x00\x02\x33\x00\x01", 18),
     {0, 3, 3, 0, 0, 0, 0, 2, 1, 0, 0, 0}},
    {"end of bitmap before the last row",
     std::string("\x04\x01\x00\x00\x02\x02\x00\x01", 8),  // bottom row full, middle row half
     std::string("\x04\x11\x00\x00\x02\x22\x00\x01", 8),
     {0, 0, 0, 0, 2, 2, 0, 0, 1, 1, 1, 1}},
    {"runs past the row's end are dropped",
     std::string("\x06\x01\x00\x00\x00\x05\x02\x02\x02\x02\x02\x00\x00\x00\x04\x03\x00\x01", 18),
     std::string("\x06\x11\x00\x00\x00\x05\x22\x22\x20\x00\x00\x00\x04\x33\x00\x01", 16),
     {3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}},
    {"the end of line of the last row ends the image",
     std::string("\x04\x01\x00\x00\x04\x02\x00\x00\x04\x03\x00\x00", 12),
     std::string("\x04\x11\x00\x00\x04\x22\x00\x00\x04\x33\x00\x00", 12),
     {3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}},
};

TEST(BmpDecoder, PixelsARunLengthStreamLeavesOutAreIndexZero) {
  for (const RunCase& c : kRunCases)
    for (int bits : {8, 4}) {
      const Decoded d = decode(run_length_image(bits, bits == 8 ? c.rle8 : c.rle4));
      ASSERT_TRUE(d.ok) << c.what << ", " << bits << " bits: " << d.reason;
      std::vector<Bgr> expected;
      for (int i : c.indices) expected.push_back(kRunColours[static_cast<std::size_t>(i)]);
      EXPECT_EQ(d.pixels, expected) << c.what << ", " << bits << " bits";
    }
}

TEST(BmpDecoder, FilesItCannotAccountForWholeAreRefusedWithTheReason) {
  for (const BmpRefusal& r : bmp_refusals()) {
    const Decoded d = decode(r.bytes);
    EXPECT_FALSE(d.ok) << r.what;
    EXPECT_EQ(d.reason, r.reason) << r.what;
  }
}

// A 70-byte file may claim any size; the check of its rows against the file
// must not overflow on the way to refusing it.
TEST(BmpDecoder, SizeClaimsAreCheckedWithoutOverflow) {
  for (auto [width, height] : {std::pair{INT_MAX, INT_MAX}, std::pair{INT_MAX, -INT_MAX}, std::pair{INT_MAX, 2},
                               std::pair{1, INT_MIN}, std::pair{65536, 65536}}) {
    const std::string bytes = BmpFile().size(width, height).bits(32).pixels(std::string(16, '\0')).bytes();
    ASSERT_EQ(bytes.size(), 70u);
    const Decoded d = decode(bytes);
    EXPECT_FALSE(d.ok) << width << " x " << height;
    EXPECT_EQ(d.reason, "the image has more than 33554432 pixels") << width << " x " << height;
  }
  const Decoded core = decode(BmpFile().header(12).size(65535, 65535).pixels(std::string(44, '\0')).bytes());
  EXPECT_EQ(core.reason, "the image has more than 33554432 pixels");
}

// Reads `bytes` as a BMP slice while glibc fills every fresh heap block
// with `fill` ^ 0xFF and every freed one with `fill`.
struct SliceRead {
  ImageRead read;
  std::vector<uint16_t> slice;
};
SliceRead read_with_heap_fill(const std::string& path, int fill) {
  SliceRead r;
  r.slice.assign(8 * 8, 0);
  Reason reason;
  mallopt(M_PERTURB, fill);
  r.read = read_image_slice(path, ImageKind::kBmp, {8, 8, false}, r.slice.data(), reason);
  mallopt(M_PERTURB, 0);
  return r;
}

// A pixel the decoder took from memory it never wrote would differ between
// two heap fills.
TEST(BmpDecoder, TheSameFileGivesTheSameSliceWhateverTheHeapHolds) {
  std::vector<NamedBmp> files = bmp_layouts();
  for (const RunCase& c : kRunCases) {
    files.push_back({std::string(c.what) + ", 8 bits", run_length_image(8, c.rle8)});
    files.push_back({std::string(c.what) + ", 4 bits", run_length_image(4, c.rle4)});
  }
  for (const BmpRefusal& r : bmp_refusals()) files.push_back({r.what, r.bytes});
  TempFolder dir;
  for (const NamedBmp& f : files) {
    const std::string path = dir.write("image.bmp", f.bytes);
    const SliceRead a = read_with_heap_fill(path, 0x5A), b = read_with_heap_fill(path, 0xA5);
    EXPECT_EQ(a.read, b.read) << f.name;
    EXPECT_EQ(a.slice, b.slice) << f.name;
  }
}

// Every prefix of a file of each layout is refused: a run-length stream
// that lacks its last code as much as rows that lack their last byte.
TEST(BmpDecoder, EveryPrefixOfEveryLayoutIsRefused) {
  for (const NamedBmp& f : bmp_layouts())
    for (std::size_t n = 0; n < f.bytes.size(); ++n) {
      const Decoded d = decode(f.bytes.substr(0, n));
      ASSERT_FALSE(d.ok) << f.name << ": prefix of " << n << " bytes";
      ASSERT_FALSE(d.reason.empty()) << f.name << ": prefix of " << n << " bytes";
    }
}

}  // namespace
}  // namespace qv::test
