// libtiff as an independent oracle: it writes every variant the reader
// takes, and what it decodes from a file must be what the reader gives. It
// also reads the test writer's files, so the fixtures themselves are checked.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "importer/tiff/tiff_reader.h"
#include "importer/tiff_expected.h"
#include "importer/tiff_fixture.h"
#include "importer/tiff_reason_text.h"
#include "platform/last_error.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using test::TempFolder;
using test::tiff_reason_english;
using test::TiffImage;

const bool kQuietLibtiff = (TIFFSetWarningHandler(nullptr), TIFFSetErrorHandler(nullptr), true);

std::size_t row_bytes(const TiffImage& image) {
  return (static_cast<std::size_t>(image.width) * image.bits.size() * image.bits[0] + 7) / 8;
}

// The samples of one row packed as libtiff takes and gives them: high bits
// first within a byte, 16- and 32-bit samples in host order.
std::vector<uint8_t> pack_row(const TiffImage& image, int32_t y) {
  std::vector<uint8_t> row(row_bytes(image), 0);
  const std::size_t n = static_cast<std::size_t>(image.width) * image.bits.size();
  const int bits = image.bits[0];
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t s = image.samples[static_cast<std::size_t>(y) * n + i];
    if (bits == 32) {
      std::memcpy(&row[4 * i], &s, 4);
    } else if (bits == 16) {
      const uint16_t v = static_cast<uint16_t>(s);
      std::memcpy(&row[2 * i], &v, 2);
    } else if (bits == 8) {
      row[i] = static_cast<uint8_t>(s);
    } else {
      row[i * bits / 8] |= static_cast<uint8_t>(s << (8 - bits - (i * bits) % 8));
    }
  }
  return row;
}

std::vector<uint32_t> unpack_rows(const TiffImage& image, const std::vector<uint8_t>& data) {
  const std::size_t n = static_cast<std::size_t>(image.width) * image.bits.size();
  const int bits = image.bits[0];
  std::vector<uint32_t> samples;
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = data.data() + static_cast<std::size_t>(y) * row_bytes(image);
    for (std::size_t i = 0; i < n; ++i) {
      if (bits == 32) {
        uint32_t v;
        std::memcpy(&v, row + 4 * i, 4);
        samples.push_back(v);
      } else if (bits == 16) {
        uint16_t v;
        std::memcpy(&v, row + 2 * i, 2);
        samples.push_back(v);
      } else if (bits == 8) {
        samples.push_back(row[i]);
      } else {
        samples.push_back(row[i * bits / 8] >> (8 - bits - (i * bits) % 8) & ((1u << bits) - 1));
      }
    }
  }
  return samples;
}

// Tags a test sets beyond those of the image, as libtiff names them.
struct LibtiffTags {
  uint16_t fill_order = FILLORDER_MSB2LSB;
  uint16_t planar = PLANARCONFIG_CONTIG;
};

void set_fields(TIFF* tif, const TiffImage& image, const LibtiffTags& tags) {
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(image.bits[0]));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(image.bits.size()));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, static_cast<uint16_t>(image.photometric));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, tags.planar);
  TIFFSetField(tif, TIFFTAG_FILLORDER, tags.fill_order);
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, static_cast<uint16_t>(image.sample_format));
  TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<uint16_t>(image.compression));
  if (image.predictor != 0) TIFFSetField(tif, TIFFTAG_PREDICTOR, static_cast<uint16_t>(image.predictor));
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(image.rows_per_strip));
  if (image.bits.size() == 4) {
    const uint16_t alpha[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(1), alpha);
  }
  if (image.photometric == PHOTOMETRIC_PALETTE) {
    const std::size_t m = image.colour_map.size() / 3;
    std::vector<uint16_t> map = image.colour_map;
    TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + m, map.data() + 2 * m);
  }
}

// The image's samples one plane after another: sample 0 of every pixel,
// then sample 1, and so on.
TiffImage as_planes(const TiffImage& image) {
  TiffImage planes = image;
  const std::size_t spp = image.bits.size(), pixels = image.samples.size() / spp;
  planes.bits = {image.bits[0]};
  planes.height = image.height * static_cast<int32_t>(spp);
  planes.samples.clear();
  for (std::size_t s = 0; s < spp; ++s)
    for (std::size_t p = 0; p < pixels; ++p) planes.samples.push_back(image.samples[p * spp + s]);
  return planes;
}

