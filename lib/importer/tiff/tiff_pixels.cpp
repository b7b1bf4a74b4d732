/*
 * Turns decoded TIFF strip bytes into the two per-pixel buffers of TiffData: a packed display
 * colour and a 16-bit value. tiff_row_bytes gives the stored row length of each pixel kind.
 * undo_tiff_predictor rewrites the raw bytes in place, so it has to run before they are converted.
 * convert_tiff_pixels then sends each kind to its own converter. Palette kinds fill the display
 * colours through expand_tiff_samples first, and each value is then worked out from that colour.
 * Values that come from 8-bit samples are scaled by 128, so a full byte gives 32640.
 */
#include "importer/tiff/tiff_pixels.h"

#include <cstddef>
#include <cstring>

namespace qv {
namespace {

// Multiplying a byte by this copies it into all four bytes of a display value, so grey g appears
// as g in blue, green, red and the fourth byte.
inline constexpr uint32_t kAllBytes = 0x01010101u;

// Reads sample i of host-order 16-bit samples through memcpy, so raw needs no 2-byte alignment.
uint16_t sample16(const uint8_t* raw, std::size_t i) {
  uint16_t s;
  std::memcpy(&s, raw + 2 * i, 2);
  return s;
}

void store_sample16(uint8_t* raw, std::size_t i, uint16_t s) { std::memcpy(raw + 2 * i, &s, 2); }

// Blue, green and red into bytes 3, 2, 1 of a display value; byte 0 as given.
uint32_t pack(uint32_t red, uint32_t green, uint32_t blue, uint32_t fourth = 0) {
  return fourth | red << 8 | green << 16 | blue << 24;
}

// Sum of the four bytes of a display value x 32 (x 0.25 x 128).
int16_t value_of_four_bytes(uint32_t d) {
  // Each byte is at most 255, so the sum is at most 1020, and 1020 x 32 = 32640 still fits an
  // int16.
  const uint32_t sum = (d & 0xFF) + (d >> 8 & 0xFF) + (d >> 16 & 0xFF) + (d >> 24);
  return static_cast<int16_t>(sum * 32);
}

void grey1(const uint8_t* raw, int32_t width, int32_t height, int32_t* display, int16_t* values) {
  // Each row of 1-bit pixels starts on a byte boundary: width 10 takes 2 bytes, and the last 6
  // bits go unused.
  const std::size_t row_bytes = (static_cast<std::size_t>(width) + 7) / 8;
  std::size_t i = 0;
  for (int32_t y = 0; y < height; ++y, raw += row_bytes) {
    for (int32_t x = 0; x < width; ++x, ++i) {
      // Pixel x lies in byte x / 8, most significant bit first: x = 9 tests bit 0x40 of byte 1.
      const bool set = (raw[x >> 3] & (0x80 >> (x & 7))) != 0;
      display[i] = static_cast<int32_t>(set ? 0xFFFFFFFFu : 0u);
      values[i] = set ? 32767 : 0;
    }
  }
}

// A signed sample, its top bit flipped, is its value plus half the range:
// the display shows that, the value takes the half off again.
void grey8(const uint8_t* raw, std::size_t pixels, bool is_signed, int32_t* display, int16_t* values) {
  const uint8_t flip = is_signed ? 0x80 : 0;
  const int half = is_signed ? 0x80 : 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    // A signed 0x80 (-128) flips to 0, shows as 0 and has the value (0 - 128) x 128 = -16384; an
    // unsigned 200 gives 25600.
    const int s = raw[i] ^ flip;
    display[i] = static_cast<int32_t>(static_cast<uint32_t>(s) * kAllBytes);
    values[i] = static_cast<int16_t>((s - half) * 128);
  }
}

// The 16-bit value is the sample's own bit pattern either way.
void grey16(const uint8_t* raw, std::size_t pixels, bool is_signed, int32_t* display, int16_t* values) {
  const uint16_t flip = is_signed ? 0x8000 : 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    const uint16_t s = sample16(raw, i);
    // Only the high byte shows. A signed 0 flips to 0x8000 and shows as 0x80 in each byte.
    display[i] = static_cast<int32_t>(((s ^ flip) >> 8) * kAllBytes);
    values[i] = static_cast<int16_t>(s);
  }
}

void rgb3(const uint8_t* raw, std::size_t pixels, int32_t* display, int16_t* values) {
  for (std::size_t i = 0; i < pixels; ++i, raw += 3) {
    // The three samples are taken, in stored order, as red, green and blue; the fourth byte stays
    // 0.
    display[i] = static_cast<int32_t>(pack(raw[0], raw[1], raw[2]));
    // Exact integer form of (R + G + B) x (1/3) x 128 truncated: 765 gives 32640.
    values[i] = static_cast<int16_t>((raw[0] + raw[1] + raw[2]) * 128 / 3);
  }
}

void rgb4(const uint8_t* raw, std::size_t pixels, int32_t* display, int16_t* values) {
  for (std::size_t i = 0; i < pixels; ++i, raw += 4) {
    const uint32_t d = pack(raw[0], raw[1], raw[2], raw[3]);
    display[i] = static_cast<int32_t>(d);
    // The fourth sample counts in the value just as the colours do: four samples of 255 give
    // 32640.
    values[i] = value_of_four_bytes(d);
  }
}

}  // namespace

