/*
 * Sorts paths by the extension as spelled and turns a list's kinds into a TIFF mode:
 * stack_kinds_of runs image_kind_of on each path, and tiff_mode_of reads the two flags it sets.
 */
#include "importer/stack/images/image_kind.h"

#include "common/files/paths.h"

namespace qv {

ImageKind image_kind_of(std::string_view path) {
  std::string ext;
  // Only a result of 1 from get_extension reaches the comparisons; any other result gives kOther.
  if (get_extension(path, ext) != 1) return ImageKind::kOther;
  if (ext == ".bmp" || ext == ".BMP") return ImageKind::kBmp;
  if (ext == ".jpg" || ext == ".JPG" || ext == ".jpeg" || ext == ".JPEG") return ImageKind::kJpeg;
  if (ext == ".tif" || ext == ".TIF" || ext == ".tiff" || ext == ".TIFF") return ImageKind::kTiff;
  return ImageKind::kOther;
}

StackKinds stack_kinds_of(const std::vector<std::string>& paths) {
  StackKinds kinds;
  for (const std::string& path : paths) {
    const ImageKind kind = image_kind_of(path);
    if (kind == ImageKind::kBmp || kind == ImageKind::kJpeg) kinds.bmp_or_jpeg = true;
    if (kind == ImageKind::kTiff) kinds.tiff = true;
  }
  return kinds;
}

int32_t tiff_mode_of(const StackKinds& kinds, int32_t current) {
  if (kinds.bmp_or_jpeg) return 0;
  return kinds.tiff ? 1 : current;
}

}  // namespace qv