bool write_page(TIFF* tif, const TiffImage& image, const LibtiffTags& tags) {
  set_fields(tif, image, tags);
  if (tags.planar == PLANARCONFIG_SEPARATE) {
    const TiffImage planes = as_planes(image);
    for (int32_t y = 0; y < planes.height; ++y) {
      std::vector<uint8_t> row = pack_row(planes, y);
      const auto plane = static_cast<uint16_t>(y / image.height);
      if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y % image.height), plane) != 1) return false;
    }
    return TIFFWriteDirectory(tif) == 1;
  }
  for (int32_t y = 0; y < image.height; ++y) {
    std::vector<uint8_t> row = pack_row(image, y);
    if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) != 1) return false;
  }
  return TIFFWriteDirectory(tif) == 1;
}

// Writes the pages into one file in the given byte order; true when libtiff
// took them all.
bool libtiff_write(const std::string& path, bool big_endian, const std::vector<TiffImage>& pages,
                   const LibtiffTags& tags = {}) {
  TIFF* tif = TIFFOpen(path.c_str(), big_endian ? "wb" : "wl");
  if (!tif) return false;
  bool ok = true;
  for (const TiffImage& page : pages) ok = ok && write_page(tif, page, tags);
  TIFFClose(tif);
  return ok;
}

// The stored bytes of the first image's strips, as the file holds them.
std::string raw_strips(const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return {};
  std::string raw;
  for (uint32_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
    std::vector<char> strip(static_cast<std::size_t>(TIFFRawStripSize(tif, s)));
    if (TIFFReadRawStrip(tif, s, strip.data(), static_cast<tmsize_t>(strip.size())) < 0) break;
    raw.append(strip.begin(), strip.end());
  }
  TIFFClose(tif);
  return raw;
}

uint8_t reversed_bits(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | ((b >> i & 1) << (7 - i)));
  return r;
}

// The samples of the first image as libtiff decodes them, strip by strip.
std::vector<uint32_t> libtiff_decode(const std::string& path, const TiffImage& shape) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return {};
  std::vector<uint8_t> data(row_bytes(shape) * static_cast<std::size_t>(shape.height));
  std::size_t filled = 0;
  for (uint32_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
    const tmsize_t got = TIFFReadEncodedStrip(tif, s, data.data() + filled, static_cast<tmsize_t>(data.size() - filled));
    if (got < 0) {
      TIFFClose(tif);
      return {};
    }
    filled += static_cast<std::size_t>(got);
  }
  TIFFClose(tif);
  return unpack_rows(shape, data);
}

struct Kind {
  const char* name;
  uint16_t photometric;
  std::vector<uint16_t> bits;
  uint16_t sample_format = SAMPLEFORMAT_UINT;
};

const Kind kKinds[] = {
    {"grey1", PHOTOMETRIC_MINISBLACK, {1}},  {"grey8", PHOTOMETRIC_MINISBLACK, {8}},
    {"white16", PHOTOMETRIC_MINISWHITE, {16}}, {"grey16", PHOTOMETRIC_MINISBLACK, {16}},
    {"rgb3", PHOTOMETRIC_RGB, {8, 8, 8}},    {"rgb4", PHOTOMETRIC_RGB, {8, 8, 8, 8}},
    {"palette4", PHOTOMETRIC_PALETTE, {4}},  {"palette8", PHOTOMETRIC_PALETTE, {8}},
    {"palette16", PHOTOMETRIC_PALETTE, {16}},
    // CT slices often hold signed samples: air near -1000, bone above 1000.
    {"signed8", PHOTOMETRIC_MINISBLACK, {8}, SAMPLEFORMAT_INT}, {"signed16", PHOTOMETRIC_MINISBLACK, {16}, SAMPLEFORMAT_INT},
};

struct Variant {
  Kind kind;
  uint16_t compression, predictor;
  bool big_endian;

  std::string name() const {
    return std::string(kind.name) + (compression == COMPRESSION_LZW ? "_lzw" : "_raw") +
           (predictor == PREDICTOR_HORIZONTAL ? "_pred" : "") + (big_endian ? "_mm" : "_ii");
  }
  TiffImage image() const {
    TiffImage image;
    image.width = 37;
    image.height = 23;
    image.photometric = kind.photometric;
    image.bits = kind.bits;
    image.sample_format = kind.sample_format;
    image.samples = test::test_samples(image.width, image.height, kind.bits.size(), kind.bits[0], 7);
    image.compression = compression;
    image.predictor = predictor;
    image.rows_per_strip = 5;
    image.big_endian = big_endian;
    if (kind.photometric == PHOTOMETRIC_PALETTE) image.colour_map = test::test_colour_map(kind.bits[0], 11);
    return image;
  }
};

