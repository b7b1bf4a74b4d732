// Reads and writes of big-endian items: each item's bytes are reversed
// between the file and memory.
#pragma once

#include <cstddef>
#include <cstdio>

namespace qv {

// Reads `count` items of `item_size` bytes. Size 1: a plain read, returning
// the bytes read. Sizes 2, 4 and 8: each item's bytes are stored in reverse
// order; stops at the end of the file and returns the whole items read (the
// bytes of a last partial item are consumed, not stored). Other sizes read
// nothing and return 0.
std::size_t fread_byte_swapped(void* buffer, std::size_t item_size, std::size_t count, std::FILE* file);

// Writes `count` items of `item_size` bytes, sizes 2, 4 and 8 with each
// item's bytes in reverse order. Returns the items written (count when all
// went well); other sizes write nothing and return 0.
std::size_t fwrite_byte_swapped(const void* buffer, std::size_t item_size, std::size_t count, std::FILE* file);

}  // namespace qv
