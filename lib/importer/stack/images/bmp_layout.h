// What the headers of a BMP file say about its pixels, checked against the
// bytes the file holds. The layouts read: the core header (12 bytes) and
// the info headers of 40, 64, 108 and 124 bytes; 1, 4, 8, 16, 24 and 32 bits
// a pixel; no compression, RLE8 (8 bits), RLE4 (4 bits) and bit fields (16
// and 32 bits); rows stored from the bottom or, with a negative height, from
// the top.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/language/reason.h"

namespace qv {

enum class BmpCompression : uint32_t { kNone = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// A colour as a BMP stores it: blue, green, red.
using BmpColour = std::array<uint8_t, 3>;

// One colour channel of a pixel of 16, 24 or 32 bits: the pixel's bits under
// `mask`, scaled to 8 bits from the channel's own width. A channel of 8 bits
// or fewer counts in steps of 256 / (its largest value + 1), so that a 5-bit
// channel counts in eights (31 gives 248), as the importer has always read
// it; a wider channel keeps its top 8 bits, so that a full channel is 255.
struct BmpChannel {
  uint32_t mask = 0;
  uint32_t shift = 0;  // the mask's trailing zero bits
  uint32_t step = 0;
  uint32_t drop = 0;  // the low bits a channel wider than 8 bits loses

  static BmpChannel of_mask(uint32_t mask);
  uint8_t value(uint32_t pixel) const { return static_cast<uint8_t>(((pixel & mask) >> shift) * step >> drop); }
};

struct BmpLayout {
  int32_t width = 0;
  int32_t height = 0;     // rows, at least 1
  bool top_down = false;  // the first row stored is the top one
  int32_t bits = 0;       // a pixel: 1, 4, 8, 16, 24 or 32
  BmpCompression compression = BmpCompression::kNone;
  std::array<BmpChannel, 3> channels;  // blue, green, red of a pixel of 16 bits or more
  // The colour of each index of a pixel of 8 bits or fewer: the file's
  // colour table, black past its end, except that a 1-bit image with a
  // single colour shows index 1 white (as the importer always has).
  std::array<BmpColour, 256> colours{};
  std::size_t pixels_at = 0;  // the offset of the pixel data
  int64_t row_bytes = 0;      // an uncompressed row, padded to 4 bytes
};

// Reads the headers, bit masks and colour table of the `size` bytes of a
// BMP file at `data` into `layout`. False with a `reason` (image_reasons.h)
// for a file that is
// no BMP, a layout not read, a size of no pixels or more than
// kMaxSlicePixels (pixel_limit.h), or pixel data that does not start after
// everything the headers describe.
// Whether the pixel data is whole is left to the decoder.
bool read_bmp_layout(const uint8_t* data, std::size_t size, BmpLayout& layout, Reason& reason);

}  // namespace qv
