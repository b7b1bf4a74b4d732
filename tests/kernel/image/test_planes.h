// Planes for the image kernel's tests: small masks drawn as text and
// seeded random planes to compare against an oracle.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "kernel/core/records.h"

namespace qv::test {

// A byte plane drawn row by row: '.' is 0, a digit its value, any other
// character 1.
struct DrawnPlane {
  ImageSizeData size;
  std::vector<uint8_t> pixels;
};

inline DrawnPlane draw_plane(const std::vector<std::string>& rows) {
  DrawnPlane plane{{static_cast<int32_t>(rows.empty() ? 0 : rows[0].size()), static_cast<int32_t>(rows.size())},
                   {}};
  for (const std::string& row : rows)
    for (char c : row) plane.pixels.push_back(c == '.' ? 0 : (c >= '0' && c <= '9') ? c - '0' : 1);
  return plane;
}

// A mask of random rectangles (each pixel inside one is 1) sprinkled with
// single pixels of both kinds, so that distances reach beyond 1 and 2.
inline std::vector<uint8_t> random_blobs(const ImageSizeData& size, uint32_t seed, int rectangles = 12) {
  std::mt19937 random(seed);
  std::vector<uint8_t> mask(static_cast<size_t>(size.width) * size.height, 0);
  for (int r = 0; r < rectangles; ++r) {
    const int x0 = random() % size.width, y0 = random() % size.height;
    const int x1 = std::min<int>(size.width - 1, x0 + random() % (size.width / 2 + 1));
    const int y1 = std::min<int>(size.height - 1, y0 + random() % (size.height / 2 + 1));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) mask[x + static_cast<size_t>(y) * size.width] = 1;
  }
  for (size_t k = 0; k < mask.size() / 30; ++k) mask[random() % mask.size()] = random() % 2;
  return mask;
}

// Independent uniform floats in [lo, hi).
inline std::vector<float> random_floats(const ImageSizeData& size, uint32_t seed, float lo, float hi) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> value(lo, hi);
  std::vector<float> plane(static_cast<size_t>(size.width) * size.height);
  for (float& v : plane) v = value(random);
  return plane;
}

}  // namespace qv::test
