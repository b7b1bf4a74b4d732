// TIFF files for the importer's tests, written through libtiff (a writer
// independent of the importer's reader).
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qv::test {

// An image for libtiff to write: width x height pixels of samples_per_pixel
// samples of `bits` bits each, top row first, one strip per row.
struct LibtiffImage {
  int width = 0, height = 0;
  uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  uint16_t bits = 16;
  uint16_t samples_per_pixel = 1;
  uint16_t sample_format = SAMPLEFORMAT_UINT;
  std::vector<uint32_t> samples;     // width x height x samples_per_pixel, row-major
  std::vector<uint16_t> colour_map;  // red, green, blue thirds, for a palette
  bool lzw = true;
};

// Writes the image; false when libtiff fails.
inline bool write_tiff(const std::string& path, const LibtiffImage& image) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff) return false;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, image.bits);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, image.samples_per_pixel);
  TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, image.sample_format);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, image.photometric);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, image.lzw ? COMPRESSION_LZW : COMPRESSION_NONE);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
  std::vector<uint16_t> map = image.colour_map;
  const std::size_t third = map.size() / 3;
  if (!map.empty()) TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + third, map.data() + 2 * third);
  const std::size_t row_samples = static_cast<std::size_t>(image.width) * image.samples_per_pixel;
  std::vector<uint8_t> row((row_samples * image.bits + 7) / 8);
  bool ok = true;
  for (int y = 0; y < image.height && ok; ++y) {
    std::fill(row.begin(), row.end(), uint8_t{0});
    for (std::size_t i = 0; i < row_samples; ++i) {
      const uint32_t s = image.samples[static_cast<std::size_t>(y) * row_samples + i];
      if (image.bits == 16) {
        const auto v = static_cast<uint16_t>(s);
        std::memcpy(&row[2 * i], &v, 2);
      } else if (image.bits == 8) {
        row[i] = static_cast<uint8_t>(s);
      } else {
        row[i * image.bits / 8] |= static_cast<uint8_t>(s << (8 - image.bits - (i * image.bits) % 8));
      }
    }
    ok = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
  }
  TIFFClose(tiff);
  return ok;
}

// Writes width x height 16-bit grey values, top row first, LZW-compressed or
// not. False when libtiff fails.
inline bool write_tiff16(const std::string& path, int width, int height, const std::vector<uint16_t>& values,
                         bool lzw = true) {
  LibtiffImage image;
  image.width = width;
  image.height = height;
  image.samples.assign(values.begin(), values.end());
  image.lzw = lzw;
  return write_tiff(path, image);
}

}  // namespace qv::test
