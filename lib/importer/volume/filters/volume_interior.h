// The interior of a voxel volume with a margin, which the 3-D filters write:
// the voxels with m <= x <= nx-1-m, m <= y <= ny-1-m, m <= z <= nz-1-m.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// Number of voxels, or 0 when a side is below 1.
inline std::size_t voxel_count(const VolumeSizeData& size) {
  if (size.nx < 1 || size.ny < 1 || size.nz < 1) return 0;
  return static_cast<std::size_t>(size.nx) * static_cast<std::size_t>(size.ny) * static_cast<std::size_t>(size.nz);
}

// Calls row(y, z, first, last) for every row of the interior with `margin`,
// in storage order; first and last are the voxel indices of the row's first
// and last interior voxel. Nothing when the interior is empty.
template <class Row>
void for_each_interior_row(const VolumeSizeData& size, int32_t margin, Row row) {
  if (voxel_count(size) == 0 || margin < 0) return;
  const int64_t nx = size.nx, ny = size.ny, nz = size.nz;
  if (nx < 2 * int64_t{margin} + 1 || ny < 2 * int64_t{margin} + 1 || nz < 2 * int64_t{margin} + 1) return;
  for (int32_t z = margin; z <= size.nz - 1 - margin; ++z)
    for (int32_t y = margin; y <= size.ny - 1 - margin; ++y) {
      const std::size_t start = static_cast<std::size_t>(nx * (y + ny * z));
      row(y, z, start + static_cast<std::size_t>(margin), start + static_cast<std::size_t>(nx - 1 - margin));
    }
}

// Signed step of a voxel offset (dx, dy, dz) in a volume of `size`.
inline std::ptrdiff_t voxel_step(const VolumeSizeData& size, int dx, int dy, int dz) {
  return dx + static_cast<std::ptrdiff_t>(size.nx) * (dy + static_cast<std::ptrdiff_t>(size.ny) * dz);
}

}  // namespace qv
