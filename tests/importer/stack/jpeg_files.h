// JPEG files written through libjpeg's own encoder, for the kinds Qt's
// writer does not make: arithmetic-coded, sequential or progressive; and
// headers edited to claim another size.
#pragma once

#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace qv::test {

struct JpegCoding {
  bool arithmetic = false;
  bool progressive = false;
};

// A width x height JPEG of 1 (grey) or 3 (red, green, blue) components,
// sample c of pixel (x, y) given by `sample`, at libjpeg's default quality.
inline std::string libjpeg_file(int width, int height, int components, JpegCoding coding,
                                const std::function<uint8_t(int x, int y, int c)>& sample) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  info.arith_code = coding.arithmetic ? TRUE : FALSE;
  if (coding.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * components);
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c) row[static_cast<std::size_t>(x * components + c)] = sample(x, y, c);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  jpeg_destroy_compress(&info);
  return bytes;
}

// `jpeg` with its frame header claiming width x height: the header reads,
// and the scan data, written for the image's own size, ends long before
// the rows claimed do.
inline std::string claiming_size(std::string jpeg, int width, int height) {
  // The segments after the start of image, up to the start of frame of a
  // sequential or a progressive image, Huffman or arithmetic coded (FF C0,
  // C1, C2, C9 or CA): length, precision, height, width.
  for (std::size_t at = 2; at + 9 < jpeg.size();) {
    const auto marker = static_cast<uint8_t>(jpeg[at + 1]);
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA) {
      jpeg[at + 5] = static_cast<char>(height >> 8);
      jpeg[at + 6] = static_cast<char>(height & 0xFF);
      jpeg[at + 7] = static_cast<char>(width >> 8);
      jpeg[at + 8] = static_cast<char>(width & 0xFF);
      return jpeg;
    }
    at += 2 + (static_cast<uint8_t>(jpeg[at + 2]) << 8 | static_cast<uint8_t>(jpeg[at + 3]));
  }
  return "";
}

}  // namespace qv::test
