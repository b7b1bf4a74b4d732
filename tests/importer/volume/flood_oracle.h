// The brute-force oracle of the volume region fills: the 6-connected
// component of the voxels that hold the seed's value, by a breadth-first
// walk over the face neighbours.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "kernel/core/records.h"

namespace qv::test {

// One byte per voxel of `volume` (x fastest): 1 in the seed's component.
inline std::vector<uint8_t> face_component(const VolumeSizeData& s, const std::vector<uint8_t>& volume, int x, int y,
                                           int z) {
  auto index = [&](int vx, int vy, int vz) { return vx + static_cast<std::size_t>(s.nx) * (vy + s.ny * vz); };
  std::vector<uint8_t> in(volume.size(), 0);
  const uint8_t value = volume[index(x, y, z)];
  std::deque<std::array<int, 3>> queue{{x, y, z}};
  in[index(x, y, z)] = 1;
  static const int steps[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  while (!queue.empty()) {
    const auto [vx, vy, vz] = queue.front();
    queue.pop_front();
    for (const auto& d : steps) {
      const int nx = vx + d[0], ny = vy + d[1], nz = vz + d[2];
      if (nx < 0 || ny < 0 || nz < 0 || nx >= s.nx || ny >= s.ny || nz >= s.nz) continue;
      const std::size_t i = index(nx, ny, nz);
      if (in[i] || volume[i] != value) continue;
      in[i] = 1;
      queue.push_back({nx, ny, nz});
    }
  }
  return in;
}

}  // namespace qv::test