std::vector<Variant> all_variants() {
  std::vector<Variant> variants;
  for (const Kind& kind : kKinds)
    for (bool be : {false, true})
      for (auto [compression, predictor] : {std::pair{COMPRESSION_NONE, 0}, {COMPRESSION_LZW, 0},
                                            {COMPRESSION_LZW, PREDICTOR_HORIZONTAL}}) {
        if (predictor == PREDICTOR_HORIZONTAL && kind.bits[0] != 8 && kind.bits[0] != 16) continue;
        variants.push_back({kind, static_cast<uint16_t>(compression), static_cast<uint16_t>(predictor), be});
      }
  return variants;
}

class LibtiffOracle : public testing::TestWithParam<Variant> {};

TEST_P(LibtiffOracle, ReaderGivesWhatLibtiffDecodes) {
  const TiffImage image = GetParam().image();
  TempFolder dir;
  const std::string path = dir.file("libtiff.tif");
  ASSERT_TRUE(libtiff_write(path, image.big_endian, {image}));
  TiffImage decoded = image;
  decoded.samples = libtiff_decode(path, image);
  ASSERT_EQ(decoded.samples, image.samples);

  // 16-bit palettes are 5-5-5 colours: their map plays no part.
  const test::ExpectedPixels expected = test::expected_pixels(decoded);
  TiffData tiff;
  ASSERT_EQ(read_tiff_file(path, tiff), 1) << last_error();
  EXPECT_EQ(test::display_of(tiff), expected.display);
  EXPECT_EQ(test::values_of(tiff), expected.values);
  EXPECT_GT(tiff.strip_count, 1);
  free_tiff_data(tiff);
}

TEST_P(LibtiffOracle, LibtiffReadsTheTestWritersFile) {
  TiffImage image = GetParam().image();
  image.long_tags = image.big_endian;
  TempFolder dir;
  const std::string path = dir.write("fixture.tif", test::tiff_bytes(image));
  EXPECT_EQ(libtiff_decode(path, image), image.samples);
}

INSTANTIATE_TEST_SUITE_P(AllVariants, LibtiffOracle, testing::ValuesIn(all_variants()),
                         [](const testing::TestParamInfo<Variant>& info) { return info.param.name(); });

TEST(LibtiffOracleFile, OnlyTheFirstImageIsRead) {
  TiffImage first = Variant{kKinds[1], COMPRESSION_LZW, 0, false}.image();
  TiffImage second = Variant{kKinds[3], COMPRESSION_NONE, 0, false}.image();
  second.width = 5;
  second.height = 3;
  second.samples = test::test_samples(5, 3, 1, 16, 2);
  TempFolder dir;
  const std::string path = dir.file("pages.tif");
  ASSERT_TRUE(libtiff_write(path, false, {first, second}));
  TiffData tiff;
  ASSERT_EQ(read_tiff_file(path, tiff), 1);
  EXPECT_EQ(tiff.width, first.width);
  EXPECT_EQ(test::values_of(tiff), test::expected_pixels(first).values);
  free_tiff_data(tiff);
}

// Fill order 2 (tiffcp -f lsb2msb): libtiff stores every byte of the strips
// with its bits reversed and turns them back when it reads; so must the
// reader, for every kind, uncompressed and LZW.
TEST(LibtiffOracleFile, FillOrderTwoReadsAsItsTwinInTheUsualOrder) {
  for (const Kind& kind : kKinds)
    for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW}) {
      const TiffImage image = Variant{kind, compression, 0, false}.image();
      const std::string what = std::string(kind.name) + (compression == COMPRESSION_LZW ? " LZW" : " raw");
      TempFolder dir;
      const std::string usual = dir.file("usual.tif"), reversed = dir.file("reversed.tif");
      ASSERT_TRUE(libtiff_write(usual, false, {image}));
      ASSERT_TRUE(libtiff_write(reversed, false, {image}, {.fill_order = FILLORDER_LSB2MSB}));
      std::string expected_raw = raw_strips(usual);
      for (char& c : expected_raw) c = static_cast<char>(reversed_bits(static_cast<uint8_t>(c)));
      ASSERT_EQ(raw_strips(reversed), expected_raw) << what;
      ASSERT_EQ(libtiff_decode(reversed, image), image.samples) << what;

      const test::ExpectedPixels expected = test::expected_pixels(image);
      TiffData tiff;
      ASSERT_EQ(read_tiff_file(reversed, tiff), 1) << what << ": " << last_error();
      EXPECT_EQ(tiff.fill_order, FILLORDER_LSB2MSB) << what;
      EXPECT_EQ(test::display_of(tiff), expected.display) << what;
      EXPECT_EQ(test::values_of(tiff), expected.values) << what;
      free_tiff_data(tiff);
    }
}

