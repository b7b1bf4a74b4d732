/*
 * Checks filter_volume_edge_preserving against fixed volumes and a brute-force recomputation. The
 * filter writes to each voxel the mean of whichever of its sub-windows has the smallest value
 * range. The integer argument, 1 to 3, acts as the radius r: voxels closer than r to any face are
 * copied unchanged, and type 4 copies the whole volume. in_sub_window defines the sub-windows as
 * sets of offsets, so their sizes and the earlier-wins tie rule can be checked voxel by voxel.
 */
#include "importer/volume/filters/edge_preserving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace qv {
namespace {

// Flat index with x fastest, then y, then z. In a 9×8×9 volume, (1, 2, 3) lands at 1 + 9·(2 + 8·3)
// = 235.
std::size_t at(const VolumeSizeData& s, int x, int y, int z) {
  return static_cast<std::size_t>(x + s.nx * (y + s.ny * z));
}

TEST(EdgePreserving, ConstantVolumesAndStepsComeBackUnchanged) {
  const VolumeSizeData s{9, 8, 9};
  std::vector<float> constant(9 * 8 * 9, 3.25f), step(constant.size());
  for (int z = 0; z < 9; ++z)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 9; ++x) step[at(s, x, y, z)] = x < 5 ? -2.0f : 10.0f;
  for (int type : {1, 2, 3}) {
    SCOPED_TRACE(type);
    std::vector<float> out(constant.size());
    filter_volume_edge_preserving(s, type, constant.data(), out.data());
    // A constant volume has range 0 in every sub-window, and every mean is the constant itself, so
    // exact equality holds.
    EXPECT_EQ(out, constant);
    // Every voxel has a directional sub-window on its own side of the step.
    filter_volume_edge_preserving(s, type, step.data(), out.data());
    EXPECT_EQ(out, step);
  }
}

