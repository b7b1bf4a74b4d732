// The slice delta code of the CT volume file (".ctm"): one block codes the
// w x h 16-bit pixels of a slice or projection image in storage order.
//
// The first pixel is an escape: 0x7F and the value as 16 bits little-endian
// (a negative first value of a signed block: 0x80 and its magnitude). Each
// further pixel is coded by d = pixel - previous, with both read as signed
// or unsigned 16-bit by the block's flag: -127 <= d <= 126 one byte (d as a
// signed byte); d >= 127 0x7F and d as 16 bits; d <= -128 0x80 and -d as 16
// bits. Decoding works modulo 2^16, so both kinds decode by the same rule.
// A block never exceeds 3 bytes per pixel.
#pragma once

#include <cstdint>

namespace qv {

// Worst-case bytes of a coded block of `pixels` pixels.
inline constexpr int64_t max_coded_bytes(int64_t pixels) { return 3 * pixels; }

// Codes the size[0] x size[1] pixels (signed 16-bit when is_signed is not 0,
// else unsigned) into `coded`, which holds max_coded_bytes(w h) bytes;
// `length` receives the bytes used.
// Result: 1 coded; -1 a negative size or a block whose worst case does not
// fit an int32 length (nothing written, length 0).
int encode_slice_deltas(const int32_t size[2], int32_t is_signed, const int16_t* pixels, uint8_t* coded,
                        int32_t& length);

// Decodes the size[0] x size[1] pixels of a block from the first
// `coded_length` bytes at `coded`, reading only what the pixels need.
// is_signed is carried for symmetry: both kinds decode alike.
// Result: 1 decoded; -1 a negative size or a block that ends before its last
// pixel (the pixels are then unspecified).
int decode_slice_deltas(const int32_t size[2], int32_t is_signed, const uint8_t* coded, int64_t coded_length,
                        int16_t* pixels);

}  // namespace qv