// Files libtiff writes and reads back whole whose samples the reader cannot
// take as they are stored: refused with a reason, never read as something
// else.
TEST(LibtiffOracleFile, SamplesTheReaderCannotTakeAsStoredAreRefused) {
  struct Case {
    const char* what;
    Kind kind;
    LibtiffTags tags;
    const char* reason;
  };
  const Case cases[] = {
      {"RGB in separate planes", kKinds[4], {.planar = PLANARCONFIG_SEPARATE},
       "samples in separate planes cannot be read"},
      {"RGBA in separate planes", kKinds[5], {.planar = PLANARCONFIG_SEPARATE},
       "samples in separate planes cannot be read"},
      {"16-bit floats", {"half", PHOTOMETRIC_MINISBLACK, {16}, SAMPLEFORMAT_IEEEFP}, {},
       "floating-point samples cannot be read"},
      {"32-bit floats", {"float", PHOTOMETRIC_MINISBLACK, {32}, SAMPLEFORMAT_IEEEFP}, {},
       "floating-point samples cannot be read"},
      {"complex whole numbers", {"complex", PHOTOMETRIC_MINISBLACK, {16}, SAMPLEFORMAT_COMPLEXINT}, {},
       "sample format 5 cannot be read"},
      {"signed RGB", {"rgb", PHOTOMETRIC_RGB, {8, 8, 8}, SAMPLEFORMAT_INT}, {},
       "signed samples are read in 8- and 16-bit grey images only"},
      {"signed palette indices", {"palette", PHOTOMETRIC_PALETTE, {8}, SAMPLEFORMAT_INT}, {},
       "signed samples are read in 8- and 16-bit grey images only"},
      {"signed 4-bit grey", {"grey4", PHOTOMETRIC_MINISBLACK, {4}, SAMPLEFORMAT_INT}, {},
       "signed samples are read in 8- and 16-bit grey images only"},
  };
  for (const Case& c : cases)
    for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW}) {
      const TiffImage image = Variant{c.kind, compression, 0, false}.image();
      TempFolder dir;
      const std::string path = dir.file("refused.tif");
      ASSERT_TRUE(libtiff_write(path, false, {image}, c.tags)) << c.what;
      const bool planes = c.tags.planar == PLANARCONFIG_SEPARATE;
      const TiffImage stored = planes ? as_planes(image) : image;
      ASSERT_EQ(libtiff_decode(path, stored), stored.samples) << c.what;
      TiffData tiff;
      Reason reason;
      EXPECT_EQ(read_tiff_file(path, tiff, reason), -1) << c.what;
      EXPECT_EQ(tiff_reason_english(reason), c.reason) << c.what;
      EXPECT_EQ(tiff.display_values, nullptr) << c.what;
      free_tiff_data(tiff);
    }
}

// Every tag the reader takes values of holds whole numbers, SHORT or LONG
// (the colour map SHORT alone): an entry of any other field type, 0
// included, is refused, with the tag and the type as the reason. Where
// libtiff cannot read the image either, neither can the reader; where the
// reader reads it, it gives what libtiff decodes. libtiff also takes BYTE and signed whole
// numbers, which TIFF 6.0 does not give these tags, and passes over an
// optional tag it cannot read: a predictor of the wrong type then leaves
// its differences in the samples.
TEST(LibtiffOracleFile, TagsOfAFieldTypeTheyCannotHaveAreRefused) {
  const uint16_t kTags[] = {256, 257, 258, 259, 262, 266, 273, 274, 279, 284, 317, 320, 339};
  const uint16_t kTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 99};
  for (uint16_t tag : kTags) {
    TiffImage image = Variant{kKinds[tag == 320 ? 7 : 1], COMPRESSION_LZW, PREDICTOR_HORIZONTAL, false}.image();
    image.orientation = 1;
    test::TiffLayout good = test::tiff_layout(image);
    for (uint16_t extra : {266, 339}) good.entries.push_back({extra, test::kShort, {1}, {}});
    std::sort(good.entries.begin(), good.entries.end(), [](auto& a, auto& b) { return a.tag < b.tag; });
    for (uint16_t type : kTypes) {
      const std::string what = "tag " + std::to_string(tag) + " of type " + std::to_string(type);
      test::TiffLayout layout = good;
      test::tiff_entry(layout, tag).type = type;
      TempFolder dir;
      const std::string path = dir.write("typed.tif", test::tiff_bytes(layout));
      const bool libtiff_reads = libtiff_decode(path, image) == image.samples;
      TiffData tiff;
      Reason reason;
      const int result = read_tiff_file(path, tiff, reason);
      const bool taken = type == test::kShort || (type == test::kLong && tag != 320);
      if (taken) {
        ASSERT_EQ(result, 1) << what << ": " << last_error();
        EXPECT_TRUE(libtiff_reads) << what;
        EXPECT_EQ(test::values_of(tiff), test::expected_pixels(image).values) << what;
      } else {
        EXPECT_EQ(result, -1) << what;
        const std::string field = tag == 320 ? "a colour map" : "tag " + std::to_string(tag);
        EXPECT_EQ(tiff_reason_english(reason), field + " of field type " + std::to_string(type) + " cannot be read")
            << what;
      }
      free_tiff_data(tiff);
    }
  }
}

