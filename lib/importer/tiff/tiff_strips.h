// Reading the strips of a TIFF image into one raw buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "importer/tiff/tiff_data.h"

namespace qv {

// The compressions the reader takes. 32771 is read as uncompressed.
inline constexpr int32_t kTiffUncompressed = 1;
inline constexpr int32_t kTiffLzw = 5;
inline constexpr int32_t kTiffUncompressedWords = 32771;

// True for a compression read_tiff_strips takes.
bool is_tiff_compression_read(int64_t compression);

// The most raw bytes the strips of a file of `file_bytes` bytes can give
// under `compression` (0 for one it does not take).
uint64_t tiff_expansion_bound(int64_t compression, uint64_t file_bytes);

// Reads the first strip_count strips of `tiff` from `file` into `buffer`
// (`buffer_size` bytes, zero on entry), each appended after the bytes the
// strips before it gave, until the buffer is full:
// - uncompressed: the bytes of each strip that the file holds; without byte
//   counts, buffer_size bytes from the first offset;
// - LZW: each strip decoded on its own (decode_lzw).
// With fill order 2 the bits of each stored byte are reversed before
// anything else (the strip's bytes before LZW decoding).
// A strip with a negative offset or byte count is passed over; bytes no
// strip filled stay zero.
// Result: 1; -1 a compression it does not take. Throws std::bad_alloc when
// memory runs out: a strip left out would read as zeros.
int read_tiff_strips(std::FILE* file, uint8_t* buffer, std::size_t buffer_size, const TiffData& tiff);

}  // namespace qv
