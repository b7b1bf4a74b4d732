/*
 * Reverses the bytes of each item, one item at a time through an 8-byte scratch array, so
 * big-endian file data becomes the opposite byte order in memory and back. Both directions share
 * one size check: 1-byte items pass straight through, and only sizes 2, 4 and 8 are swapped.
 */
#include "common/files/byte_swap.h"

#include <algorithm>

namespace qv {
namespace {

bool is_swappable_size(std::size_t size) { return size == 2 || size == 4 || size == 8; }

}  // namespace

std::size_t fread_byte_swapped(void* buffer, std::size_t item_size, std::size_t count, std::FILE* file) {
  if (item_size == 1) return std::fread(buffer, 1, count, file);
  if (!is_swappable_size(item_size)) return 0;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  unsigned char item[8];
  for (std::size_t k = 0; k < count; ++k) {
    for (std::size_t b = 0; b < item_size; ++b) {
      const int c = std::fgetc(file);
      if (c == EOF) return k;
      // The first file byte lands in the item's last slot, so the file bytes 01 02 03 04 are
      // stored as 04 03 02 01; k counts only the items already copied out.
      item[item_size - 1 - b] = static_cast<unsigned char>(c);
    }
    std::copy(item, item + item_size, out + k * item_size);
  }
  return count;
}

std::size_t fwrite_byte_swapped(const void* buffer, std::size_t item_size, std::size_t count, std::FILE* file) {
  if (item_size == 1) return std::fwrite(buffer, 1, count, file);
  if (!is_swappable_size(item_size)) return 0;
  const unsigned char* in = static_cast<const unsigned char*>(buffer);
  unsigned char item[8];
  for (std::size_t k = 0; k < count; ++k) {
    std::reverse_copy(in + k * item_size, in + (k + 1) * item_size, item);
    if (std::fwrite(item, 1, item_size, file) != item_size) return k;
  }
  return count;
}

}  // namespace qv
