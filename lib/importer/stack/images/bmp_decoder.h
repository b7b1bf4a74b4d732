// BMP slice images, handed on as rows of blue, green, red per pixel
// whatever the file's own bit depth and row order. Every byte handed on
// comes from the file or from a fixed rule (bmp_layout.h, bmp_rle.h); a file
// whose headers or pixel data cannot be accounted for whole is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/language/reason.h"

#include "importer/stack/images/decoded_image.h"

namespace qv {

// Decodes the `size` bytes at `data` as a BMP file into `sink`, every row
// once. False with a `reason` (image_reasons.h) when the headers are
// refused (bmp_layout.h), the pixel rows or the run-length stream end
// before the image does, or memory runs out.
bool decode_bmp_bytes(const uint8_t* data, std::size_t size, RowSink& sink, Reason& reason);

// decode_bmp_bytes on the file at `path`; also false when it cannot be read.
bool decode_bmp_file(const std::string& path, RowSink& sink, Reason& reason);

}  // namespace qv
