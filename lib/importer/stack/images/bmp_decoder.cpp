#include "importer/stack/images/bmp_decoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cstring>
#include <vector>

#include "importer/stack/images/file_bytes.h"

namespace qv {
namespace {

uint32_t u32_at(const std::vector<uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t u16_at(const std::vector<uint8_t>& b, std::size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// Qt's reader fills the rows that a cut file lacks instead of refusing it.
// For the uncompressed layouts the pixel rows have a known size, so a file
// that ends before them is refused here; the header itself Qt checks.
bool ends_before_its_rows(const std::vector<uint8_t>& b) {
  constexpr std::size_t kFileHeader = 14;
  if (b.size() < kFileHeader + 16) return false;
  const uint32_t info_size = u32_at(b, 14);
  int64_t width = 0, height = 0, bits = 0;
  if (info_size == 12) {  // the old core header: 16-bit sizes, no compression
    width = u16_at(b, 18);
    height = u16_at(b, 20);
    bits = u16_at(b, 24);
  } else if (info_size >= 40 && b.size() >= kFileHeader + 20) {
    const uint32_t compression = u32_at(b, 30);
    if (compression != 0 && compression != 3) return false;  // run-length rows have no fixed size
    width = static_cast<int32_t>(u32_at(b, 18));
    height = static_cast<int32_t>(u32_at(b, 22));
    bits = u16_at(b, 28);
  } else {
    return false;
  }
  if (width <= 0 || height == 0 || bits <= 0 || bits > 32) return false;
  const int64_t row_bytes = (width * bits + 31) / 32 * 4;
  const int64_t pixels_end = int64_t{u32_at(b, 10)} + row_bytes * (height < 0 ? -height : height);
  return static_cast<int64_t>(b.size()) < pixels_end;
}

}  // namespace

bool decode_bmp_file(const std::string& path, RowSink& sink, std::string& reason) {
  std::vector<uint8_t> bytes;
  if (!read_file_bytes(path, bytes, reason)) return false;
  if (ends_before_its_rows(bytes)) {
    reason = "the file ends before its last pixel row";
    return false;
  }
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer, "bmp");
  QImage image;
  if (!reader.read(&image)) {
    reason = reader.errorString().toStdString();
    return false;
  }
  // 32-bit pixels lie in memory as blue, green, red and a fourth byte on a
  // little-endian machine; Qt reads 24-bit files straight into that form.
  static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
    image = image.convertToFormat(QImage::Format_RGB32);
  if (image.isNull() || !sink.begin(image.width(), image.height(), 4)) {
    reason = "not enough memory for the image";
    return false;
  }
  for (int y = 0; y < image.height(); ++y) sink.row(y, image.constScanLine(y));
  return true;
}

}  // namespace qv
