#include "importer/volume/filters/neighbourhoods.h"

#include <cstdlib>

#include "importer/volume/filters/volume_interior.h"

namespace qv {

std::vector<std::ptrdiff_t> neighbour_steps(const VolumeSizeData& size, int count) {
  // How many of the three offsets may be nonzero: 1 faces, 2 edges, 3 corners.
  const int reach = count == 6 ? 1 : count == 18 ? 2 : count == 26 ? 3 : 0;
  std::vector<std::ptrdiff_t> steps;
  for (int dz = -1; dz <= 1; ++dz)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nonzero = std::abs(dx) + std::abs(dy) + std::abs(dz);
        if (nonzero >= 1 && nonzero <= reach) steps.push_back(voxel_step(size, dx, dy, dz));
      }
  return steps;
}

}  // namespace qv
