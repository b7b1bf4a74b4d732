#include "importer/tiff/tiff_lzw.h"

#include <algorithm>
#include <cstring>

namespace qv {
namespace {

inline constexpr int kFirstWidth = 9;

// Entry kLzwEndCode + k is assigned by the k-th code after a clear and is at
// most k + 1 bytes long.
inline constexpr uint64_t kLongestEntry = kLzwTableSize - 1 - kLzwEndCode + 1;

uint64_t load_big_endian64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}

void copy8(uint8_t* to, const uint8_t* from) {
  uint64_t v;
  std::memcpy(&v, from, 8);
  std::memcpy(to, &v, 8);
}

}  // namespace

void init_lzw_table(LzwState& state) {
  state.bits = 0;
  state.bit_count = 0;
  state.code_width = kFirstWidth;
  state.last_code = kLzwEndCode;
}

std::size_t decode_lzw(LzwState& state, const uint8_t* strip, std::size_t strip_bytes, uint8_t* output,
                       std::size_t position, std::size_t output_size) {
  // Working copies in locals: the loop runs once per code.
  uint64_t bits = state.bits;
  int bit_count = state.bit_count;
  int width = state.code_width;
  int last = state.last_code;
  LzwEntry* const table = state.table;
  const uint8_t* in = strip;
  const uint8_t* const in_end = strip + strip_bytes;
  std::size_t out = std::min(position, output_size);

  while (out < output_size) {
    if (bit_count < width) {
      if (in_end - in >= 8) {
        // As many whole bytes as the accumulator takes, most significant first.
        const int take = (63 - bit_count) >> 3;
        bits = (bits << (8 * take)) | (load_big_endian64(in) >> (64 - 8 * take));
        in += take;
        bit_count += 8 * take;
      } else {
        while (bit_count < width && in < in_end) {
          bits = (bits << 8) | *in++;
          bit_count += 8;
        }
        if (bit_count < width) break;
      }
    }
    bit_count -= width;
    const int code = static_cast<int>((bits >> bit_count) & ((uint64_t{1} << width) - 1));

    if (code == kLzwEndCode) break;
    if (code == kLzwClearCode) {
      width = kFirstWidth;
      last = kLzwEndCode;
      continue;
    }
    if (code > last) continue;
    if (last + 1 >= kLzwTableSize) break;

    std::size_t length = 1;
    if (code < kLzwClearCode) {
      output[out] = static_cast<uint8_t>(code);
    } else {
      const LzwEntry entry = table[code];
      length = entry.length;
      // All but the last byte lie before `out`; the last may be the first
      // byte this very copy writes, so it is copied after the rest.
      const uint8_t* from = output + entry.position;
      uint8_t* to = output + out;
      const std::size_t body = length - 1;
      if (out + length > output_size) {
        std::size_t fit = output_size - out;
        for (std::size_t i = 0; i < fit; ++i) to[i] = from[i];
        out = output_size;
        break;
      }
      if (out + body + 8 <= output_size) {
        for (std::size_t i = 0; i < body; i += 8) copy8(to + i, from + i);
      } else {
        std::memcpy(to, from, body);
      }
      to[body] = from[body];
    }
    ++last;
    table[last] = {out, length + 1};
    if (last == (1 << width) - 1) ++width;
    out += length;
  }

  // Clear what the 8-byte copies scribbled past the end.
  if (out < output_size) std::memset(output + out, 0, std::min<std::size_t>(7, output_size - out));
  state.bits = bits;
  state.bit_count = bit_count;
  state.code_width = width;
  state.last_code = last;
  return out;
}

uint64_t lzw_expansion_bound(uint64_t strip_bytes) {
  const uint64_t codes = strip_bytes / kFirstWidth * 8 + (strip_bytes % kFirstWidth) * 8 / kFirstWidth;
  const uint64_t rising = std::min(codes, kLongestEntry);
  if (codes - rising > UINT64_MAX / kLongestEntry - kLongestEntry * kLongestEntry) return UINT64_MAX;
  return rising * (rising + 1) / 2 + (codes - rising) * kLongestEntry;
}

}  // namespace qv
