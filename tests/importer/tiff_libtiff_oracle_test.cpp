// libtiff as an independent oracle: it writes every variant the reader
// takes, and what it decodes from a file must be what the reader gives. It
// also reads the test writer's files, so the fixtures themselves are checked.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <string>
#include <vector>

#include "importer/tiff/tiff_reader.h"
#include "importer/tiff_expected.h"
#include "importer/tiff_fixture.h"
#include "platform/last_error.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using test::TempFolder;
using test::TiffImage;

const bool kQuietLibtiff = (TIFFSetWarningHandler(nullptr), TIFFSetErrorHandler(nullptr), true);

std::size_t row_bytes(const TiffImage& image) {
  return (static_cast<std::size_t>(image.width) * image.bits.size() * image.bits[0] + 7) / 8;
}

// The samples of one row packed as libtiff takes and gives them: high bits
// first within a byte, 16-bit samples in host order.
std::vector<uint8_t> pack_row(const TiffImage& image, int32_t y) {
  std::vector<uint8_t> row(row_bytes(image), 0);
  const std::size_t n = static_cast<std::size_t>(image.width) * image.bits.size();
  const int bits = image.bits[0];
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t s = image.samples[static_cast<std::size_t>(y) * n + i];
    if (bits == 16) {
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
      if (bits == 16) {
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

void set_fields(TIFF* tif, const TiffImage& image) {
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(image.bits[0]));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(image.bits.size()));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, static_cast<uint16_t>(image.photometric));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, static_cast<uint16_t>(PLANARCONFIG_CONTIG));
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

bool write_page(TIFF* tif, const TiffImage& image) {
  set_fields(tif, image);
  for (int32_t y = 0; y < image.height; ++y) {
    std::vector<uint8_t> row = pack_row(image, y);
    if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) != 1) return false;
  }
  return TIFFWriteDirectory(tif) == 1;
}

// Writes the pages into one file in the given byte order; true when libtiff
// took them all.
bool libtiff_write(const std::string& path, bool big_endian, const std::vector<TiffImage>& pages) {
  TIFF* tif = TIFFOpen(path.c_str(), big_endian ? "wb" : "wl");
  if (!tif) return false;
  bool ok = true;
  for (const TiffImage& page : pages) ok = ok && write_page(tif, page);
  TIFFClose(tif);
  return ok;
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
};

const Kind kKinds[] = {
    {"grey1", PHOTOMETRIC_MINISBLACK, {1}},  {"grey8", PHOTOMETRIC_MINISBLACK, {8}},
    {"white16", PHOTOMETRIC_MINISWHITE, {16}}, {"grey16", PHOTOMETRIC_MINISBLACK, {16}},
    {"rgb3", PHOTOMETRIC_RGB, {8, 8, 8}},    {"rgb4", PHOTOMETRIC_RGB, {8, 8, 8, 8}},
    {"palette4", PHOTOMETRIC_PALETTE, {4}},  {"palette8", PHOTOMETRIC_PALETTE, {8}},
    {"palette16", PHOTOMETRIC_PALETTE, {16}},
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

}  // namespace
}  // namespace qv
