#include "slicebuild/preview_image.h"

#include "importer/stack/images/bmp_decoder.h"
#include "importer/stack/images/image_kind.h"
#include "importer/stack/images/jpeg_decoder.h"
#include "slicebuild/tiff_preview.h"

namespace slicebuild {
namespace {

// A copy of a decoded image as a QImage: grey, or 24-bit blue, green, red.
QImage to_qimage(const qv::DecodedImage& decoded) {
  const QImage::Format format = decoded.channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_BGR888;
  const QImage view(decoded.pixels.data(), decoded.width, decoded.height, decoded.width * decoded.channels, format);
  return view.copy();
}

}  // namespace

PreviewImage load_preview_image(const std::string& path) {
  PreviewImage preview;
  qv::DecodedImage decoded;
  qv::ImageCollector collector(decoded);
  switch (qv::image_kind_of(path)) {
    case qv::ImageKind::kBmp:
      preview.failed = !qv::decode_bmp_file(path, collector, preview.reason);
      break;
    case qv::ImageKind::kJpeg:
      preview.failed = !qv::decode_jpeg_file(path, collector, preview.reason);
      break;
    case qv::ImageKind::kTiff:
      return tiff_preview(path);
    case qv::ImageKind::kOther:
      return preview;
  }
  if (!preview.failed) preview.image = to_qimage(decoded);
  return preview;
}

}  // namespace slicebuild