// The image as libtiff reads it, with the photometric, bits and samples a
// pixel it sees: none unless it opens the file as a grey or RGB image and
// decodes every strip. A file of uncompressed strips holds no more than its
// own bytes: one that claims over a megabyte is not decoded at all.
std::optional<TiffImage> libtiff_image(const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return std::nullopt;
  uint32_t width = 0, height = 0;
  uint16_t photometric = 0, bits = 0, samples = 0;
  const bool grey_or_rgb = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) == 1 &&
                           TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) == 1 &&
                           TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) == 1 && photometric <= PHOTOMETRIC_RGB;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFClose(tif);
  if (!grey_or_rgb || uint64_t{width} * height * samples * bits > 8u << 20) return std::nullopt;
  TiffImage image;
  image.width = static_cast<int32_t>(width);
  image.height = static_cast<int32_t>(height);
  image.photometric = photometric;
  image.bits.assign(samples, bits);
  image.samples = libtiff_decode(path, image);
  if (image.samples.size() != std::size_t{width} * height * samples) return std::nullopt;
  return image;
}

// A field of the file out of the range the reader takes, or given as LONG
// where SHORT is usual: the reason quotes the value the file holds (as a
// dump of its directory shows it), never one clamped or turned negative.
// libtiff is the oracle for what reads: what it decodes as a grey or RGB
// image the reader reads with the same pixels, or refuses for a true reason
// (a grey pixel of three samples); what it does not, the reader refuses. A
// single BitsPerSample value stands for every sample, as libtiff has it.
TEST(LibtiffOracleFile, ReasonsQuoteTheFilesOwnValuesAndWhatLibtiffReadsIsRead) {
  constexpr uint32_t kTop = 0xFFFFFFFFu, kHalf = 0x80000000u;
  using test::kLong;
  using test::kShort;
  using test::TiffEntry;
  enum Base { kGrey, kGreyOfThree, kRgb };
  struct Row {
    const char* what;
    Base base;
    std::vector<TiffEntry> entries;  // set, or added
    std::vector<uint16_t> removed;
    std::string reason;  // empty: read
    bool libtiff_reads;
  };
  const auto bits = [](uint16_t type, uint32_t v) { return std::vector<TiffEntry>{{258, type, {v}, {}}}; };
  const auto field = [](uint16_t tag, uint16_t type, uint32_t v) { return std::vector<TiffEntry>{{tag, type, {v}, {}}}; };
  const auto samples_bits = [](uint16_t type, uint32_t samples, std::vector<uint32_t> bits) {
    return std::vector<TiffEntry>{{258, kShort, std::move(bits), {}}, {277, type, {samples}, {}}};
  };
  const std::vector<Row> rows = {
      {"12 bits", kGrey, bits(kShort, 12), {}, "pixels of 1 x 12-bit samples cannot be read", false},
      {"65535 bits", kGrey, bits(kShort, 65535), {}, "pixels of 1 x 65535-bit samples cannot be read", false},
      {"8 bits as a LONG", kGrey, bits(kLong, 8), {}, "", true},
      {"65536 bits", kGrey, bits(kLong, 65536), {}, "pixels of 1 x 65536-bit samples cannot be read", false},
      {"70000 bits", kGrey, bits(kLong, 70000), {}, "pixels of 1 x 70000-bit samples cannot be read", false},
      {"2^31 bits", kGrey, bits(kLong, kHalf), {}, "pixels of 1 x 2147483648-bit samples cannot be read", false},
      {"2^32 - 1 bits", kGrey, bits(kLong, kTop), {}, "pixels of 1 x 4294967295-bit samples cannot be read", false},
      {"no bits", kGrey, {}, {258}, "tag 258 holds 0 bits-per-sample values for 1 samples a pixel", true},

      {"compression 65535", kGrey, field(259, kShort, 65535), {}, "compression 65535 cannot be read", false},
      {"compression 1 as a LONG", kGrey, field(259, kLong, 1), {}, "", true},
      {"compression 65536", kGrey, field(259, kLong, 65536), {}, "compression 65536 cannot be read", false},
      {"compression 2^31", kGrey, field(259, kLong, kHalf), {}, "compression 2147483648 cannot be read", false},
      {"compression 2^32 - 1", kGrey, field(259, kLong, kTop), {}, "compression 4294967295 cannot be read", false},
      {"no compression", kGrey, {}, {259}, "the TIFF directory gives no compression", true},

      {"sample format 65535", kGrey, field(339, kShort, 65535), {}, "sample format 65535 cannot be read", false},
      {"sample format 1 as a LONG", kGrey, field(339, kLong, 1), {}, "", true},
      {"sample format 70000", kGrey, field(339, kLong, 70000), {}, "sample format 70000 cannot be read", false},
      {"sample format 2^31", kGrey, field(339, kLong, kHalf), {}, "sample format 2147483648 cannot be read", false},
      {"sample format 2^32 - 1", kGrey, field(339, kLong, kTop), {}, "sample format 4294967295 cannot be read",
       false},

      {"photometric 65535", kGrey, field(262, kShort, 65535), {},
       "images of photometric interpretation 65535 cannot be read", false},
      {"photometric 1 as a LONG", kGrey, field(262, kLong, 1), {}, "", true},
      {"photometric 65536", kGrey, field(262, kLong, 65536), {},
       "images of photometric interpretation 65536 cannot be read", false},
      {"photometric 2^31", kGrey, field(262, kLong, kHalf), {},
       "images of photometric interpretation 2147483648 cannot be read", false},
      {"photometric 2^32 - 1", kGrey, field(262, kLong, kTop), {},
       "images of photometric interpretation 4294967295 cannot be read", false},

      {"RGB of 3 samples, one bits value", kRgb, samples_bits(kShort, 3, {8}), {}, "", true},
      {"RGB of 3 samples as a LONG, one bits value", kRgb, samples_bits(kLong, 3, {8}), {}, "", true},
      {"RGB of 3 samples, one bits value of 16", kRgb, samples_bits(kShort, 3, {16}), {},
       "pixels of 3 x 16-bit samples cannot be read", false},
      {"RGB of 3 samples, two bits values", kRgb, samples_bits(kShort, 3, {8, 8}), {},
       "tag 258 holds 2 bits-per-sample values for 3 samples a pixel", false},
      {"RGB of 3 samples of 8, 8 and 16 bits", kRgb, samples_bits(kShort, 3, {8, 8, 16}), {},
       "pixels of 8-bit and 16-bit samples together cannot be read", false},
      {"RGB of 3 samples, four bits values", kRgb, samples_bits(kShort, 3, {8, 8, 8, 16}), {}, "", true},
      {"grey of 3 samples, one bits value", kGreyOfThree, samples_bits(kShort, 3, {8}), {},
       "pixels of 3 x 8-bit samples cannot be read", true},
      {"grey of 1 sample, three bits values", kGrey, samples_bits(kShort, 1, {8, 8, 8}), {}, "", true},
      {"grey of 65535 samples", kGrey, samples_bits(kShort, 65535, {8}), {},
       "pixels of 65535 x 8-bit samples cannot be read", false},
      {"grey of 65536 samples", kGrey, samples_bits(kLong, 65536, {8}), {},
       "pixels of 65536 x 8-bit samples cannot be read", false},
      {"grey of 2^32 - 1 samples", kGrey, samples_bits(kLong, kTop, {8}), {},
       "pixels of 4294967295 x 8-bit samples cannot be read", false},

      {"height of 2^31", kGrey, field(257, kLong, kHalf), {}, "the TIFF image has more than 2147483647 pixels", false},
      {"width of 2^32 - 1", kGrey, field(256, kLong, kTop), {}, "the TIFF image has more than 2147483647 pixels",
       false},
      {"width of 2^32 - 1, height 0", kGrey, {{256, kLong, {kTop}, {}}, {257, kLong, {0}, {}}}, {},
       "no image size of at least 1 x 1, no strips or no photometric interpretation", false},
  };
  // A lambda per row, so that a row's failed assertion ends that row alone.
  auto check = [](const Row& row) {
    SCOPED_TRACE(row.what);
    TiffImage image;
    image.width = 5;
    image.height = 3;
    image.rows_per_strip = 2;
    image.photometric = row.base == kRgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    image.bits.assign(row.base == kGrey ? 1 : 3, 8);
    image.samples = test::test_samples(image.width, image.height, image.bits.size(), 8, 3);
    test::TiffLayout layout = test::tiff_layout(image);
    for (const test::TiffEntry& entry : row.entries) {
      auto at = std::find_if(layout.entries.begin(), layout.entries.end(),
                             [&](const test::TiffEntry& e) { return e.tag == entry.tag; });
      if (at != layout.entries.end()) *at = entry;
      else layout.entries.push_back(entry);
    }
    std::erase_if(layout.entries, [&](const test::TiffEntry& e) {
      return std::find(row.removed.begin(), row.removed.end(), e.tag) != row.removed.end();
    });
    std::sort(layout.entries.begin(), layout.entries.end(), [](auto& a, auto& b) { return a.tag < b.tag; });
    TempFolder dir;
    const std::string path = dir.write("field.tif", test::tiff_bytes(layout));

    const std::optional<TiffImage> seen = libtiff_image(path);
    EXPECT_EQ(seen.has_value(), row.libtiff_reads);
    TiffData tiff;
    Reason reason;
    const int result = read_tiff_file(path, tiff, reason);
    if (row.reason.empty()) {
      ASSERT_EQ(result, 1) << last_error();
      ASSERT_TRUE(seen) << "the reader reads what libtiff does not";
      const test::ExpectedPixels expected = test::expected_pixels(*seen);
      EXPECT_EQ(test::display_of(tiff), expected.display);
      EXPECT_EQ(test::values_of(tiff), expected.values);
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(tiff_reason_english(reason), row.reason);
    }
    free_tiff_data(tiff);
  };
  for (const Row& row : rows) check(row);
}

