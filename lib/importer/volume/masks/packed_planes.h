// A mask slice held as rows of 64-bit words, for the word-parallel fills
// and morphology: voxel x of a row is bit 63 - (x mod 64) of word x / 64,
// so that a word is eight packed mask bytes read high byte first. Bits
// beyond the row's width are always 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "importer/volume/masks/mask_bits.h"
#include "kernel/core/records.h"

namespace qv {

// A plane of `height` rows of `width` voxels, `words` = ceil(width / 64)
// words a row.
struct PackedPlaneSize {
  int32_t width, height, words;
  std::size_t word_count() const { return static_cast<std::size_t>(words) * static_cast<std::size_t>(height); }
  std::size_t byte_count() const { return word_count() * sizeof(uint64_t); }
};

// The plane of one slice of a volume of positive sides.
PackedPlaneSize packed_plane_of(const VolumeSizeData& size);

// The bit of voxel x in its word.
inline uint64_t packed_bit(int32_t x) { return uint64_t{1} << (63 - x % 64); }

// The bits of a row's last word that hold voxels.
inline uint64_t packed_row_tail(const PackedPlaneSize& plane) {
  const int32_t used = plane.width - 64 * (plane.words - 1);
  return used == 64 ? ~uint64_t{0} : ~(~uint64_t{0} >> used);
}

// Converts one slice between the packed mask layout (mask_bits.h; rows of
// row_bytes bytes) and a plane of words. Loading ignores the unused bits of
// a row's last byte; storing writes them 0.
void load_mask_plane(const uint8_t* mask_slice, int32_t row_bytes, const PackedPlaneSize& plane, uint64_t* words);
void store_mask_plane(const uint64_t* words, const PackedPlaneSize& plane, int32_t row_bytes, uint8_t* mask_slice);

}  // namespace qv
