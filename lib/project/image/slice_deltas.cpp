#include "project/image/slice_deltas.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <limits>
#include <type_traits>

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

// Codes pixels from..to - 1 of `pixels` (read as T) by their deltas.
template <typename T>
uint8_t* put_deltas(const T* pixels, int64_t from, int64_t to, uint8_t* out) {
  for (int64_t i = from; i < to; ++i) {
    const int32_t d = int32_t{pixels[i]} - int32_t{pixels[i - 1]};
    if (d >= 127) out = put_escape(out, kPlusEscape, d);
    else if (d <= -128) out = put_escape(out, kMinusEscape, -d);
    else *out++ = static_cast<uint8_t>(static_cast<int8_t>(d));
  }
  return out;
}

#if defined(__SSE2__)
// Nearly every delta of a CT slice fits a byte, so pixels are tried 16 at a
// time: when the deltas of the 16 pixels at `p` (each from the one before
// it) all fit, they are stored at `out` in one go and the result is true.
// Values are xor-ed with `flip` (0x8000 for unsigned ones) into signed
// order, which keeps their differences; the saturated 16-bit difference
// then lies in -127..126 exactly when the true one does.
bool put_fitting_group(const uint16_t* p, int16_t flip, uint8_t* out) {
  const __m128i order = _mm_set1_epi16(flip);
  auto deltas = [&](int at) {
    const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at - 1));
    return _mm_subs_epi16(_mm_xor_si128(now, order), _mm_xor_si128(before, order));
  };
  const __m128i low = deltas(0), high = deltas(8);
  const __m128i below = _mm_set1_epi16(-128), above = _mm_set1_epi16(127);
  const __m128i fit = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi16(low, below), _mm_cmplt_epi16(low, above)),
                                    _mm_and_si128(_mm_cmpgt_epi16(high, below), _mm_cmplt_epi16(high, above)));
  if (_mm_movemask_epi8(fit) != 0xFFFF) return false;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi16(low, high));
  return true;
}
#endif

// Codes n pixels read as T (int16_t or uint16_t) into `out`; the end of the
// block. A group of 16 takes at least 16 bytes however it is coded, so a
// group stored whole never passes the worst case.
template <typename T>
uint8_t* encode_block(const T* pixels, int64_t n, uint8_t* out) {
  if (n <= 0) return out;
  const int32_t first = pixels[0];
  out = first < 0 ? put_escape(out, kMinusEscape, -first) : put_escape(out, kPlusEscape, first);
  int64_t i = 1;
#if defined(__SSE2__)
  constexpr int64_t kGroup = 16;
  const int16_t flip = std::is_signed_v<T> ? int16_t{0} : std::numeric_limits<int16_t>::min();
  const auto* raw = reinterpret_cast<const uint16_t*>(pixels);
  for (; i + kGroup <= n; i += kGroup)
    out = put_fitting_group(raw + i, flip, out) ? out + kGroup : put_deltas(pixels, i, i + kGroup, out);
#endif
  return put_deltas(pixels, i, n, out);
}

}  // namespace

int encode_slice_deltas(const int32_t size[2], int32_t is_signed, const int16_t* pixels, uint8_t* coded,
                        int32_t& length) {
  length = 0;
  const int64_t n = block_pixels(size);
  if (n < 0 || max_coded_bytes(n) > std::numeric_limits<int32_t>::max()) return -1;
  const uint8_t* end = is_signed != 0 ? encode_block(pixels, n, coded)
                                      : encode_block(reinterpret_cast<const uint16_t*>(pixels), n, coded);
  length = static_cast<int32_t>(end - coded);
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