// With one sample a pixel there is only one plane: the layout is read.
TEST(LibtiffOracleFile, OneSampleInSeparatePlanesIsRead) {
  const TiffImage image = Variant{kKinds[3], COMPRESSION_LZW, 0, true}.image();
  TempFolder dir;
  const std::string path = dir.file("grey.tif");
  ASSERT_TRUE(libtiff_write(path, true, {image}, {.planar = PLANARCONFIG_SEPARATE}));
  TiffData tiff;
  ASSERT_EQ(read_tiff_file(path, tiff), 1) << last_error();
  EXPECT_EQ(test::values_of(tiff), test::expected_pixels(image).values);
  free_tiff_data(tiff);
}

// What libtiff makes of a palette file: whether it opens it, whether it
// takes its colour map, and the colours TIFFReadRGBAImage gives, packed as
// the reader's display values without their fourth byte (none when it
// cannot render them).
struct LibtiffPalette {
  bool opens = false;
  bool takes_map = false;
  std::vector<uint32_t> colours;
};

LibtiffPalette libtiff_palette(const std::string& path, const TiffImage& shape) {
  LibtiffPalette seen;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return seen;
  seen.opens = true;
  uint16_t *red, *green, *blue;
  seen.takes_map = TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) == 1;
  std::vector<uint32_t> rgba(static_cast<std::size_t>(shape.width) * shape.height);
  if (TIFFReadRGBAImageOriented(tif, static_cast<uint32_t>(shape.width), static_cast<uint32_t>(shape.height),
                                rgba.data(), ORIENTATION_TOPLEFT, 0) == 1)
    for (uint32_t p : rgba) seen.colours.push_back(test::packed(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)));
  TIFFClose(tif);
  return seen;
}

