// The LZW decoder of TIFF strips (codes of 9 to 13 bits, most significant
// bit first, clear code 256, end-of-information code 257, the code width
// growing one code early).
//
// The table keeps no strings: entry k is the place and length of a string
// already in the output. Each code from a literal on assigns the next entry:
// the code's own string plus one byte, so that it ends with the first byte
// of whatever the next code writes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

inline constexpr int kLzwTableSize = 5000;
inline constexpr int kLzwClearCode = 256;
inline constexpr int kLzwEndCode = 257;

struct LzwEntry {
  std::size_t position;  // where the string starts in the output
  std::size_t length;
};

// The decoder's state, started anew for every strip. Entries above
// last_code are never read, so the table needs no clearing.
struct LzwState {
  uint64_t bits;     // bit accumulator; the low bit_count bits are pending
  int bit_count;
  int code_width;    // 9 at the start
  int last_code;     // the last assigned code; 257 at the start
  LzwEntry table[kLzwTableSize];
};

// Starts the state for a new strip: empty accumulator, width 9, last code 257.
void init_lzw_table(LzwState& state);

// Decodes `strip_bytes` bytes of one strip, writing from `position` on in
// `output` (`output_size` bytes) until the end-of-information code, the end
// of the strip, the end of the output or a code that would assign past the
// table. A code above the last assigned one is passed over. Up to 7 bytes
// after the returned position may serve as scratch and are left zero.
// Returns the position after the last byte written.
std::size_t decode_lzw(LzwState& state, const uint8_t* strip, std::size_t strip_bytes, uint8_t* output,
                       std::size_t position, std::size_t output_size);

// The most bytes decode_lzw can write from `strip_bytes` bytes: the k-th code
// after a clear writes at most k bytes, never more than the longest entry,
// and every code takes at least 9 bits. Also a bound for several strips of
// that many bytes in all.
uint64_t lzw_expansion_bound(uint64_t strip_bytes);

}  // namespace qv
