#include "importer/volume/fills/packed_region_growth.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kernel/image/regions/seed_fill.h"

namespace qv {
namespace {

// A plane as one byte per pixel (1 in the region) and as packed words.
struct Plane {
  PackedPlaneSize size;
  std::vector<uint8_t> bytes;

  Plane(int32_t width, int32_t height) : size{width, height, (width + 63) / 64}, bytes(width * height, 0) {}

  std::vector<uint64_t> packed(const std::vector<uint8_t>& pixels) const {
    std::vector<uint64_t> words(size.word_count(), 0);
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x)
        if (pixels[static_cast<std::size_t>(x + size.width * y)])
          words[static_cast<std::size_t>(y * size.words + x / 64)] |= packed_bit(x);
    return words;
  }
};

// The scan-line fill of the kernel from each seed in turn: the region's
// pixels reached become 2.
std::vector<uint8_t> kernel_fill(const Plane& p, const std::vector<std::pair<int, int>>& seeds) {
  std::vector<uint8_t> plane = p.bytes;
  const uint8_t filled = 2;
  for (const auto& [x, y] : seeds) {
    if (plane[static_cast<std::size_t>(x + p.size.width * y)] != 1) continue;
    int32_t count = 0;
    EXPECT_EQ(flood_fill_count({p.size.width, p.size.height}, x, y, &filled, plane.data(), &count), 1);
  }
  for (uint8_t& v : plane) v = v == filled ? 1 : 0;
  return plane;
}

std::vector<uint64_t> grown_from(const Plane& p, const std::vector<std::pair<int, int>>& seeds) {
  const std::vector<uint64_t> region = p.packed(p.bytes);
  std::vector<uint8_t> seed_pixels(p.bytes.size(), 0);
  for (const auto& [x, y] : seeds)
    if (p.bytes[static_cast<std::size_t>(x + p.size.width * y)]) seed_pixels[x + p.size.width * y] = 1;
  std::vector<uint64_t> grown = p.packed(seed_pixels), scratch(static_cast<std::size_t>(p.size.words));
  grow_packed_region(p.size, region.data(), grown.data(), scratch.data());
  return grown;
}

// Random regions of widths around the word edges, several seeds at once,
// against the kernel's span fill from each seed.
TEST(PackedRegionGrowth, GrowsTheComponentsThatHoldASeedAsTheSpanFillDoes) {
  struct Case {
    int32_t width, height;
    double density;
  };
  const Case cases[] = {{1, 9, 0.7}, {63, 11, 0.6}, {64, 8, 0.62}, {65, 13, 0.58}, {130, 17, 0.6}, {200, 3, 0.75}};
  unsigned seed = 1;
  for (const Case& c : cases) {
    for (int round = 0; round < 4; ++round, ++seed) {
      SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " round " << round);
      Plane p(c.width, c.height);
      std::mt19937 random(seed);
      std::bernoulli_distribution pick(c.density);
      for (uint8_t& v : p.bytes) v = pick(random) ? 1 : 0;
      std::vector<std::pair<int, int>> seeds;
      for (int i = 0; i <= round; ++i)
        seeds.emplace_back(static_cast<int>(random() % c.width), static_cast<int>(random() % c.height));
      EXPECT_EQ(grown_from(p, seeds), p.packed(kernel_fill(p, seeds)));
    }
  }
}

// Paths that need many passes: a one-pixel spiral, whose end is reached
// only after turning through every row direction, and a staircase that
// crosses word edges, with a parallel staircase that must stay unreached.
TEST(PackedRegionGrowth, FollowsSpiralsAndStaircasesToTheirEnds) {
  Plane spiral(70, 21);
  auto put = [&](Plane& p, int x, int y) { p.bytes[static_cast<std::size_t>(x + p.size.width * y)] = 1; };
  int left = 0, right = 69, top = 0, bottom = 20;
  while (left <= right && top <= bottom) {
    for (int x = left; x <= right; ++x) put(spiral, x, top);
    for (int y = top; y <= bottom; ++y) put(spiral, right, y);
    if (top + 2 <= bottom)
      for (int x = left; x <= right; ++x) put(spiral, x, bottom);
    if (left + 2 <= right)
      for (int y = top + 2; y <= bottom; ++y) put(spiral, left, y);
    left += 2, right -= 2, top += 2, bottom -= 2;
  }
  EXPECT_EQ(grown_from(spiral, {{0, 0}}), spiral.packed(kernel_fill(spiral, {{0, 0}})));
  EXPECT_EQ(grown_from(spiral, {{35, 10}}), spiral.packed(kernel_fill(spiral, {{35, 10}})));

  Plane stairs(140, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 3 * y; x <= 3 * y + 3 && x < 140; ++x) {
      put(stairs, x, y);
      if (x + 8 < 140) put(stairs, x + 8, y);
    }
  const std::vector<uint64_t> grown = grown_from(stairs, {{120, 39}});
  EXPECT_EQ(grown, stairs.packed(kernel_fill(stairs, {{120, 39}})));
  EXPECT_NE(grown[0] & packed_bit(0), 0u);  // the first step of the staircase
  EXPECT_EQ(grown[0] & packed_bit(8), 0u);  // the parallel one stays out
}

}  // namespace
}  // namespace qv
