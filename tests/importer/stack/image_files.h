// Slice image files for the importer's tests: BMP files written byte by
// byte (so a test chooses the row order and the bit depth), JPEG files
// through Qt's writer, and the images that Qt's readers make of them as an
// independent check of the importer's decoders.
#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/fixture_builder.h"

namespace qv::test {

using Bgr = std::array<uint8_t, 3>;  // blue, green, red

// A BMP of width x height pixels given top row first: 24-bit, or 8-bit with
// `palette` (then `pixels` holds palette indices in their first byte).
// `top_down` stores the rows from the top (a negative height) instead of
// from the bottom. Rows are padded to four bytes.
inline std::string bmp_file(int width, int height, const std::vector<Bgr>& pixels, bool top_down = false,
                            const std::vector<Bgr>& palette = {}) {
  const int bits = palette.empty() ? 24 : 8;
  const int row_bytes = (width * bits / 8 + 3) / 4 * 4;
  const int offset = 14 + 40 + 4 * static_cast<int>(palette.size());
  FixtureBuilder b;
  b.bytes("BM");                          // signature
  b.i32(offset + row_bytes * height);     // file size
  b.i32(0);                               // reserved
  b.i32(offset);                          // offset of the pixels
  b.i32(40);                              // info header size
  b.i32(width);                           // width
  b.i32(top_down ? -height : height);     // height (negative: rows from the top)
  b.u16(1);                               // planes
  b.u16(static_cast<uint16_t>(bits));     // bits a pixel
  b.i32(0);                               // no compression
  b.i32(row_bytes * height);              // pixel bytes
  b.i32(2835).i32(2835);                  // pixels a metre
  b.i32(static_cast<int32_t>(palette.size()));  // colours used
  b.i32(0);                               // important colours
  for (const Bgr& c : palette) b.byte(c[0]).byte(c[1]).byte(c[2]).byte(0);
  for (int row = 0; row < height; ++row) {
    const int y = top_down ? row : height - 1 - row;
    for (int x = 0; x < width; ++x) {
      const Bgr& p = pixels[static_cast<std::size_t>(y * width + x)];
      if (bits == 8)
        b.byte(p[0]);
      else
        b.byte(p[0]).byte(p[1]).byte(p[2]);
    }
    b.zeros(static_cast<std::size_t>(row_bytes - width * bits / 8));
  }
  return b.str();
}

// A grey BMP of width x height values given top row first.
inline std::string grey_bmp_file(int width, int height, const std::vector<uint8_t>& values) {
  std::vector<Bgr> pixels;
  for (uint8_t v : values) pixels.push_back({v, v, v});
  return bmp_file(width, height, pixels);
}

// Writes `image` as a JPEG of `quality` through Qt (grey images as one
// channel, colour ones as YCbCr 4:2:0).
inline bool write_jpeg(const QImage& image, const std::string& path, int quality = 90) {
  return image.save(QString::fromStdString(path), "JPEG", quality);
}

// What Qt's own JPEG or BMP reader makes of a file, as 8-bit blue, green,
// red per pixel, top row first.
inline std::vector<Bgr> qt_decoded(const std::string& path) {
  QImage image(QString::fromStdString(path));
  image = image.convertToFormat(QImage::Format_RGB888);
  std::vector<Bgr> pixels;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const uchar* p = image.constScanLine(y) + 3 * x;
      pixels.push_back({p[2], p[1], p[0]});
    }
  return pixels;
}

}  // namespace qv::test
