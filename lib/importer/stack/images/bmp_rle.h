// The run-length encoded pixels of a BMP file (RLE8 at 8 bits a pixel, RLE4
// at 4), decoded into rows of colour indices. A pixel the stream leaves out
// (the rest of a row an end-of-line closes, the pixels a delta moves over,
// every pixel after the end-of-bitmap) is index 0; a pixel a run puts past
// the end of its row is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "common/language/reason.h"

namespace qv {

// Decodes the `size` bytes of the stream at `data` for an image of `width`
// x `height` pixels at `bits` (8 or 4) a pixel, handing each row of `width`
// indices to `row` with its place in the stream (0 the first row stored).
// The image is whole at the end-of-bitmap code, or at the end-of-line or
// delta that leaves its last row. False with a `reason` (image_reasons.h)
// when the stream ends before that, or there is no memory for a row; the
// rows before were handed on.
bool decode_bmp_rle(const uint8_t* data, std::size_t size, int32_t width, int32_t height, int32_t bits,
                    const std::function<void(int32_t, const uint8_t*)>& row, Reason& reason);

}  // namespace qv
