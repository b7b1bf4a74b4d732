// TIFF slice images through the importer's TIFF reader: their size and
// their 16-bit values as a slice.
#pragma once

#include <cstdint>
#include <string>

#include "common/language/reason.h"
#include "importer/stack/images/slice_images.h"
#include "importer/tiff/tiff_reader.h"

namespace qv {

// The TIFF image at `path` read as a slice image is, its record released
// whatever happens to its reader's result. An image of more pixels than a
// slice may have is refused before its pixels are read: an LZW strip of a
// few bytes can stand for a great many.
struct SliceTiff {
  explicit SliceTiff(const std::string& path);
  ~SliceTiff();
  SliceTiff(const SliceTiff&) = delete;
  SliceTiff& operator=(const SliceTiff&) = delete;

  TiffData data{};
  Reason refusal;  // read_tiff_file's reason
  int result;      // read_tiff_file's
  bool out_of_memory;
};

// What the read of `tiff` means for a slice image: kRead when it was read;
// kFailed with kImageMemoryReason when the read ran out of memory; kSkipped
// for any other refusal of the file (its slice stays zero), with the reason:
// kFileOpenReason for a file that cannot be opened, else the reader's.
ImageRead tiff_read_outcome(const SliceTiff& tiff, Reason& reason);

// The width and height of the TIFF image at `path`, read whole: kRead,
// kSkipped with the reason when the reader refuses the file (as it does one
// of more than kMaxSlicePixels pixels), or kFailed when memory runs out
// (tiff_read_outcome).
ImageRead read_tiff_size(const std::string& path, int32_t& width, int32_t& height, Reason& reason);

// The TIFF's 16-bit values in a layout.width x layout.height slice, cut,
// turned and zero beyond the image as read_image_slice says, the image's
// own width and height, and how its values read (1 signed, for signed
// samples; else 0); the outcome as read_tiff_size's (the slice untouched
// unless kRead).
ImageRead read_tiff_slice(const std::string& path, const SliceLayout& layout, uint16_t* slice, int32_t& width,
                          int32_t& height, int32_t& is_signed, Reason& reason);

}  // namespace qv
