// Reading the values of a TIFF directory entry in the file's byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace qv {

// TIFF field types the reader takes values of.
enum TiffFieldType : int32_t {
  kTiffAscii = 2,
  kTiffShort = 3,
  kTiffLong = 4,
  kTiffRational = 5,
};

// Bytes of one value of a field type: ASCII 1, SHORT 2, LONG 4, RATIONAL 8
// (two LONGs); 0 for any other type, whose values are never read.
int tiff_type_size(int32_t type);

// Reads `count` items of `item_size` bytes (1, 2, 4 or 8) from the file's
// current position into `buffer`: as stored for byte order 0, each item's
// bytes reversed for byte order 1. Returns the whole items read.
std::size_t read_swapped(int32_t byte_order, void* buffer, std::size_t item_size, std::size_t count,
                         std::FILE* file);

// Reads `count` values of field type `type` found at `offset` into
// `destination` (count x tiff_type_size(type) bytes, each value in host
// order; a RATIONAL as numerator then denominator), then returns to the
// file position it found. A type of size 0 reads nothing.
// Result: 1 read (or nothing to read); -1 a negative offset or count, or a
// short read.
int read_tiff_value(std::FILE* file, void* destination, int32_t type, int64_t count, int64_t offset,
                    int32_t byte_order);

}  // namespace qv