// Packed kinds round each row up to whole bytes: a 4-bit row of width 5 takes 3 bytes, and a 1-bit
// row of width 9 takes 2.
int64_t tiff_row_bytes(TiffPixelKind kind, int64_t width) {
  switch (kind) {
    case TiffPixelKind::kGrey1: return (width + 7) / 8;
    case TiffPixelKind::kPalette4: return (width + 1) / 2;
    case TiffPixelKind::kGrey8:
    case TiffPixelKind::kSignedGrey8:
    case TiffPixelKind::kPalette8: return width;
    case TiffPixelKind::kGrey16:
    case TiffPixelKind::kSignedGrey16:
    case TiffPixelKind::kPalette16: return 2 * width;
    case TiffPixelKind::kRgb3: return 3 * width;
    case TiffPixelKind::kRgb4: return 4 * width;
  }
  // Reached only for a kind value that is none of the enumerators.
  return 0;
}

void undo_tiff_predictor(uint8_t* raw, int32_t width, int32_t height, int32_t samples, int32_t bits) {
  // Only 8- and 16-bit samples are restored. A row of fewer than two pixels has no differences to
  // add.
  if ((bits != 8 && bits != 16) || width < 2 || samples < 1) return;
  const std::size_t row_samples = static_cast<std::size_t>(width) * static_cast<std::size_t>(samples);
  const std::size_t stride = static_cast<std::size_t>(samples);
  for (int32_t y = 0; y < height; ++y) {
    if (bits == 8) {
      uint8_t* row = raw + static_cast<std::size_t>(y) * row_samples;
      // Each sample adds the sample of the same channel one pixel earlier, which has already been
      // restored: stored 10, 5, 3 become 10, 15, 18.
      for (std::size_t i = stride; i < row_samples; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - stride]);
    } else {
      // 16-bit rows are twice as long in bytes. The cast keeps sums modulo 2^16.
      uint8_t* row = raw + static_cast<std::size_t>(y) * row_samples * 2;
      for (std::size_t i = stride; i < row_samples; ++i)
        store_sample16(row, i, static_cast<uint16_t>(sample16(row, i) + sample16(row, i - stride)));
    }
  }
}

int expand_tiff_samples(const uint8_t* raw, const uint32_t colour_table[256], int32_t* display_values,
                        int32_t width, int32_t height, int32_t bits) {
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  switch (bits) {
    case 4: {
      // The even pixel takes the high nibble: byte 0x3A gives the indices 3 and then 10.
      const std::size_t row_bytes = (static_cast<std::size_t>(width) + 1) / 2;
      std::size_t i = 0;
      for (int32_t y = 0; y < height; ++y, raw += row_bytes) {
        for (int32_t x = 0; x < width; ++x, ++i) {
          const uint8_t byte = raw[x >> 1];
          display_values[i] = static_cast<int32_t>(colour_table[(x & 1) == 0 ? byte >> 4 : byte & 0x0F]);
        }
      }
      return 1;
    }
    case 8:
      for (std::size_t i = 0; i < pixels; ++i) display_values[i] = static_cast<int32_t>(colour_table[raw[i]]);
      return 1;
    case 16:
      for (std::size_t i = 0; i < pixels; ++i) {
        const uint32_t s = sample16(raw, i);
        // This kind ignores the table. Bits 10-14, 5-9 and 0-4 become red, green and blue, each
        // shifted up 3, so 0x7FFF gives 248 for each.
        display_values[i] = static_cast<int32_t>(pack((s >> 10 & 0x1F) << 3, (s >> 5 & 0x1F) << 3, (s & 0x1F) << 3));
      }
      return 1;
    // Any other width writes nothing.
    default:
      return -1;
  }
}

void convert_tiff_pixels(TiffPixelKind kind, const uint8_t* raw, const uint32_t colour_table[256], int32_t width,
                         int32_t height, int32_t* display_values, int16_t* values) {
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  switch (kind) {
    case TiffPixelKind::kGrey1: return grey1(raw, width, height, display_values, values);
    case TiffPixelKind::kGrey8: return grey8(raw, pixels, false, display_values, values);
    case TiffPixelKind::kGrey16: return grey16(raw, pixels, false, display_values, values);
    case TiffPixelKind::kSignedGrey8: return grey8(raw, pixels, true, display_values, values);
    case TiffPixelKind::kSignedGrey16: return grey16(raw, pixels, true, display_values, values);
    case TiffPixelKind::kRgb3: return rgb3(raw, pixels, display_values, values);
    case TiffPixelKind::kRgb4: return rgb4(raw, pixels, display_values, values);
    case TiffPixelKind::kPalette4:
    case TiffPixelKind::kPalette8:
    case TiffPixelKind::kPalette16: {
      const int32_t bits = kind == TiffPixelKind::kPalette4 ? 4 : kind == TiffPixelKind::kPalette8 ? 8 : 16;
      // bits is always 4, 8 or 16 here, and each of these is accepted.
      expand_tiff_samples(raw, colour_table, display_values, width, height, bits);
      // Each value comes from the colour, not the index: for 16-bit, 0x7FFF gives (3 x 248) x 32 =
      // 23808.
      for (std::size_t i = 0; i < pixels; ++i) values[i] = value_of_four_bytes(static_cast<uint32_t>(display_values[i]));
      return;
    }
  }
}

}  // namespace qv
