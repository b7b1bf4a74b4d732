/*
 * Reads the values of a directory entry from a file offset, swapping each item's bytes for byte
 * order 1. It then puts the file back where it was, so the caller's walk through the directory
 * goes on from the same place.
 */
#include "importer/tiff/tiff_values.h"

#include "common/files/byte_swap.h"

namespace qv {

// File positions pass through std::fseek and std::ftell: 64-bit here.
static_assert(sizeof(long) >= 8);

int tiff_type_size(int32_t type) {
  switch (type) {
    case kTiffAscii: return 1;
    case kTiffShort: return 2;
    case kTiffLong: return 4;
    case kTiffRational: return 8;
    default: return 0;
  }
}

std::size_t read_swapped(int32_t byte_order, void* buffer, std::size_t item_size, std::size_t count,
                         std::FILE* file) {
  if (byte_order == 0) return std::fread(buffer, item_size, count, file);
  return fread_byte_swapped(buffer, item_size, count, file);
}

int read_tiff_value(std::FILE* file, void* destination, int32_t type, int64_t count, int64_t offset,
                    int32_t byte_order) {
  const int size = tiff_type_size(type);
  // Size 0 or count 0 succeeds before the sign checks, so an unknown type passes even with a
  // negative offset.
  if (size == 0 || count == 0) return 1;
  if (count < 0 || offset < 0) return -1;
  const long previous = std::ftell(file);
  if (previous < 0 || std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return -1;
  // A RATIONAL is two LONGs, each swapped on its own.
  const std::size_t item = type == kTiffRational ? 4 : static_cast<std::size_t>(size);
  // Example: 3 RATIONALs give size 8, item 4 and 6 items; 5 SHORTs give 5 items of 2 bytes.
  const std::size_t items = static_cast<std::size_t>(count) * (static_cast<std::size_t>(size) / item);
  const bool complete = read_swapped(byte_order, destination, item, items, file) == items;
  const bool returned = std::fseek(file, previous, SEEK_SET) == 0;
  return complete && returned ? 1 : -1;
}

}  // namespace qv
