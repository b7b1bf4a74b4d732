#include "project/image/slice_deltas.h"

#include <limits>

namespace qv {
namespace {

inline constexpr uint8_t kPlusEscape = 0x7F;
inline constexpr uint8_t kMinusEscape = 0x80;

// The pixel count of a block, or -1 for a negative size.
int64_t block_pixels(const int32_t size[2]) {
  if (size[0] < 0 || size[1] < 0) return -1;
  return int64_t{size[0]} * size[1];
}

uint8_t* put_escape(uint8_t* out, uint8_t escape, int32_t magnitude) {
  out[0] = escape;
  out[1] = static_cast<uint8_t>(magnitude & 0xFF);
  out[2] = static_cast<uint8_t>((magnitude >> 8) & 0xFF);
  return out + 3;
}

}  // namespace

int encode_slice_deltas(const int32_t size[2], int32_t is_signed, const int16_t* pixels, uint8_t* coded,
                        int32_t& length) {
  length = 0;
  const int64_t n = block_pixels(size);
  if (n < 0 || max_coded_bytes(n) > std::numeric_limits<int32_t>::max()) return -1;
  auto value = [is_signed](int16_t p) -> int32_t { return is_signed != 0 ? p : static_cast<uint16_t>(p); };
  uint8_t* out = coded;
  int32_t previous = 0;
  for (int64_t i = 0; i < n; ++i) {
    const int32_t v = value(pixels[i]);
    const int32_t d = v - previous;
    if (i == 0) out = v < 0 ? put_escape(out, kMinusEscape, -v) : put_escape(out, kPlusEscape, v);
    else if (d >= 127) out = put_escape(out, kPlusEscape, d);
    else if (d <= -128) out = put_escape(out, kMinusEscape, -d);
    else *out++ = static_cast<uint8_t>(static_cast<int8_t>(d));
    previous = v;
  }
  length = static_cast<int32_t>(out - coded);
  return 1;
}

int decode_slice_deltas(const int32_t size[2], [[maybe_unused]] int32_t is_signed, const uint8_t* coded,
                        int64_t coded_length, int16_t* pixels) {
  const int64_t n = block_pixels(size);
  if (n < 0) return -1;
  const uint8_t* in = coded;
  const uint8_t* const end = coded + (coded_length > 0 ? coded_length : 0);
  uint16_t previous = 0;
  for (int64_t i = 0; i < n; ++i) {
    if (in == end) return -1;
    const uint8_t b = *in++;
    if (b == kPlusEscape || b == kMinusEscape) {
      if (end - in < 2) return -1;
      const uint16_t magnitude = static_cast<uint16_t>(in[0] | (in[1] << 8));
      in += 2;
      previous = static_cast<uint16_t>(b == kPlusEscape ? previous + magnitude : previous - magnitude);
    } else {
      previous = static_cast<uint16_t>(previous + static_cast<int8_t>(b));
    }
    pixels[i] = static_cast<int16_t>(previous);
  }
  return 1;
}

}  // namespace qv
