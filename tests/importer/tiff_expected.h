// What the reader must make of an image's samples, worked out pixel by pixel
// from the record's description of display values and values, and the
// images the reader tests feed it.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "importer/tiff/tiff_data.h"
#include "importer/tiff_fixture.h"

namespace qv::test {

struct ExpectedPixels {
  std::vector<uint32_t> display;
  std::vector<int16_t> values;
};

inline uint32_t packed(uint32_t red, uint32_t green, uint32_t blue, uint32_t fourth = 0) {
  return fourth + red * 0x100 + green * 0x10000 + blue * 0x1000000;
}

inline uint32_t byte_of(uint32_t display, int k) { return display >> (8 * k) & 0xFF; }

// The colour of palette index i: from a colour map of three equal parts
// (red, green, blue), each value's high byte; the grey ramp without a map.
inline uint32_t palette_colour(const std::vector<uint16_t>& map, uint32_t i) {
  if (map.empty()) return i * 0x01010101u;
  const std::size_t m = map.size() / 3;
  return packed(map[i] / 256, map[m + i] / 256, map[2 * m + i] / 256);
}

// Pixels in stored row order.
inline ExpectedPixels expected_pixels(const TiffImage& image) {
  ExpectedPixels e;
  const std::size_t spp = image.bits.size();
  const int bits = image.bits[0];
  for (std::size_t p = 0; p < static_cast<std::size_t>(image.width) * image.height; ++p) {
    const uint32_t* s = &image.samples[p * spp];
    uint32_t d = 0;
    int v = 0;
    if (image.photometric <= 1 && bits == 1) {
      d = s[0] ? 0xFFFFFFFFu : 0;
      v = s[0] ? 32767 : 0;
    } else if (image.photometric <= 1 && image.sample_format == 2) {
      // Signed: the value as the number it is, shown with the lowest black.
      const int sample = bits == 8 ? static_cast<int8_t>(s[0]) : static_cast<int16_t>(s[0]);
      const int half = bits == 8 ? 128 : 32768;
      d = static_cast<uint32_t>((sample + half) * 256 / (2 * half)) * 0x01010101u;
      v = bits == 8 ? sample * 128 : sample;
    } else if (image.photometric <= 1) {
      const uint32_t grey = bits == 8 ? s[0] : s[0] / 256;
      d = grey * 0x01010101u;
      v = bits == 8 ? static_cast<int>(s[0]) * 128 : static_cast<int16_t>(s[0]);
    } else if (image.photometric == 2 && spp == 3) {
      d = packed(s[0], s[1], s[2]);
      v = static_cast<int>((s[0] + s[1] + s[2]) * 128 / 3.0);
    } else {
      if (image.photometric == 2) d = packed(s[0], s[1], s[2], s[3]);
      else if (bits == 16) d = packed((s[0] >> 10 & 31) * 8, (s[0] >> 5 & 31) * 8, (s[0] & 31) * 8);
      else d = palette_colour(image.colour_map, s[0]);
      v = static_cast<int>(byte_of(d, 0) + byte_of(d, 1) + byte_of(d, 2) + byte_of(d, 3)) * 32;
    }
    e.display.push_back(d);
    e.values.push_back(static_cast<int16_t>(v));
  }
  return e;
}

inline std::vector<uint32_t> display_of(const TiffData& tiff) {
  return {reinterpret_cast<const uint32_t*>(tiff.display_values),
          reinterpret_cast<const uint32_t*>(tiff.display_values) + tiff.pixel_count};
}
inline std::vector<int16_t> values_of(const TiffData& tiff) { return {tiff.values, tiff.values + tiff.pixel_count}; }

// Smooth rows with noise, so that LZW finds repeats yet codes grow wide:
// sample values stay below 2^bits.
inline std::vector<uint32_t> test_samples(int32_t width, int32_t height, std::size_t spp, int bits, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<uint32_t> noise(0, 3);
  const uint32_t top = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  std::vector<uint32_t> samples;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      for (std::size_t c = 0; c < spp; ++c) {
        const uint64_t ramp = uint64_t{top} * static_cast<uint64_t>(x + 2 * y + 5 * c) / (width + 2 * height + 15);
        samples.push_back(static_cast<uint32_t>((ramp + noise(random)) & top));
      }
  return samples;
}

// A colour map of 2^bits entries per colour (red, then green, then blue).
inline std::vector<uint16_t> test_colour_map(int bits, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<uint32_t> any(0, 65535);
  std::vector<uint16_t> map(3u << bits);
  for (auto& v : map) v = static_cast<uint16_t>(any(random));
  return map;
}

}  // namespace qv::test