// Around a centre of 0 the -x cross holds 1s and the +x cross -1s, both of
// range 1; every other sub-window meets a 100. The earlier one wins: the
// mean of {0, 1, 1, 1, 1, 1}.
TEST(EdgePreserving, TheEarlierOfEquallyUniformSubWindowsWins) {
  const VolumeSizeData s{5, 5, 5};
  std::vector<float> volume(125, 100.0f), out(125);
  volume[at(s, 2, 2, 2)] = 0;
  for (auto [dy, dz] : {std::pair{0, 0}, std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
    volume[at(s, 1, 2 + dy, 2 + dz)] = 1;
    volume[at(s, 3, 2 + dy, 2 + dz)] = -1;
  }
  filter_volume_edge_preserving(s, 1, volume.data(), out.data());
  EXPECT_EQ(out[at(s, 2, 2, 2)], 5.0f / 6.0f);
}

// The sub-windows by their definition as sets of offsets in the cube of
// radius r, picked by predicate rather than built up.
bool in_sub_window(int r, int w, int dx, int dy, int dz) {
  // Windows are numbered as follows: for r ≥ 2, window 0 is the 3×3×3 cube; then come six
  // directional windows, two per axis with the negative side first; then eight octant windows. At
  // r = 1 there is no cube, which leaves 14 windows.
  const int d[3] = {dx, dy, dz};
  if (dx == 0 && dy == 0 && dz == 0) return true;  // every sub-window holds the voxel
  int index = w;
  if (r >= 2) {
    if (index == 0) return std::abs(dx) <= 1 && std::abs(dy) <= 1 && std::abs(dz) <= 1;
    --index;
  }
  if (index < 6) {
    const int axis = index / 2, sign = index % 2 == 0 ? -1 : 1;
    const int along = d[axis] * sign;
    const int u = d[(axis + 1) % 3], v = d[(axis + 2) % 3];
    // At r = 1 a directional window is a cross: the neighbour one step along the axis plus its
    // four face neighbours, 5 offsets, or 6 with the centre.
    if (r == 1) return along == 1 && std::abs(u) + std::abs(v) <= 1;
    // For larger r it is a bar r deep and 3×3 wide: 9r offsets plus the centre, which is 19 at r =
    // 2 and 28 at r = 3.
    return along >= 1 && along <= r && std::abs(u) <= 1 && std::abs(v) <= 1;
  }
  static const int octants[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                    {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  const int* s = octants[index - 6];
  // Flipping signs maps each octant onto the non-negative one, so one test serves all eight. Its
  // chain of cubes {k, k+1}^3 for k = 0 .. r−1 overlaps only at shared corners, giving 8, 15 and
  // 22 offsets for r = 1, 2, 3.
  const int a = dx * s[0], b = dy * s[1], c = dz * s[2];
  if (a < 0 || b < 0 || c < 0 || a > r || b > r || c > r) return false;
  return std::max({a, b, c}) - std::min({a, b, c}) <= 1;  // inside one cube {k, k+1}^3
}

TEST(EdgePreserving, EachVoxelTakesTheMeanOfTheSubWindowWithTheSmallestRange) {
  const VolumeSizeData s{9, 9, 8};
  std::mt19937 random(5);
  std::uniform_int_distribution<int> level(0, 3);
  std::vector<float> volume(9 * 9 * 8);
  // Products of two levels take only seven multiples of 0.25, all exact in float, so equal ranges
  // are common and the strict comparison below gets exercised.
  for (float& v : volume) v = 0.25f * static_cast<float>(level(random) * level(random));
  // Row 0 is unused. Row 1 has 14 sizes; its fifteenth slot is zero and is never read.
  const int expected_sizes[4][15] = {{},
                                     {6, 6, 6, 6, 6, 6, 8, 8, 8, 8, 8, 8, 8, 8},
                                     {27, 19, 19, 19, 19, 19, 19, 15, 15, 15, 15, 15, 15, 15, 15},
                                     {27, 28, 28, 28, 28, 28, 28, 22, 22, 22, 22, 22, 22, 22, 22}};
  for (int r : {1, 2, 3}) {
    SCOPED_TRACE(r);
    std::vector<float> out(volume.size());
    filter_volume_edge_preserving(s, r, volume.data(), out.data());
    const int windows = r == 1 ? 14 : 15;
    for (int z = 0; z < s.nz; ++z)
      for (int y = 0; y < s.ny; ++y)
        for (int x = 0; x < s.nx; ++x) {
          // Voxels within r of any face must come back as they were.
          const bool inside = x >= r && x < s.nx - r && y >= r && y < s.ny - r && z >= r && z < s.nz - r;
          if (!inside) {
            ASSERT_EQ(out[at(s, x, y, z)], volume[at(s, x, y, z)]);
            continue;
          }
          double best_range = 0, best_mean = 0;
          for (int w = 0; w < windows; ++w) {
            double lo = 1e9, hi = -1e9, sum = 0;
            int n = 0;
            for (int dz = -r; dz <= r; ++dz)
              for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                  if (in_sub_window(r, w, dx, dy, dz)) {
                    const double v = volume[at(s, x + dx, y + dy, z + dz)];
                    lo = std::min(lo, v), hi = std::max(hi, v), sum += v, ++n;
                  }
            ASSERT_EQ(n, expected_sizes[r][w]) << "sub-window " << w;
            // The strict < keeps the earliest window among equal ranges, matching what the filter
            // is expected to do.
            if (w == 0 || hi - lo < best_range) best_range = hi - lo, best_mean = sum / n;
          }
          ASSERT_NEAR(out[at(s, x, y, z)], best_mean, 1e-5) << x << " " << y << " " << z;
        }
  }
}

TEST(EdgePreserving, OtherTypesCopyTheVolume) {
  const VolumeSizeData s{4, 4, 4};
  // The output starts at −1, so a copy that skipped any voxel would show.
  std::vector<float> volume(64), out(64, -1.0f);
  for (std::size_t i = 0; i < volume.size(); ++i) volume[i] = static_cast<float>(i % 7);
  filter_volume_edge_preserving(s, 4, volume.data(), out.data());
  EXPECT_EQ(out, volume);
  // Radius 2 needs 5 voxels on every side: this volume has no interior.
  filter_volume_edge_preserving(s, 2, volume.data(), out.data());
  EXPECT_EQ(out, volume);
}

}  // namespace
}  // namespace qv
