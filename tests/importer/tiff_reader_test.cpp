/*
 * Builds TIFF files in memory through the test fixture (a TiffImage, or a TiffLayout whose
 * directory entries can be edited before tiff_bytes), writes each to a temporary folder and reads
 * it back with read_tiff_file. A read gives 1 and a filled TiffData, -1 with a Reason when the
 * file is refused or memory runs out, or 0 when the file cannot be opened. Read pixels are
 * compared with expected_pixels through values_of (16-bit values) and display_of (packed 32-bit
 * display colours). ReadTiff pairs each read with free_tiff_data, so every TiffData a test fills
 * is released, read or refused.
 */
#include "importer/tiff/tiff_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "importer/tiff/tiff_reasons.h"
#include "importer/tiff_expected.h"
#include "importer/tiff_fixture.h"
#include "importer/tiff_reason_text.h"
#include "platform/last_error.h"
#include "support/failing_allocations.h"
#include "support/temp_folder.h"
#include "support/truncation_sweep.h"

namespace qv {
namespace {

using test::expected_pixels;
using test::kLong;
using test::kShort;
using test::TempFolder;
using test::tiff_reason_english;
using test::TiffImage;
using test::TiffLayout;

// Reads `bytes` as a TIFF file (in `dir`, or a folder of its own); the
// record is released by the destructor.
struct ReadTiff {
  // Value-initialised so its pointers start null; the refusal tests check that they are still null
  // after a refused read.
  TiffData tiff{};
  Reason reason;
  // 1 when the image was read, -1 when it was refused or an allocation failed, 0 when the file
  // could not be opened, as the tests below expect.
  int result;
  // The default max_pixels lets any image whose pixel count fits in int32_t through; the refusal
  // table passes a smaller limit to reach that reason.
  explicit ReadTiff(const std::string& bytes, const TempFolder& dir = TempFolder(),
                    int64_t max_pixels = std::numeric_limits<int32_t>::max()) {
    result = read_tiff_file(dir.write("image.tif", bytes), tiff, reason, max_pixels);
  }
  ~ReadTiff() { free_tiff_data(tiff); }
};

// One pixel layout: a TIFF photometric interpretation (0 white-is-zero, 1 black-is-zero grey, 2
// RGB, 3 palette) and the bits of each sample, one value per sample.
struct Kind {
  const char* name;
  int32_t photometric;
  std::vector<uint16_t> bits;
  // Palette kinds with this false are written without a map; 8- and 16-bit ones are still read,
  // while a 4-bit palette without a map is refused further down.
  bool colour_map;
};

const Kind kKinds[] = {
    {"grey1", 1, {1}, false},       {"grey8", 1, {8}, false},         {"white8", 0, {8}, false},
    {"grey16", 1, {16}, false},     {"rgb3", 2, {8, 8, 8}, false},    {"rgb4", 2, {8, 8, 8, 8}, false},
    {"palette4", 3, {4}, true},     {"palette8", 3, {8}, true},       {"palette8ramp", 3, {8}, false},
    {"palette16", 3, {16}, false},
};

struct Variant {
  Kind kind;
  int32_t compression, predictor;
  bool big_endian, long_tags;
  int32_t width, height, rows_per_strip;

