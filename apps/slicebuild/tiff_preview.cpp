#include "slicebuild/tiff_preview.h"

#include "importer/stack/images/pixel_limit.h"
#include "importer/stack/images/tiff_slice.h"
#include "importer/tiff/tiff_reader.h"

namespace slicebuild {

PreviewImage tiff_preview(const std::string& path) {
  qv::TiffData tiff{};
  PreviewImage preview;
  const int result = qv::read_tiff_file(path, tiff, qv::kMaxSlicePixels);
  preview.failed = qv::tiff_read_outcome(result, preview.reason) == qv::ImageRead::kFailed;
  if (result == 1) {
    preview.image = QImage(tiff.width, tiff.height, QImage::Format_BGR888);
    for (int32_t y = 0; !preview.image.isNull() && y < tiff.height; ++y) {
      uchar* out = preview.image.scanLine(y);
      const int32_t* in = tiff.display_values + int64_t{y} * tiff.width;
      for (int32_t x = 0; x < tiff.width; ++x, out += 3) {
        const auto v = static_cast<uint32_t>(in[x]);
        out[0] = static_cast<uchar>(v >> 24);
        out[1] = static_cast<uchar>(v >> 16);
        out[2] = static_cast<uchar>(v >> 8);
      }
    }
  }
  qv::free_tiff_data(tiff);
  return preview;
}

}  // namespace slicebuild
