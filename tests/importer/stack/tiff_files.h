// 16-bit grey TIFF files for the importer's tests, written through libtiff
// (a writer independent of the importer's reader).
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qv::test {

// Writes width x height 16-bit grey values, top row first, as one strip per
// row, LZW-compressed or not. False when libtiff fails.
inline bool write_tiff16(const std::string& path, int width, int height, const std::vector<uint16_t>& values,
                         bool lzw = true) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff) return false;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, lzw ? COMPRESSION_LZW : COMPRESSION_NONE);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
  bool ok = true;
  std::vector<uint16_t> row(static_cast<std::size_t>(width));
  for (int y = 0; y < height && ok; ++y) {
    std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(y) * width, width, row.begin());
    ok = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
  }
  TIFFClose(tiff);
  return ok;
}

}  // namespace qv::test