  // Used as the gtest parameter name, which must be unique and made of letters, digits and
  // underscores; every field that all_variants varies appears in it, so no two of its variants
  // share a name.
  std::string name() const {
    return std::string(kind.name) + (compression == 5 ? "_lzw" : "_raw") + (predictor == 2 ? "_pred" : "") +
           (big_endian ? "_mm" : "_ii") + (long_tags ? "_long" : "_short") + "_" + std::to_string(width) + "x" +
           std::to_string(height);
  }
  TiffImage image() const {
    TiffImage image;
    image.width = width;
    image.height = height;
    image.photometric = kind.photometric;
    image.bits = kind.bits;
    // The seed depends on the width, so the small and the large size of one kind get different
    // samples.
    image.samples = test::test_samples(width, height, kind.bits.size(), kind.bits[0], 17u + width);
    image.compression = compression;
    image.predictor = predictor;
    image.rows_per_strip = rows_per_strip;
    image.big_endian = big_endian;
    image.long_tags = long_tags;
    if (kind.colour_map) image.colour_map = test::test_colour_map(kind.bits[0], 5);
    return image;
  }
};

// Every kind, uncompressed and LZW (with differencing where the samples are
// 8 or 16 bits), in both byte orders; small odd sizes in split strips, and a
// larger size whose LZW strips grow the code width and clear the table.
std::vector<Variant> all_variants() {
  std::vector<Variant> variants;
  for (const Kind& kind : kKinds) {
    // Horizontal differencing (predictor 2) is only tried on 8- and 16-bit samples; the 1-bit grey
    // and 4-bit palette kinds get none.
    const bool differencing = kind.bits[0] == 8 || kind.bits[0] == 16;
    for (bool be : {false, true}) {
      for (auto [compression, predictor] : {std::pair{1, 0}, {5, 0}, {5, 2}}) {
        if (predictor == 2 && !differencing) continue;
        // 13 x 7 in strips of 3 rows, so the last strip holds a single row; long tags go with
        // big-endian here.
        variants.push_back({kind, compression, predictor, be, be, 13, 7, 3});
        // Long tags go the other way here, so each byte order is read with both tag widths.
        // Counting it all: 8 kinds with differencing give 10 variants each and 2 without give 6,
        // 92 in all.
        if (compression == 5) variants.push_back({kind, compression, predictor, be, !be, 97, 61, 0});
      }
    }
  }
  return variants;
}

class TiffVariant : public testing::TestWithParam<Variant> {};

// The same samples written uncompressed must read back identically, so LZW and differencing are
// checked against plain strips as well as against expected_pixels.
TEST_P(TiffVariant, ReadsEveryPixelAsItsUncompressedTwin) {
  const Variant& v = GetParam();
  const TiffImage image = v.image();
  TiffImage twin = image;  // uncompressed
  twin.compression = 1;
  twin.predictor = 0;
  const test::ExpectedPixels expected = expected_pixels(image);

  // The cast gives both pointers one type so they form an initializer list.
  for (const TiffImage* file : {&image, static_cast<const TiffImage*>(&twin)}) {
    ReadTiff read(test::tiff_bytes(*file));
    ASSERT_EQ(read.result, 1) << last_error();
    // 1 for a big-endian file, 0 for little-endian.
    EXPECT_EQ(read.tiff.byte_order, v.big_endian ? 1 : 0);
    EXPECT_EQ(read.tiff.width, v.width);
    EXPECT_EQ(read.tiff.height, v.height);
    // The pixel count is width times height.
    EXPECT_EQ(read.tiff.pixel_count, v.width * v.height);
    EXPECT_EQ(read.tiff.compression, file->compression);
    EXPECT_EQ(read.tiff.samples_per_pixel, static_cast<int32_t>(v.kind.bits.size()));
    EXPECT_EQ(test::display_of(read.tiff), expected.display);
    EXPECT_EQ(test::values_of(read.tiff), expected.values);
  }
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, TiffVariant, testing::ValuesIn(all_variants()),
                         [](const testing::TestParamInfo<Variant>& info) { return info.param.name(); });

// One pixel of a kind and what it must give.
struct PixelCase {
  const char* what;
  int32_t photometric;
  std::vector<uint16_t> bits;
  std::vector<uint32_t> samples;
  // The packed display colour the pixel must give.
  uint32_t display;
  // The signed 16-bit value the pixel must give.
  int16_t value;
};

TEST(TiffReader, PixelValuesFollowTheKind) {
  // For 8-bit grey the value is sample x 128 (200 gives 25600) and the sample fills all four
  // display bytes; 16-bit grey shows its high byte (40000 >> 8 = 0x9C, 255 gives 0). RGB puts red
  // in byte 1, green in byte 2 and blue in byte 3 with alpha or zero in byte 0, and its value is
  // the mean of the samples times 128, alpha counted: (1, 0, 0) gives 128 / 3 = 42, RGBA (1, 2, 3,
  // 4) gives 10 x 128 / 4 = 320. A 16-bit palette sample is read as 5-5-5, each field shifted left
  // by 3.
  const PixelCase cases[] = {
      {"grey 8 of 200", 1, {8}, {200}, 0xC8C8C8C8u, 25600},
      {"grey 16 of 40000", 1, {16}, {40000}, 0x9C9C9C9Cu, static_cast<int16_t>(40000)},
      {"grey 16 of 255", 1, {16}, {255}, 0, 255},
      {"grey 1 set", 1, {1}, {1}, 0xFFFFFFFFu, 32767},
      {"white-is-zero, not inverted", 0, {8}, {10}, 0x0A0A0A0Au, 1280},
      {"white RGB", 2, {8, 8, 8}, {255, 255, 255}, 0xFFFFFF00u, 32640},
      {"RGB (1, 0, 0)", 2, {8, 8, 8}, {1, 0, 0}, 0x00000100u, 42},
      {"RGB (0, 0, 3)", 2, {8, 8, 8}, {0, 0, 3}, 0x03000000u, 128},
      {"RGBA sums alpha", 2, {8, 8, 8, 8}, {1, 2, 3, 4}, 0x03020104u, 320},
      {"RGBA white", 2, {8, 8, 8, 8}, {255, 255, 255, 255}, 0xFFFFFFFFu, 32640},
      {"palette 16 of 5-5-5", 3, {16}, {0x7C00 | 0x0020 | 0x001F}, 0xF808F800u, (248 + 8 + 248) * 32},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.what);
    TiffImage image;
    image.width = image.height = 1;
    image.photometric = c.photometric;
    image.bits = c.bits;
    image.samples = c.samples;
    ReadTiff read(test::tiff_bytes(image));
    ASSERT_EQ(read.result, 1) << last_error();
    EXPECT_EQ(static_cast<uint32_t>(read.tiff.display_values[0]), c.display);
    EXPECT_EQ(read.tiff.values[0], c.value);
  }
}

TEST(TiffReader, OneBitRowsArePaddedAndMostSignificantBitFirst) {
  TiffImage image;
  image.width = 10;
  image.height = 2;
  image.bits = {1};
  image.samples.assign(20, 0);
  TiffLayout layout = test::tiff_layout(image);
  // Each 10-pixel row takes two bytes; the low six bits of each row's second byte are padding, so
  // 0x40 is pixel 9 of row 0 and 0x80 pixel 8 of row 1 (index 18).
  layout.strips = {std::string("\x80\x40\x01\x80", 4)};  // pixels 0, 9 | 7, 8
  ReadTiff read(test::tiff_bytes(layout));
  ASSERT_EQ(read.result, 1);
  std::vector<int16_t> expected(20, 0);
  for (int set : {0, 9, 17, 18}) expected[set] = 32767;
  EXPECT_EQ(test::values_of(read.tiff), expected);
}

// Orientation 4 leaves the values in file order (sample x 128) but reverses the rows of the
// display colours: the three rows come out as rows 2, 1, 0.
TEST(TiffReader, OrientationFourFlipsOnlyTheDisplayRows) {
  TiffImage image;
  image.width = 2;
  image.height = 3;
  image.samples = {1, 2, 3, 4, 5, 6};
  image.orientation = 4;
  ReadTiff read(test::tiff_bytes(image));
  ASSERT_EQ(read.result, 1);
  EXPECT_EQ(read.tiff.orientation, 4);
  EXPECT_EQ(test::values_of(read.tiff), (std::vector<int16_t>{128, 256, 384, 512, 640, 768}));
  const std::vector<uint32_t> grey = {5, 6, 3, 4, 1, 2};
  for (std::size_t i = 0; i < grey.size(); ++i)
    EXPECT_EQ(static_cast<uint32_t>(read.tiff.display_values[i]), grey[i] * 0x01010101u) << i;
}

TEST(TiffReader, TakesEitherMarkAndAnyVersion) {
  TiffImage image;
  image.width = image.height = 1;
  image.samples = {9};
  for (bool be : {false, true}) {
    image.big_endian = be;
    std::string bytes = test::tiff_bytes(image);
    // The version is the 16-bit word at bytes 2 and 3; its low byte is byte 2 in little-endian and
    // byte 3 in big-endian.
    bytes[be ? 3 : 2] = 7;  // version 7, not 42
    EXPECT_EQ(ReadTiff(bytes).result, 1);
    bytes[1] = be ? 'I' : 'M';  // "IM" or "MI"
    // The two mark bytes must agree: a mixed mark is refused.
    EXPECT_EQ(ReadTiff(bytes).result, -1);
  }
}

TEST(TiffReader, CompressionDecidesHowStripsAreRead) {
  TiffImage image;
  image.width = 4;
  image.height = 2;
  image.samples = {0, 10, 20, 30, 40, 50, 60, 70};
  // Any other compression besides 1, 5 and this one is refused, as the loop below checks.
  image.compression = 32771;  // stored as is, read as uncompressed
  ReadTiff alike(test::tiff_bytes(image));
  ASSERT_EQ(alike.result, 1);
  EXPECT_EQ(test::values_of(alike.tiff), expected_pixels(image).values);
  for (int32_t other : {2, 7, 32773}) {
    image.compression = other;
    EXPECT_EQ(ReadTiff(test::tiff_bytes(image)).result, -1) << other;
  }
}

TEST(TiffReader, RefusesLayoutsItDoesNotTake) {
  struct Case {
    const char* what;
    int32_t photometric;
    std::vector<uint16_t> bits;
  };
  const Case cases[] = {
      {"grey of 4 bits", 1, {4}},           {"grey of 12 bits", 1, {12}},
      {"grey with alpha", 1, {8, 8}},       {"RGB of 16 bits", 2, {16, 16, 16}},
      {"RGB of 2 samples", 2, {8, 8}},      {"RGB of 5 samples", 2, {8, 8, 8, 8, 8}},
      {"palette of 2 bits", 3, {2}},        {"separated (CMYK)", 5, {8, 8, 8, 8}},
  };
  for (const Case& c : cases) {
    TiffImage image;
    image.width = image.height = 2;
    image.photometric = c.photometric;
    image.bits = c.bits;
    image.samples.assign(4 * c.bits.size(), 0);
    EXPECT_EQ(ReadTiff(test::tiff_bytes(image)).result, -1) << c.what;
  }
}

// A 6 x 3 grey image in three strips of one row each, to be damaged.
TiffImage three_strips() {
  TiffImage image;
  image.width = 6;
  image.height = 3;
  image.rows_per_strip = 1;
  image.long_tags = true;
  for (uint32_t i = 1; i <= 18; ++i) image.samples.push_back(i);
  return image;
}

std::vector<int16_t> grey_values(std::vector<uint32_t> samples) {
  std::vector<int16_t> values;
  for (uint32_t s : samples) values.push_back(static_cast<int16_t>(s * 128));
  return values;
}

// The true strip offsets of three_strips are 8, 14 and 20, six bytes each after the 8-byte header.
TEST(TiffReader, BadStripsLeaveZerosAndLaterStripsFollowTheBytesRead) {
  const std::vector<uint32_t> row1 = {1, 2, 3, 4, 5, 6}, row3 = {13, 14, 15, 16, 17, 18};
  auto concat = [](std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* what;
    std::vector<uint32_t> offsets;  // empty: the true places
    std::vector<uint32_t> counts;
    std::vector<uint32_t> samples;
  };
  const std::vector<uint32_t> zeros6(6, 0);
  // A strip that cannot be read writes nothing and the next strip goes on where the output
  // stopped, so a bad middle strip puts row 3's samples in row 2 and leaves the last row zero. A
  // short last strip gives its two bytes, 13 and 14, then zeros; with one array shorter only its
  // two strips are read.
  const Case cases[] = {
      {"middle offset of 2^31", {8, 0x80000000u, 20}, {}, concat(concat(row1, row3), zeros6)},
      {"middle byte count of 2^31", {}, {6, 0x80000000u, 6}, concat(concat(row1, row3), zeros6)},
      {"middle offset past the end", {8, 100000, 20}, {}, concat(concat(row1, row3), zeros6)},
      {"last strip short", {}, {6, 6, 2}, concat(concat(row1, {7, 8, 9, 10, 11, 12}), {13, 14, 0, 0, 0, 0})},
      {"fewer byte counts than offsets", {}, {6, 6}, concat(concat(row1, {7, 8, 9, 10, 11, 12}), zeros6)},
      {"fewer offsets than byte counts", {8, 14}, {6, 6, 6}, concat(concat(row1, {7, 8, 9, 10, 11, 12}), zeros6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TiffLayout layout = test::tiff_layout(three_strips());
    // Tag 273 holds the strip offsets and 279 the strip byte counts; an empty list leaves the
    // fixture's own values.
    test::tiff_entry(layout, 273).values = c.offsets;
    test::tiff_entry(layout, 279).values = c.counts;
    ReadTiff read(test::tiff_bytes(layout));
    ASSERT_EQ(read.result, 1) << last_error();
    EXPECT_EQ(test::values_of(read.tiff), grey_values(c.samples));
  }
}

// Two byte counts against three offsets: two strips of 6 bytes are read, 12 in all.
TEST(TiffReader, StripCountIsTheShorterArray) {
  TiffLayout layout = test::tiff_layout(three_strips());
  test::tiff_entry(layout, 279).values = {6, 6};
  ReadTiff read(test::tiff_bytes(layout));
  ASSERT_EQ(read.result, 1);
  EXPECT_EQ(read.tiff.strip_count, 2);
  EXPECT_EQ(read.tiff.total_strip_bytes, 12);
  EXPECT_EQ(read.tiff.strip_offsets[2], 20);  // the array keeps all its values
}

// A strip tag given twice: the later entry's array replaces the earlier
// one, which is freed (the sanitizer build finds a leak).
TEST(TiffReader, ARepeatedStripTagTakesItsLastEntry) {
  for (uint16_t tag : {273, 279}) {
    TiffLayout layout = test::tiff_layout(three_strips());
    // The damaged entry goes in before the true one, so the reader meets it first and must let the
    // later entry replace it.
    auto at = std::find_if(layout.entries.begin(), layout.entries.end(),
                           [&](const test::TiffEntry& e) { return e.tag == tag; });
    // Before the true entry: strips past the end of the file, or empty.
    layout.entries.insert(
        at, {tag, kLong, tag == 273 ? std::vector<uint32_t>{90000, 90000} : std::vector<uint32_t>{0, 0}, {}});
    ReadTiff read(test::tiff_bytes(layout));
    ASSERT_EQ(read.result, 1) << tag << ": " << last_error();
    EXPECT_EQ(read.tiff.strip_count, 3) << tag;
    EXPECT_EQ(read.tiff.total_strip_bytes, 18) << tag;
    EXPECT_EQ(test::values_of(read.tiff), expected_pixels(three_strips()).values) << tag;
  }
}

TEST(TiffReader, WithoutByteCountsReadsTheImageFromTheFirstOffset) {
  TiffLayout layout = test::tiff_layout(three_strips());
  // With the byte counts gone, the strips lie back to back from offset 8, so reading from the
  // first offset still gives all 18 samples.
  test::tiff_entry(layout, 279).tag = 280;  // a tag the reader passes over
  ReadTiff read(test::tiff_bytes(layout));
  ASSERT_EQ(read.result, 1);
  EXPECT_EQ(test::values_of(read.tiff), expected_pixels(three_strips()).values);
}

// Eight bits-per-sample values for eight samples: the count is kept whole, but only seven values
// are stored, the seventh being 9.
TEST(TiffReader, BitsPerSampleKeepsItsFirstSevenValues) {
  TiffImage image;
  image.width = image.height = 1;
  image.bits = {8, 8, 8, 8, 8, 8, 9, 10};
  image.photometric = 2;
  image.samples.assign(8, 0);
  ReadTiff read(test::tiff_bytes(image));
  EXPECT_EQ(read.result, -1);  // RGB of 8 samples
  EXPECT_EQ(read.tiff.samples_per_pixel, 8);
  EXPECT_EQ(read.tiff.bits_per_sample[6], 9);
}

// Damage done to a good 8-bit file's directory, each refused.
TEST(TiffReader, RefusesDamagedDirectories) {
  struct Case {
    const char* what;
    void (*damage)(TiffLayout&);
  };
  // Each case breaks one thing: a size of zero or too large, a needed tag renamed away, a count
  // that would run past the file or to 2^31, or an offsets array of field type 11 that is never
  // read.
  const Case cases[] = {
      {"width 0", [](TiffLayout& l) { test::tiff_entry(l, 256).values = {0}; }},
      {"height of 2^31", [](TiffLayout& l) { test::tiff_entry(l, 257).values = {0x80000000u}; }},
      {"no width", [](TiffLayout& l) { test::tiff_entry(l, 256).tag = 255; }},
      {"no photometric", [](TiffLayout& l) { test::tiff_entry(l, 262).tag = 261; }},
      {"no strip offsets", [](TiffLayout& l) { test::tiff_entry(l, 273).tag = 272; }},
      {"no bits per sample", [](TiffLayout& l) { test::tiff_entry(l, 258).tag = 252; }},
      {"offsets counted past the file", [](TiffLayout& l) { test::tiff_entry(l, 273).count = 1u << 20; }},
      {"offsets counted 2^31", [](TiffLayout& l) { test::tiff_entry(l, 273).count = 0x80000000u; }},
      {"byte counts counted past the file", [](TiffLayout& l) { test::tiff_entry(l, 279).count = 1u << 20; }},
      {"bits counted past the file", [](TiffLayout& l) { test::tiff_entry(l, 258).count = 1u << 20; }},
      {"width counted past the file", [](TiffLayout& l) { test::tiff_entry(l, 256).count = 1u << 20; }},
      {"offsets of an unread type, counted past the file",
       [](TiffLayout& l) {
         auto& e = test::tiff_entry(l, 273);
         e.type = 11;
         e.count = 1u << 24;
       }},
  };
  for (const Case& c : cases) {
    TiffLayout layout = test::tiff_layout(three_strips());
    c.damage(layout);
    ReadTiff read(test::tiff_bytes(layout));
    EXPECT_EQ(read.result, -1) << c.what;
    // A refused directory leaves no pixel buffer or strip array behind.
    EXPECT_EQ(read.tiff.display_values, nullptr) << c.what;
    EXPECT_EQ(read.tiff.strip_offsets, nullptr) << c.what;
  }
}

TEST(TiffReader, ShortOrMissingDirectoryIsRefused) {
  std::string bytes = test::tiff_bytes(three_strips());
  // The directory offset is bytes 4 to 7; each value lies past the bytes of the file, so no entry
  // count can be read there.
  for (uint32_t at : {0x7FFFFFF0u, 0x80000000u, static_cast<uint32_t>(bytes.size())}) {
    std::memcpy(&bytes[4], &at, 4);
    EXPECT_EQ(ReadTiff(bytes).result, -1) << at;
  }
}

TEST(TiffReader, AnImageLargerThanItsFileIsRefusedBeforeAllocating) {
  // A tiny LZW file that claims a huge image: 40000 x 40000 would need 9.6 GB
  // of pixels, 60000 x 60000 does not even count in 32 bits.
  for (uint32_t side : {40000u, 60000u}) {
    TiffImage image;
    image.width = image.height = 2;
    image.samples = {1, 2, 3, 4};
    image.compression = 5;
    image.long_tags = true;
    TiffLayout layout = test::tiff_layout(image);
    test::tiff_entry(layout, 256).values = {side};
    test::tiff_entry(layout, 257).values = {side};
    const std::string bytes = test::tiff_bytes(layout);
    ASSERT_LT(bytes.size(), 200u);
    ReadTiff read(bytes);
    EXPECT_EQ(read.result, -1) << side;
    // 40000 x 40000 is 1.6e9 pixels, within 2^31 - 1, so it is refused for what its file can hold;
    // 60000 x 60000 is 3.6e9 and is refused by its count.
    EXPECT_EQ(tiff_reason_english(read.reason), side == 40000 ? "the image is larger than its file can hold"
                                                               : "the TIFF image has more than 2147483647 pixels");
  }
  // Uncompressed strips give no more than the file's bytes.
  TiffLayout layout = test::tiff_layout(three_strips());
  // 6 x 1000 pixels of 8 bits need 6000 bytes, far more than the 18 the uncompressed strips hold.
  test::tiff_entry(layout, 257).values = {1000};
  EXPECT_EQ(ReadTiff(test::tiff_bytes(layout)).result, -1);
}

// The little-endian file of `layout` with its colour map (3 x 2^bits
// values) as the file's last bytes.
std::string with_colour_map_last(TiffLayout layout, const std::vector<uint16_t>& map) {
  // Reads a little-endian number of 2 or 4 bytes, so this helper suits only little-endian layouts.
  auto le = [](const std::string& b, std::size_t at, int size) {
    uint32_t v = 0;
    for (int k = 0; k < size; ++k) v |= uint32_t{static_cast<uint8_t>(b[at + k])} << (8 * k);
    return v;
  };
  // The value 0 is a placeholder; the entry's offset field is set below once the file's length is
  // known.
  layout.entries.push_back({320, kShort, {0}, static_cast<uint32_t>(map.size())});
  std::string bytes = test::tiff_bytes(layout);
  const std::size_t directory = le(bytes, 4, 4);
  // Entries start after the 2-byte entry count and take 12 bytes each, the tag in their first 2
  // bytes.
  std::size_t entry = directory + 2;
  while (le(bytes, entry, 2) != 320) entry += 12;
  const uint32_t offset = static_cast<uint32_t>(bytes.size());
  // The offset of a value array is the entry's last 4 bytes, at +8.
  for (int k = 0; k < 4; ++k) bytes[entry + 8 + k] = static_cast<char>(offset >> (8 * k));
  // Each 16-bit map value is appended low byte first.
  for (uint16_t v : map) bytes += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  return bytes;
}

// A colour map of the right count is read to the file's last byte, and
// refused a byte short of it.
TEST(TiffReader, AColourMapIsReadOnlyWhereTheFileHoldsIt) {
  for (uint16_t bits : {4, 8}) {
    SCOPED_TRACE(bits);
    TiffImage image;
    image.width = 16;
    image.height = 2;
    image.photometric = 3;
    image.bits = {bits};
    for (uint32_t i = 0; i < 32; ++i) image.samples.push_back(i % (1u << bits));
    const std::vector<uint16_t> map = test::test_colour_map(bits, 21);
    const std::string bytes = with_colour_map_last(test::tiff_layout(image), map);
    image.colour_map = map;
    ReadTiff whole(bytes);
    ASSERT_EQ(whole.result, 1) << last_error();
    EXPECT_EQ(test::display_of(whole.tiff), expected_pixels(image).display);
    const ReadTiff cut(bytes.substr(0, bytes.size() - 1));
    EXPECT_EQ(cut.result, -1);
    EXPECT_EQ(tiff_reason_english(cut.reason), "the file ends inside the colour map");
  }
}

// Every refusal of the reader says why, in a reason of its table that
// reaches the user in either language; each reason of the table is given
// for some file.
TEST(TiffReader, EveryRefusalCarriesAReasonOfTheTable) {
  // A 2 x 2 image of the given bits and photometric interpretation, every sample 1.
  const auto grey = [](std::vector<uint16_t> bits = {8}, int32_t photometric = 1) {
    TiffImage image;
    image.width = image.height = 2;
    image.photometric = photometric;
    image.bits = std::move(bits);
    image.samples.assign(4 * image.bits.size(), 1);
    return image;
  };
  const auto edited = [&](void (*edit)(TiffLayout&)) {
    TiffLayout layout = test::tiff_layout(grey());
    edit(layout);
    return test::tiff_bytes(layout);
  };
  // Adds a SHORT entry and sorts the directory by tag, as TIFF lays its entries out in ascending
  // order.
  const auto with_entry = [&](uint16_t tag, uint32_t value) {
    TiffLayout layout = test::tiff_layout(grey({8, 8, 8}, 2));
    layout.entries.push_back({tag, kShort, {value}, {}});
    std::sort(layout.entries.begin(), layout.entries.end(), [](auto& a, auto& b) { return a.tag < b.tag; });
    return test::tiff_bytes(layout);
  };
  TiffImage palette = grey({4}, 3);
  TiffImage signed_rgb = grey({8, 8, 8}, 2);
  signed_rgb.sample_format = 2;
  TiffImage jpeg = grey();
  jpeg.compression = 7;
  TiffImage claim = grey();
  claim.compression = 5;
  claim.long_tags = true;
  TiffLayout huge = test::tiff_layout(claim);
  test::tiff_entry(huge, 256).values = {40000};
  test::tiff_entry(huge, 257).values = {40000};
  TiffImage mapped = grey({4}, 3);
  mapped.colour_map = test::test_colour_map(4, 3);
  TiffLayout long_map = test::tiff_layout(mapped);
  test::tiff_entry(long_map, 320).type = kLong;
  TiffLayout short_map = test::tiff_layout(mapped);
  // A 4-bit palette needs 3 x 16 = 48 map values; 45 are declared.
  test::tiff_entry(short_map, 320).count = 45;
  const std::string cut_map = with_colour_map_last(test::tiff_layout(palette), test::test_colour_map(4, 3));
  TiffLayout two_bits_values = test::tiff_layout(grey({8, 8, 8}, 2));
  // Two bits-per-sample values where the three RGB samples need three.
  test::tiff_entry(two_bits_values, 258).values = {8, 8};

  const struct {
    const char* what;
    std::string bytes;
    std::string english;
    int64_t max_pixels = std::numeric_limits<int32_t>::max();
  } refusals[] = {
      {"an empty file", "", "not a TIFF file"},
      {"text", "not a TIFF", "not a TIFF file"},
      {"a directory past the end", test::tiff_bytes(grey()).substr(0, 8), "the TIFF directory cannot be read"},
      {"bits of a RATIONAL", edited([](TiffLayout& l) { test::tiff_entry(l, 258).type = 5; }),
       "tag 258 of field type 5 cannot be read"},
      {"no width", edited([](TiffLayout& l) { test::tiff_entry(l, 256).tag = 255; }),
       "no image size of at least 1 x 1, no strips or no photometric interpretation"},
      {"four pixels where three may be", test::tiff_bytes(grey()), "the TIFF image has more than 3 pixels", 3},
      {"an LZW strip claiming 40000 x 40000", test::tiff_bytes(huge), "the image is larger than its file can hold"},
      {"RGB in separate planes", with_entry(284, 2), "samples in separate planes cannot be read"},
      {"floating-point RGB", with_entry(339, 3), "floating-point samples cannot be read"},
      {"complex RGB", with_entry(339, 5), "sample format 5 cannot be read"},
      {"signed RGB", test::tiff_bytes(signed_rgb), "signed samples are read in 8- and 16-bit grey images only"},
      {"CMYK", test::tiff_bytes(grey({8, 8, 8, 8}, 5)), "images of photometric interpretation 5 cannot be read"},
      {"grey of 12 bits", test::tiff_bytes(grey({12})), "pixels of 1 x 12-bit samples cannot be read"},
      {"RGB of 16 bits", test::tiff_bytes(grey({16, 16, 16}, 2)), "pixels of 3 x 16-bit samples cannot be read"},
      {"RGB of 8, 8 and 16 bits", test::tiff_bytes(grey({8, 8, 16}, 2)),
       "pixels of 8-bit and 16-bit samples together cannot be read"},
      {"two bits values for three samples", test::tiff_bytes(two_bits_values),
       "tag 258 holds 2 bits-per-sample values for 3 samples a pixel"},
      {"no compression", edited([](TiffLayout& l) { test::tiff_entry(l, 259).tag = 260; }),
       "the TIFF directory gives no compression"},
      {"JPEG compression", test::tiff_bytes(jpeg), "compression 7 cannot be read"},
      {"a colour map of LONG values", test::tiff_bytes(long_map), "a colour map of field type 4 cannot be read"},
      {"a 4-bit palette without a map", test::tiff_bytes(palette), "a 4-bit palette image without a colour map"},
      {"a map of 45 values", test::tiff_bytes(short_map), "a colour map of 45 values where 48 are needed"},
      {"a map cut short", cut_map.substr(0, cut_map.size() - 1), "the file ends inside the colour map"},
  };
  std::set<std::string_view> given;
  for (const auto& r : refusals) {
    const ReadTiff read(r.bytes, TempFolder(), r.max_pixels);
    EXPECT_EQ(read.result, -1) << r.what;
    EXPECT_EQ(tiff_reason_english(read.reason), r.english) << r.what;
    // The reason's key is recorded so that the table check below can tell which reasons were
    // given.
    given.insert(read.reason.key);
  }
  TiffData tiff;
  Reason reason;
  EXPECT_EQ(read_tiff_file("a", tiff, reason), -1);
  EXPECT_EQ(tiff_reason_english(reason), "the path is too short for a TIFF file");
  given.insert(reason.key);
  // A file that cannot be opened, or memory running out, is no refusal of
  // the file: it has no reason of the table.
  EXPECT_EQ(read_tiff_file(TempFolder().file("missing.tif"), tiff, reason), 0);
  EXPECT_TRUE(reason.empty());

  std::set<std::string_view> table;
  // The test expects the keys given to be exactly the Japanese texts of the table, so each table
  // entry must be reached by one of the cases above.
  for (const MessagePair& pair : tiff_reason_messages()) table.insert(pair.japanese);
  EXPECT_EQ(given, table) << "a reason of the table that no fixture gives, or one that is not in the table";
}

// Each allocation of a read made to fail in turn, alone: the read gives -1
// with the error number ENOMEM, which tells memory running out apart from
// a refusal of the file, and keeps nothing, until it runs past its last
// allocation and reads the image. An LZW palette image with its colour map
// and strip arrays outside the directory, and 16-bit grey read straight
// into the values, take every allocation the reader makes.
TEST(TiffReader, EachAllocationFailingInTurnIsNoMemoryNotARefusal) {
  // kKinds[7] is the 8-bit palette with a colour map, read through LZW; kKinds[3] is 16-bit grey,
  // big-endian and uncompressed.
  const Variant lzw_palette{kKinds[7], 5, 0, false, true, 13, 7, 3}, big_endian_grey16{kKinds[3], 1, 0, true, true, 13, 7, 3};
  for (const Variant& v : {lzw_palette, big_endian_grey16}) {
    SCOPED_TRACE(v.name());
    TempFolder dir;
    const std::string path = dir.write("image.tif", test::tiff_bytes(v.image()));
    int64_t failures = 0;
    // The n-th allocation fails; once no allocation failed, n is past the read's last one and the
    // loop ends with a full read.
    for (int64_t n = 1;; ++n) {
      TiffData tiff{};
      Reason reason;
      int result = 0, error_number = 0;
      bool failed = false;
      {
        // The scope ends the failing allocations before the checks, so the test's own allocations
        // in values_of are not failed; the error number is taken inside it, straight after the
        // read.
        test::FailingAllocations failing(n);
        result = read_tiff_file(path, tiff, reason);
        error_number = last_error_number();
        failed = failing.failed();
      }
      // The values are copied out before free_tiff_data releases the record.
      const std::vector<int16_t> values = result == 1 ? test::values_of(tiff) : std::vector<int16_t>{};
      // A read that ran out of memory must have released whatever it had already allocated.
      const bool kept_nothing = !tiff.strip_offsets && !tiff.strip_byte_counts && !tiff.display_values && !tiff.values;
      free_tiff_data(tiff);
      if (!failed) {
        ASSERT_EQ(result, 1) << "past the last allocation: " << last_error();
        EXPECT_EQ(values, expected_pixels(v.image()).values);
        break;
      }
      ++failures;
      EXPECT_EQ(result, -1) << "allocation " << n;
      EXPECT_EQ(error_number, ENOMEM) << "allocation " << n << ": " << last_error();
      EXPECT_TRUE(reason.empty()) << "allocation " << n;
      EXPECT_TRUE(kept_nothing) << "allocation " << n;
    }
    EXPECT_GE(failures, 5) << "the strip arrays and the pixel buffers at least";
  }
}

TEST(TiffReader, OpenFailuresAndShortPaths) {
  TempFolder dir;
  TiffData tiff;
  // A missing file and a folder both fail to open and give 0, while a one-letter path is refused
  // with -1.
  EXPECT_EQ(read_tiff_file(dir.file("missing.tif"), tiff), 0);
  EXPECT_EQ(read_tiff_file(dir.path(), tiff), 0);
  EXPECT_EQ(read_tiff_file("a", tiff), -1);
  EXPECT_EQ(tiff.display_values, nullptr);
}

TEST(TiffReader, EveryPrefixOfAFileWithItsDirectoryLastIsRefused) {
  TiffImage image;
  image.width = 9;
  image.height = 4;
  image.bits = {16};
  image.samples = test::test_samples(9, 4, 1, 16, 3);
  image.compression = 5;
  image.predictor = 2;
  image.rows_per_strip = 3;
  image.big_endian = true;
  // The last 4 bytes point to a next directory, which the reader never reads.
  const std::string bytes = test::tiff_bytes(image);
  // Dropping the last 4 bytes must leave a file that still reads, so every shorter prefix is
  // expected to be refused.
  const std::string needed = bytes.substr(0, bytes.size() - 4);
  EXPECT_EQ(ReadTiff(needed).result, 1);
  test::expect_every_prefix_refused(needed, [](const std::string& path) {
    TiffData tiff;
    const int result = read_tiff_file(path, tiff);
    // Each prefix's record is freed, read or refused.
    free_tiff_data(tiff);
    return result;
  });
}

TEST(TiffReader, PrefixesOfAFileWithItsDirectoryFirstReadOrAreRefused) {
  TempFolder dir;
  for (int32_t compression : {1, 5}) {
    TiffImage image;
    image.width = 8;
    image.height = 8;
    image.photometric = 3;
    image.bits = {4};
    image.colour_map = test::test_colour_map(4, 9);
    image.samples = test::test_samples(8, 8, 1, 4, 4);
    image.compression = compression;
    image.rows_per_strip = 2;
    // With the directory first, a prefix can hold the whole directory and colour map but only part
    // of the strips, so some prefixes read.
    image.directory_first = true;
    const std::string bytes = test::tiff_bytes(image);
    const std::vector<uint32_t> full = expected_pixels(image).display;
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      ReadTiff read(bytes.substr(0, n), dir);
      // A cut file must be read or refused, never give 0.
      ASSERT_TRUE(read.result == -1 || read.result == 1) << n;
      if (read.result != 1) continue;
      // What a cut strip gives is the start of the image, then zeros.
      const std::vector<uint32_t> got = test::display_of(read.tiff);
      std::size_t k = 0;
      while (k < got.size() && got[k] == full[k]) ++k;
      // Pixels past the bytes that were read stay zero, which shows as colour 0 of the map.
      for (; k < got.size(); ++k) ASSERT_EQ(got[k], test::palette_colour(image.colour_map, 0)) << n;
    }
  }
}

}  // namespace
}  // namespace qv