std::vector<uint32_t> without_fourth_byte(std::vector<uint32_t> display) {
  for (uint32_t& d : display) d &= 0xFFFFFF00u;
  return display;
}

// A palette image colours its pixels from a colour map of 3 x 2^bits
// values, and from nothing else. libtiff drops a map of any other count: an
// 8-bit image is then read as grey, a 4-bit one not at all. The reader
// reads the grey ramp where the count cannot be three colours (or there is
// no map) and refuses every other count, whose colours would be split at
// the wrong places; 16-bit samples are 5-5-5 colours of their own, whatever
// count their SHORT map holds. A map of another field type is refused at
// every depth.
TEST(LibtiffOracleFile, APaletteIsReadOnlyFromAColourMapOfThreeTimesTwoToTheBits) {
  enum class Reader { kMapColours, kGreyRamp, kFiveFiveFive, kRefused };
  enum class Libtiff { kTakesMap, kReadsGrey, kRefuses };
  struct Row {
    int bits;
    std::optional<uint32_t> count;  // none: no tag 320
    Reader reader;
    Libtiff libtiff;
    const char* reason = "";
    uint16_t map_type = test::kShort;
  };
  const Row rows[] = {
      {8, std::nullopt, Reader::kGreyRamp, Libtiff::kReadsGrey},
      {8, 0, Reader::kRefused, Libtiff::kReadsGrey, "a colour map of 0 values where 768 are needed"},
      {8, 3, Reader::kRefused, Libtiff::kReadsGrey, "a colour map of 3 values where 768 are needed"},
      {8, 765, Reader::kRefused, Libtiff::kReadsGrey, "a colour map of 765 values where 768 are needed"},
      {8, 766, Reader::kGreyRamp, Libtiff::kReadsGrey},
      {8, 767, Reader::kGreyRamp, Libtiff::kReadsGrey},
      {8, 768, Reader::kMapColours, Libtiff::kTakesMap},
      {8, 771, Reader::kRefused, Libtiff::kReadsGrey, "a colour map of 771 values where 768 are needed"},
      {8, 1536, Reader::kRefused, Libtiff::kReadsGrey, "a colour map of 1536 values where 768 are needed"},
      // Counts of 2^31 and more, which a signed count would take for negative.
      {8, 0xFFFFFFFFu, Reader::kRefused, Libtiff::kReadsGrey, "a colour map of 4294967295 values where 768 are needed"},
      {8, 0xFFFFFFFEu, Reader::kGreyRamp, Libtiff::kReadsGrey},
      {4, std::nullopt, Reader::kRefused, Libtiff::kRefuses, "a 4-bit palette image without a colour map"},
      {4, 0, Reader::kRefused, Libtiff::kRefuses, "a colour map of 0 values where 48 are needed"},
      {4, 47, Reader::kRefused, Libtiff::kRefuses, "a colour map of 47 values where 48 are needed"},
      {4, 48, Reader::kMapColours, Libtiff::kTakesMap},
      {4, 51, Reader::kRefused, Libtiff::kRefuses, "a colour map of 51 values where 48 are needed"},
      {4, 96, Reader::kRefused, Libtiff::kRefuses, "a colour map of 96 values where 48 are needed"},
      {4, 768, Reader::kRefused, Libtiff::kRefuses, "a colour map of 768 values where 48 are needed"},
      {16, std::nullopt, Reader::kFiveFiveFive, Libtiff::kReadsGrey},
      {16, 0, Reader::kFiveFiveFive, Libtiff::kReadsGrey},
      {16, 768, Reader::kFiveFiveFive, Libtiff::kReadsGrey},
      {16, 768, Reader::kRefused, Libtiff::kReadsGrey, "a colour map of field type 4 cannot be read", test::kLong},
      {16, 3u << 16, Reader::kFiveFiveFive, Libtiff::kTakesMap},
  };
  // A lambda per row, so that a row's failed assertion ends that row alone.
  auto check = [](const Row& row) {
    const std::string what = std::to_string(row.bits) + " bits, " +
                             (row.count ? std::to_string(*row.count) + " values" : std::string("no map")) +
                             (row.map_type == test::kShort ? "" : " of type " + std::to_string(row.map_type));
    SCOPED_TRACE(what);
    // Every index of the samples, in strips of 5 rows.
    TiffImage image;
    image.width = 20;
    image.height = 13;
    image.photometric = PHOTOMETRIC_PALETTE;
    image.bits = {static_cast<uint16_t>(row.bits)};
    for (uint32_t i = 0; i < 260; ++i) image.samples.push_back(i * 7919 % (1u << row.bits));
    image.rows_per_strip = 5;
    test::TiffLayout layout = test::tiff_layout(image);
    if (row.count) {
      // A count beyond any 16-bit map is written alone.
      const uint32_t written = *row.count <= 3u << 16 ? *row.count : 0;
      std::mt19937 random(*row.count);
      std::vector<uint32_t> map(written);
      for (uint32_t& v : map) v = random() & 0xFFFF;
      layout.entries.push_back({320, row.map_type, map, *row.count});
      if (row.reader == Reader::kMapColours) image.colour_map.assign(map.begin(), map.end());
    }
    TempFolder dir;
    const std::string path = dir.write("palette.tif", test::tiff_bytes(layout));

    const LibtiffPalette seen = libtiff_palette(path, image);
    EXPECT_EQ(seen.opens, row.libtiff != Libtiff::kRefuses);
    EXPECT_EQ(seen.takes_map, row.libtiff == Libtiff::kTakesMap);
    if (seen.opens) {
      EXPECT_EQ(libtiff_decode(path, image), image.samples);
    }

    TiffData tiff;
    Reason reason;
    const int result = read_tiff_file(path, tiff, reason);
    if (row.reader == Reader::kRefused) {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(tiff_reason_english(reason), row.reason);
      EXPECT_EQ(tiff.display_values, nullptr);
    } else {
      ASSERT_EQ(result, 1) << last_error();
      const test::ExpectedPixels expected = test::expected_pixels(image);
      EXPECT_EQ(test::display_of(tiff), expected.display);
      EXPECT_EQ(test::values_of(tiff), expected.values);
      // Where libtiff colours the pixels too, its colours are the reader's.
      if (row.reader != Reader::kFiveFiveFive) {
        EXPECT_EQ(without_fourth_byte(test::display_of(tiff)), seen.colours);
      }
    }
    free_tiff_data(tiff);
  };
  for (const Row& row : rows) check(row);
}

}  // namespace
}  // namespace qv
