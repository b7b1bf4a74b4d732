// Packed 1-bit voxel masks and their byte form.
//
// A mask of a volume {nx, ny, nz} keeps each row of nx voxels in
// row_bytes = (nx + 7) / 8 bytes, voxel x in bit 0x80 >> (x mod 8) of byte
// x / 8; rows of a slice follow one another, then slices, so voxel (x, y, z)
// lies in byte (z ny + y) row_bytes + x / 8. The unused low bits of a row's
// last byte are 0 when packed and ignored when unpacked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// The packed layout of a mask: bytes per row, rows per slice, slices.
struct MaskSizeData {
  int32_t row_bytes, rows, slices;
};

// {(nx + 7) / 8, ny, nz} for a volume of positive sides.
MaskSizeData mask_size_of(const VolumeSizeData& size);

// True when every side of `size` is positive and `mask` is its packed layout,
// so that nx ny nz and the mask's byte count fit 64 bits.
bool mask_fits_volume(const VolumeSizeData& size, const MaskSizeData& mask);

// Bytes of a packed slice and of the whole mask (layout already checked).
inline std::size_t mask_slice_bytes(const MaskSizeData& mask) {
  return static_cast<std::size_t>(mask.row_bytes) * static_cast<std::size_t>(mask.rows);
}
inline std::size_t mask_bytes(const MaskSizeData& mask) {
  return mask_slice_bytes(mask) * static_cast<std::size_t>(mask.slices);
}

// Where voxel (x, y, z) lies (layout checked, voxel inside): its byte's
// offset in the packed bits, and its bit in that byte.
inline std::size_t mask_voxel_byte(const MaskSizeData& mask, int32_t x, int32_t y, int32_t z) {
  return (static_cast<std::size_t>(z) * static_cast<std::size_t>(mask.rows) + static_cast<std::size_t>(y)) *
             static_cast<std::size_t>(mask.row_bytes) +
         static_cast<std::size_t>(x) / 8;
}
inline uint8_t mask_voxel_bit(int32_t x) { return static_cast<uint8_t>(0x80 >> (x % 8)); }

// One row of nx voxels: bytes[x] = `set` where the bit is set, else 0.
void unpack_mask_row(const uint8_t* bits, int32_t nx, uint8_t set, uint8_t* bytes);

// One row of nx voxels packed: a bit is set where (bytes[x] AND select) is
// nonzero; the unused low bits of the last byte are 0.
void pack_mask_row(const uint8_t* bytes, int32_t nx, uint8_t select, uint8_t* bits);

// Unpacks `bits` into one byte per voxel, 1 where the bit is set, else 0.
// Extent 1 is one row (nx bytes), 2 one slice (nx ny), 3 the whole volume
// (nx ny nz); `bits` points at the start of that row, slice or volume.
// Other extents or a side below 1 do nothing.
void unpack_mask_bits(const uint8_t* bits, int extent, const VolumeSizeData& size, uint8_t* bytes);

// The reverse: packs `bytes` of the extent into `bits`, setting a bit where
// (byte AND *select) is nonzero; a null select packs nothing.
void pack_mask_bits(const uint8_t* bytes, int extent, const VolumeSizeData& size, const uint8_t* select,
                    uint8_t* bits);

}  // namespace qv
