#include "importer/volume/filters/volume_laplacians.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "importer/volume/filters/neighbourhoods.h"
#include "importer/volume/filters/volume_interior.h"

namespace qv {
namespace {

using Steps = std::vector<std::ptrdiff_t>;

float sum_at(const float* centre, const Steps& steps) {
  float sum = 0.0f;
  for (std::ptrdiff_t step : steps) sum += centre[step];
  return sum;
}

// The voxel step of in-plane offset (u, v) in the plane across `normal`
// (0 the plane x = const, spanned by y and z; 1 by x and z; 2 by x and y).
std::ptrdiff_t plane_step(const VolumeSizeData& size, int normal, int u, int v) {
  switch (normal) {
    case 0: return voxel_step(size, 0, u, v);
    case 1: return voxel_step(size, u, 0, v);
    default: return voxel_step(size, u, v, 0);
  }
}

// The square of side 2 half + 1 centred on (cu, cv) of a plane, v outer.
Steps plane_square(const VolumeSizeData& size, int normal, int cu, int cv, int half, bool with_centre) {
  Steps steps;
  for (int v = -half; v <= half; ++v)
    for (int u = -half; u <= half; ++u)
      if (with_centre || u != 0 || v != 0) steps.push_back(plane_step(size, normal, cu + u, cv + v));
  return steps;
}

// A Laplacian as a difference of sums: the neighbour terms, then `weight`
// times the centre term.
struct Difference {
  std::vector<Steps> neighbours;  // each summed on its own, then the sums added
  Steps centre;
  float weight = 0;

  float at(const float* voxel) const {
    float outer = 0.0f;
    for (const Steps& part : neighbours) outer += sum_at(voxel, part);
    return outer - weight * sum_at(voxel, centre);
  }
};

Steps block(const VolumeSizeData& size, int cx, int cy, int cz) {
  Steps steps;
  for (int dz = -1; dz <= 1; ++dz)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) steps.push_back(voxel_step(size, cx + dx, cy + dy, cz + dz));
  return steps;
}

Difference volume_laplacian(const VolumeSizeData& size, int type) {
  if (type >= 1 && type <= 3) {
    const int count = type == 1 ? 6 : type == 2 ? 18 : 26;
    return {{neighbour_steps(size, count)}, {0}, static_cast<float>(count)};
  }
  Difference blocks;
  for (int axis = 0; axis < 3; ++axis)
    for (int sign : {-1, 1})
      blocks.neighbours.push_back(block(size, axis == 0 ? 3 * sign : 0, axis == 1 ? 3 * sign : 0,
                                        axis == 2 ? 3 * sign : 0));
  blocks.centre = block(size, 0, 0, 0);
  blocks.weight = 6.0f;
  return blocks;
}

Difference plane_laplacian(const VolumeSizeData& size, int type, int normal) {
  switch (type) {
    case 1: {
      Steps faces;
      for (const auto& [u, v] : {std::pair{0, -1}, std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, 1}})
        faces.push_back(plane_step(size, normal, u, v));
      return {{faces}, {0}, 4.0f};
    }
    case 2: return {{plane_square(size, normal, 0, 0, 1, false)}, {0}, 8.0f};
    default: {
      Difference blocks;
      for (const auto& [u, v] : {std::pair{0, -3}, std::pair{-3, 0}, std::pair{3, 0}, std::pair{0, 3}})
        blocks.neighbours.push_back(plane_square(size, normal, u, v, 1, true));
      blocks.centre = plane_square(size, normal, 0, 0, 1, true);
      blocks.weight = 4.0f;
      return blocks;
    }
  }
}

}  // namespace

void laplacian_volume(const VolumeSizeData& size, int type, const float* volume, float* out) {
  std::fill(out, out + voxel_count(size), 0.0f);
  if (type < 1 || type > 4) return;
  const Difference laplacian = volume_laplacian(size, type);
  for_each_interior_row(size, type == 4 ? 4 : 1, [&](int32_t, int32_t, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i <= last; ++i) out[i] = laplacian.at(volume + i);
  });
}

void plane_laplacian_extreme(const VolumeSizeData& size, int type, const float* volume, float* out) {
  std::copy(volume, volume + voxel_count(size), out);
  if (type < 1 || type > 3) return;
  const Difference planes[3] = {plane_laplacian(size, type, 0), plane_laplacian(size, type, 1),
                                plane_laplacian(size, type, 2)};
  for_each_interior_row(size, type == 3 ? 4 : 1, [&](int32_t, int32_t, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i <= last; ++i) {
      float l[3] = {planes[0].at(volume + i), planes[1].at(volume + i), planes[2].at(volume + i)};
      // Three compare-and-swaps: a NaN cannot upset them as it could a sort.
      if (l[1] < l[0]) std::swap(l[0], l[1]);
      if (l[2] < l[1]) std::swap(l[1], l[2]);
      if (l[1] < l[0]) std::swap(l[0], l[1]);
      out[i] = l[1] >= 0.0f ? l[2] : l[0];
    }
  });
}

}  // namespace qv
