// JPEG slice images through libjpeg with its default decoder settings:
// colour images as blue, green, red rows, grey images as grey rows (which
// libjpeg's own grey-to-colour step would only copy into three bytes).
// libjpeg's errors, and its warnings that the scan data ended before the
// image did, become a failure with one of the importer's own reasons
// (image_reasons.h); nothing ever exits. An image of more than kMaxSlicePixels pixels (pixel_limit.h)
// is refused by its header, before a progressive file is read into memory
// of the size it claims; and libjpeg may take no more for the whole image
// than such an image needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/language/reason.h"

#include "importer/stack/images/decoded_image.h"

namespace qv {

// Decodes the `size` bytes at `data` as a JPEG image into `sink`, every row
// in order. False with a `reason` when libjpeg refuses the data, the data
// ends early, the image is too large or memory runs out.
bool decode_jpeg_bytes(const uint8_t* data, std::size_t size, RowSink& sink, Reason& reason);

// decode_jpeg_bytes on the file at `path`; also false when it cannot be read.
bool decode_jpeg_file(const std::string& path, RowSink& sink, Reason& reason);

// The width and height of the JPEG file at `path`, read from its header and
// checked as far as the decoder goes before the first row (the colour
// conversion included). False with a `reason` as decode_jpeg_file.
bool probe_jpeg_size(const std::string& path, int32_t& width, int32_t& height, Reason& reason);

}  // namespace qv
