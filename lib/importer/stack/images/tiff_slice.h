// TIFF slice images through the importer's TIFF reader: their size and
// their 16-bit values as a slice.
#pragma once

#include <cstdint>
#include <string>

#include "importer/stack/images/slice_images.h"

namespace qv {

// The width and height of the TIFF image at `path`; false when the reader
// refuses the file, as it does one of more than kMaxSlicePixels pixels.
bool read_tiff_size(const std::string& path, int32_t& width, int32_t& height);

// The TIFF's 16-bit values in a layout.width x layout.height slice, cut,
// turned and zero beyond the image as read_image_slice says, the image's
// own width and height, and how its values read (1 signed, for signed
// samples; else 0); false (the slice then untouched) when the reader
// refuses the file, as read_tiff_size.
bool read_tiff_slice(const std::string& path, const SliceLayout& layout, uint16_t* slice, int32_t& width,
                     int32_t& height, int32_t& is_signed);

}  // namespace qv
