/*
 * Moves mask slices between packed byte rows (mask_bits.h) and planes of 64-bit words, row by row.
 * Each full group of eight bytes is one load and a byte swap, so mask byte 0 becomes the word's
 * top byte and voxel x sits at bit 63 - (x mod 64). A row's leftover bytes go one at a time, and
 * the tail mask clears the bits past the width.
 */
#include "importer/volume/masks/packed_planes.h"

#include <bit>
#include <cstring>

namespace qv {

PackedPlaneSize packed_plane_of(const VolumeSizeData& size) {
  // The word count is worked in 64 bits, so nx near the int32 top cannot overflow; nx = 100 gives
  // 2 words.
  return {size.nx, size.ny, static_cast<int32_t>((int64_t{size.nx} + 63) / 64)};
}

namespace {

// A word is its eight mask bytes read high byte first.
static_assert(std::endian::native == std::endian::little, "big-endian hosts need no byte swap here");

}  // namespace

// Whole words by one load and a byte swap; a row's last bytes one by one.
void load_mask_plane(const uint8_t* mask_slice, int32_t row_bytes, const PackedPlaneSize& plane, uint64_t* words) {
  const int32_t whole = row_bytes / 8;
  const uint64_t tail = packed_row_tail(plane);
  for (int32_t y = 0; y < plane.height; ++y) {
    const uint8_t* row = mask_slice + static_cast<std::size_t>(y) * static_cast<std::size_t>(row_bytes);
    uint64_t* out = words + static_cast<std::size_t>(y) * static_cast<std::size_t>(plane.words);
    for (int32_t w = 0; w < whole; ++w) {
      uint64_t word;
      std::memcpy(&word, row + 8 * static_cast<std::size_t>(w), 8);
      out[w] = __builtin_bswap64(word);
    }
    // The leftover bytes are taken high byte first and padded with zeros: for nx = 100, row_bytes
    // 13 and whole 1, so bytes 8..12 fill the top five bytes of word 1.
    if (whole < plane.words) {
      uint64_t word = 0;
      for (int32_t b = 0; b < 8; ++b) word = word << 8 | (8 * whole + b < row_bytes ? row[8 * whole + b] : 0u);
      out[whole] = word;
    }
    // Clears the unused low bits of the last mask byte; for nx = 100 the tail keeps the top 100 -
    // 64 = 36 bits.
    out[plane.words - 1] &= tail;
  }
}

void store_mask_plane(const uint64_t* words, const PackedPlaneSize& plane, int32_t row_bytes, uint8_t* mask_slice) {
  const int32_t whole = row_bytes / 8;
  const uint64_t tail = packed_row_tail(plane);
  for (int32_t y = 0; y < plane.height; ++y) {
    const uint64_t* in = words + static_cast<std::size_t>(y) * static_cast<std::size_t>(plane.words);
    uint8_t* row = mask_slice + static_cast<std::size_t>(y) * static_cast<std::size_t>(row_bytes);
    for (int32_t w = 0; w < whole; ++w) {
      const uint64_t word = __builtin_bswap64(w == plane.words - 1 ? in[w] & tail : in[w]);
      std::memcpy(row + 8 * static_cast<std::size_t>(w), &word, 8);
    }
    if (whole < plane.words)
      for (int32_t b = 0; 8 * whole + b < row_bytes; ++b)
        row[8 * whole + b] = static_cast<uint8_t>((in[whole] & tail) >> (56 - 8 * b));
  }
}

}  // namespace qv
