/*
 * The filter first builds the sub-windows of radius r as offset lists and turns them into linear
 * voxel steps. Then, for every interior voxel of one slice, it samples each sub-window and keeps
 * the mean of the one with the smallest range. The volume filter copies the input and runs the
 * slice filter of the chosen radius on each slice that has r slices of margin. It always reads
 * from the unfiltered input, so border voxels keep their input values.
 */
#include "importer/volume/filters/edge_preserving.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "importer/volume/filters/volume_interior.h"
#include "kernel/numeric/statistics.h"

namespace qv {
namespace {

struct Offset {
  int dx, dy, dz;
  bool operator==(const Offset&) const = default;
};

using SubWindow = std::vector<Offset>;

// This keeps the order of first occurrence. Neighbouring diagonal cubes share a corner: for
// example, {1,1,1} belongs to both {0,1}^3 and {1,2}^3, and it must be counted once.
void add_unique(SubWindow& window, Offset o) {
  if (std::find(window.begin(), window.end(), o) == window.end()) window.push_back(o);
}

// An offset `along` axis (0 x, 1 y, 2 z) with the two other axes at u, v.
Offset on_axis(int axis, int along, int u, int v) {
  switch (axis) {
    case 0: return {along, u, v};
    case 1: return {u, along, v};
    default: return {u, v, along};
  }
}

// Order matters, since a tie on range keeps the earlier window. For r 2 or 3 the 27-voxel block
// comes first, then -x, +x, -y, +y, -z, +z, then the eight octants. That gives 14 windows for r 1
// and 15 otherwise.
std::vector<SubWindow> sub_windows(int r) {
  std::vector<SubWindow> windows;
  if (r >= 2) {
    SubWindow block;
    for (int dz = -1; dz <= 1; ++dz)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) block.push_back({dx, dy, dz});
    windows.push_back(block);
  }
  for (int axis = 0; axis < 3; ++axis)
    for (int sign : {-1, 1}) {
      SubWindow directional{{0, 0, 0}};
      if (r == 1) {
        const int cross[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& [u, v] : cross) directional.push_back(on_axis(axis, sign, u, v));
      } else {
        // Each plate at distance d is 3 x 3, so r 2 gives 1 + 18 = 19 samples and r 3 gives 1 + 27
        // = 28.
        for (int distance = 1; distance <= r; ++distance)
          for (int v = -1; v <= 1; ++v)
            for (int u = -1; u <= 1; ++u) directional.push_back(on_axis(axis, sign * distance, u, v));
      }
      windows.push_back(directional);
    }
  const std::array<Offset, 8> octants = {
      Offset{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
  for (const Offset& s : octants) {
    SubWindow diagonal;
    // The cube for a given step spans coordinates step..step+1 on each axis. With r 2 this gives 8
    // + 8 - 1 = 15 offsets once the shared corner is dropped.
    for (int step = 0; step < r; ++step)
      for (int c = step; c <= step + 1; ++c)
        for (int b = step; b <= step + 1; ++b)
          for (int a = step; a <= step + 1; ++a) add_unique(diagonal, {a * s.dx, b * s.dy, c * s.dz});
    windows.push_back(diagonal);
  }
  return windows;
}

// The sub-windows of one radius as voxel steps from the centre.
struct StepTable {
  std::vector<std::vector<std::ptrdiff_t>> windows;
  // Sizes the sample buffer so that one allocation serves every window.
  std::size_t largest = 0;
};

StepTable step_table(const VolumeSizeData& size, int r) {
  StepTable table;
  for (const SubWindow& window : sub_windows(r)) {
    std::vector<std::ptrdiff_t> steps;
    for (const Offset& o : window) steps.push_back(voxel_step(size, o.dx, o.dy, o.dz));
    table.largest = std::max(table.largest, steps.size());
    table.windows.push_back(std::move(steps));
  }
  return table;
}

void filter_slice(const VolumeSizeData& size, int r, const float* window, float* out_slice) {
  // Without a margin of r in x and y there are no interior voxels, and the slice is left as it
  // was.
  if (voxel_count(size) == 0 || size.nx < 2 * r + 1 || size.ny < 2 * r + 1) return;
  const StepTable table = step_table(size, r);
  std::vector<float> samples(table.largest);
  const std::size_t plane = static_cast<std::size_t>(size.nx) * static_cast<std::size_t>(size.ny);
  // The window holds 2r + 1 slices, so the voxel's own slice is at index r, and the steps can
  // reach r slices either way.
  const float* centre_slice = window + plane * static_cast<std::size_t>(r);
  for (int32_t y = r; y <= size.ny - 1 - r; ++y)
    for (int32_t x = r; x <= size.nx - 1 - r; ++x) {
      const std::size_t at = static_cast<std::size_t>(x) + static_cast<std::size_t>(size.nx) * y;
      const float* centre = centre_slice + at;
      float best_range = 0, best_mean = 0;
      for (std::size_t w = 0; w < table.windows.size(); ++w) {
        const std::vector<std::ptrdiff_t>& steps = table.windows[w];
        const int n = static_cast<int>(steps.size());
        for (int k = 0; k < n; ++k) samples[k] = centre[steps[k]];
        float range;
        compute_value_range(n, samples.data(), &range);
        // Only a strictly smaller range replaces the best, so the earlier window wins ties. The
        // mean is computed only when a new best is found.
        if (w == 0 || range < best_range) {
          best_range = range;
          compute_mean(n, samples.data(), &best_mean);
        }
      }
      out_slice[at] = best_mean;
    }
}

}  // namespace

void edge_preserving_slice_r1(const VolumeSizeData& size, const float* window, float* out_slice) {
  filter_slice(size, 1, window, out_slice);
}
void edge_preserving_slice_r2(const VolumeSizeData& size, const float* window, float* out_slice) {
  filter_slice(size, 2, window, out_slice);
}
void edge_preserving_slice_r3(const VolumeSizeData& size, const float* window, float* out_slice) {
  filter_slice(size, 3, window, out_slice);
}

void filter_volume_edge_preserving(const VolumeSizeData& size, int type, const float* volume, float* out) {
  // The copy keeps every voxel outside the filtered interior (x, y or z within r of a side) at its
  // input value.
  std::copy(volume, volume + voxel_count(size), out);
  if (type < 1 || type > 3 || voxel_count(size) == 0) return;
  void (*const slice_filters[3])(const VolumeSizeData&, const float*, float*) = {
      edge_preserving_slice_r1, edge_preserving_slice_r2, edge_preserving_slice_r3};
  const int r = type;
  const std::size_t plane = static_cast<std::size_t>(size.nx) * static_cast<std::size_t>(size.ny);
  // With nz below 2r + 1 no slice is filtered. Each call reads input slices z - r .. z + r and
  // writes only slice z of out.
  for (int32_t z = r; z <= size.nz - 1 - r; ++z) {
    const std::size_t window = plane * static_cast<std::size_t>(z - r), slice = plane * static_cast<std::size_t>(z);
    slice_filters[r - 1](size, volume + window, out + slice);
  }
}

}  // namespace qv
