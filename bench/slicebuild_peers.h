// The peers of the slicebuild benchmark: the least work a build of a stack
// can do, on one thread in one process. Each stack is decoded by the library
// made for its kind (libjpeg-turbo for JPEG, libtiff for TIFF; a BMP file is
// read whole, its decoding being a copy), and then the bytes of the four
// files a build writes are written.
#pragma once

#include <jpeglib.h>
#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qv::bench {

// Decodes every row of the JPEG file into `image`, in the colour space the
// library gives by default (grey for grey files).
inline bool decode_with_libjpeg(const std::string& path, std::vector<uint8_t>& image) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  const std::size_t row_bytes = std::size_t{info.output_width} * info.output_components;
  image.resize(row_bytes * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.data() + row_bytes * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return true;
}

// Decodes every strip of the TIFF file's first image into `image`.
inline bool decode_with_libtiff(const std::string& path, std::vector<uint8_t>& image) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return false;
  const tmsize_t strip_bytes = TIFFStripSize(tif);
  const uint32_t strips = TIFFNumberOfStrips(tif);
  image.resize(static_cast<std::size_t>(strip_bytes) * strips);
  bool ok = true;
  for (uint32_t s = 0; s < strips && ok; ++s)
    ok = TIFFReadEncodedStrip(tif, s, image.data() + static_cast<std::size_t>(strip_bytes) * s, strip_bytes) >= 0;
  TIFFClose(tif);
  return ok;
}

// Reads the whole file into `bytes`.
inline bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::fseek(file, 0, SEEK_END);
  bytes.resize(static_cast<std::size_t>(std::ftell(file)));
  std::fseek(file, 0, SEEK_SET);
  const bool ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  std::fclose(file);
  return ok;
}

// Decodes one image of `kind` ("jpeg", "tiff" or "bmp") the peer's way.
inline bool peer_decode(const std::string& kind, const std::string& path, std::vector<uint8_t>& image) {
  if (kind == "jpeg") return decode_with_libjpeg(path, image);
  if (kind == "tiff") return decode_with_libtiff(path, image);
  return read_whole_file(path, image);
}

// Writes a file of `bytes` bytes.
inline bool write_bytes(const std::string& path, std::size_t bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const std::vector<char> chunk(std::size_t{1} << 20, 'q');
  bool ok = true;
  for (std::size_t left = bytes; left > 0 && ok;) {
    const std::size_t n = std::min(left, chunk.size());
    ok = std::fwrite(chunk.data(), 1, n, file) == n;
    left -= n;
  }
  return std::fclose(file) == 0 && ok;
}

}  // namespace qv::bench
