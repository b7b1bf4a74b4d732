// The kinds of slice image the importer reads, told apart by the extension
// of the file name exactly as spelled: ".bmp" and ".BMP" are BMP, ".jpg",
// ".JPG", ".jpeg" and ".JPEG" JPEG, ".tif", ".TIF", ".tiff" and ".TIFF" TIFF.
// Any other spelling (".Bmp", say) is no image of the importer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum class ImageKind { kOther, kBmp, kJpeg, kTiff };

// The kind of the image at `path`, by the extension of its file name (from
// the last "." after the last "/").
ImageKind image_kind_of(std::string_view path);

// What a list of image paths holds: BMP or JPEG images, TIFF images, both.
struct StackKinds {
  bool bmp_or_jpeg = false;
  bool tiff = false;

  bool mixed() const { return bmp_or_jpeg && tiff; }
};
StackKinds stack_kinds_of(const std::vector<std::string>& paths);

// The TIFF mode a list gives: 1 when it holds TIFF images only, 0 when it
// holds BMP or JPEG images (also mixed with TIFF), and `current` unchanged
// for a list without any image of the importer.
int32_t tiff_mode_of(const StackKinds& kinds, int32_t current);

}  // namespace qv
