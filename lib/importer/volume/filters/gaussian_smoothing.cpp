#include "importer/volume/filters/gaussian_smoothing.h"

#include <algorithm>
#include <vector>

#include "importer/volume/filters/volume_interior.h"

namespace qv {
namespace {

// Weights by squared offset length d2 = 0 .. 12 (0 where no offset has it).
constexpr float kWeights3[13] = {0.196217f, 0.070726f, 0.025493f, 0.009189f};
constexpr float kWeights5[13] = {0.028584f, 0.022148f, 0.017161f, 0.013297f, 0.010303f, 0.007983f, 0.006186f,
                                 0.0f,      0.003714f, 0.002878f, 0.0f,      0.0f,      0.001339f};

// Every output row of the interior as one running sum per voxel: the
// offsets go in z, y, x order and each adds its product to the whole row,
// so every voxel's sum takes its terms in that order.
void smooth(const VolumeSizeData& size, int radius, const float (&weights)[13], const float* volume, float* out) {
  std::vector<float> sums;
  for_each_interior_row(size, radius, [&](int32_t, int32_t, std::size_t first, std::size_t last) {
    const std::size_t n = last - first + 1;
    sums.assign(n, 0.0f);
    for (int dz = -radius; dz <= radius; ++dz)
      for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
          const float w = weights[dx * dx + dy * dy + dz * dz];
          const float* source = volume + first + voxel_step(size, dx, dy, dz);
          for (std::size_t i = 0; i < n; ++i) sums[i] += w * source[i];
        }
    std::copy(sums.begin(), sums.end(), out + first);
  });
}

}  // namespace

void smooth_volume_gaussian(const VolumeSizeData& size, int type, const float* volume, float* out) {
  std::copy(volume, volume + voxel_count(size), out);
  if (type == 1) smooth(size, 1, kWeights3, volume, out);
  if (type == 2) smooth(size, 2, kWeights5, volume, out);
}

}  // namespace qv
