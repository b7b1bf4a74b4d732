// One slice image of any kind the importer reads: its size for the size
// search, and its values as a 16-bit slice for the build. BMP and JPEG give
// grey values 0-255 (grey_slice.h), TIFF its 16-bit values.
#pragma once

#include <cstdint>
#include <string>

#include "common/language/reason.h"
#include "importer/stack/images/image_kind.h"

namespace qv {

// How reading one image went: read; skipped (a TIFF that its reader
// refuses, with its reason, or a file of no image kind: no size, and a
// slice of zeros); failed (a BMP or JPEG that does not load, with its
// decoder's reason, or an image of any kind whose read ran out of memory,
// with a reason that says so: is_memory_reason, image_reasons.h). No read
// throws.
enum class ImageRead { kRead, kSkipped, kFailed };

// The width and height of the image at `path`. A BMP is loaded whole, a
// JPEG decoded up to its first row, a TIFF read whole, so that an image
// that passes here would load in the build.
ImageRead read_image_size(const std::string& path, ImageKind kind, int32_t& width, int32_t& height,
                          Reason& reason);

// Loads the image at `path` whole, keeping nothing: kRead or kFailed with
// the decoder's reason as the build's full read of it would give (a TIFF or
// a file of no image kind: kSkipped). The size search uses it to tell which
// of the images before one whose header failed would fail to load.
ImageRead check_image_loads(const std::string& path, ImageKind kind, Reason& reason);

// An image's width and height as a read of it found them; 0 x 0 for one
// that gave none.
struct ImageDimensions {
  int32_t width = 0, height = 0;
  bool operator==(const ImageDimensions&) const = default;
};

// The slice options of a build.
struct SliceLayout {
  int32_t width = 0;   // W: the common width of the stack
  int32_t height = 0;  // H: the common height
  bool reverse_rows = false;
};

// Reads the image at `path` into a W x H slice: the image is cut from its
// top-left corner (min(W, w) x min(H, h) pixels, so an image that shrank
// since the size search is never read past its end), image row y goes to
// slice row y, or H - 1 - y when rows are reversed, and the rest of the
// slice is zero. Rows are written as they are decoded, so a slice of a
// volume is put in memory no faster than its image yields rows; when the
// image fails the slice is unspecified.
ImageRead read_image_slice(const std::string& path, ImageKind kind, const SliceLayout& layout, uint16_t* slice,
                           Reason& reason);

// read_image_slice, also giving the image's own width and height when it is
// read (the size search's answer for a BMP or TIFF image, which it reads
// whole in the same way), and how the slice's values read: 1 signed 16-bit
// (a TIFF of signed samples), 0 unsigned.
ImageRead read_sized_image_slice(const std::string& path, ImageKind kind, const SliceLayout& layout, uint16_t* slice,
                                 int32_t& width, int32_t& height, int32_t& is_signed, Reason& reason);

}  // namespace qv
