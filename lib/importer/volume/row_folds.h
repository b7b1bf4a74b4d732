// The inner loops of the 16-bit maximum projections: a row of voxels folded
// into a row of pixels, and the maximum of a row.
//
// Values are compared as signed 16-bit after `flip` is xor-ed into each
// voxel read: flip 0 keeps signed order, flip 0x8000 (-32768) turns
// unsigned order into signed order. Pixels hold flipped values; the caller
// flips the finished image back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

// out[i] = max(out[i], row[i] ^ flip) for i < n.
void fold_row_i16(int16_t* out, const int16_t* row, std::size_t n, int16_t flip);

// The largest of m and every row[i] ^ flip, i < n.
int16_t row_maximum_i16(int16_t m, const int16_t* row, std::size_t n, int16_t flip);

// Both folds at once, each voxel read once: out_a[i] and out_b[i] as
// fold_row_i16, and the result as row_maximum_i16. Reading the row in the
// same sweep that writes the pixels keeps the memory streaming.
int16_t fold_row_twice_i16(int16_t m, const int16_t* row, std::size_t n, int16_t flip, int16_t* out_a,
                           int16_t* out_b);

// image[i] ^= flip for i < n.
void flip_i16(int16_t* image, std::size_t n, int16_t flip);

}  // namespace qv
