#include "slicebuild/tiff_preview.h"

#include "importer/stack/images/tiff_slice.h"

namespace slicebuild {

PreviewImage tiff_preview(const std::string& path) {
  const qv::SliceTiff tiff(path);
  PreviewImage preview;
  // A refused file shows nothing, as the build passes it over; its reason
  // is the build's to tell.
  qv::Reason reason;
  preview.failed = qv::tiff_read_outcome(tiff, reason) == qv::ImageRead::kFailed;
  if (preview.failed) preview.reason = reason;
  if (tiff.result != 1) return preview;
  const qv::TiffData& t = tiff.data;
  preview.image = QImage(t.width, t.height, QImage::Format_BGR888);
  if (preview.image.isNull()) return preview_without_memory();
  for (int32_t y = 0; y < t.height; ++y) {
    uchar* out = preview.image.scanLine(y);
    const int32_t* in = t.display_values + int64_t{y} * t.width;
    for (int32_t x = 0; x < t.width; ++x, out += 3) {
      const auto v = static_cast<uint32_t>(in[x]);
      out[0] = static_cast<uchar>(v >> 24);
      out[1] = static_cast<uchar>(v >> 16);
      out[2] = static_cast<uchar>(v >> 8);
    }
  }
  return preview;
}

}  // namespace slicebuild
