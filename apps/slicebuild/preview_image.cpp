#include "slicebuild/preview_image.h"

#include <new>

#include "importer/stack/images/bmp_decoder.h"
#include "importer/stack/images/image_kind.h"
#include "importer/stack/images/image_reasons.h"
#include "importer/stack/images/jpeg_decoder.h"
#include "slicebuild/tiff_preview.h"

namespace slicebuild {
namespace {

// A copy of a decoded image as a QImage: grey, or 24-bit blue, green, red.
PreviewImage to_preview(const qv::DecodedImage& decoded) {
  const QImage::Format format = decoded.channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_BGR888;
  const QImage view(decoded.pixels.data(), decoded.width, decoded.height, decoded.width * decoded.channels, format);
  PreviewImage preview;
  preview.image = view.copy();
  return preview.image.isNull() ? preview_without_memory() : preview;
}

PreviewImage load(const std::string& path) {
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
  return preview.failed ? preview : to_preview(decoded);
}

}  // namespace

PreviewImage preview_without_memory() {
  PreviewImage preview;
  preview.failed = true;
  preview.reason = {qv::kImageMemoryReason};
  return preview;
}

PreviewImage load_preview_image(const std::string& path) {
  try {
    return load(path);
  } catch (const std::bad_alloc&) {
    // Memory ran out where nothing keeps a watch: the path's own copies,
    // or the small allocation of a picture.
    return preview_without_memory();
  }
}

}  // namespace slicebuild
