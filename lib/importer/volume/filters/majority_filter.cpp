/*
 * Counting and marking happen in one pass over the same buffer, so the visit order affects the
 * result. A final pass turns the marks into the 0/1 mask.
 */
#include "importer/volume/filters/majority_filter.h"

#include <vector>

#include "importer/volume/filters/neighbourhoods.h"
#include "importer/volume/filters/volume_interior.h"

namespace qv {

void majority_filter_mask(const VolumeSizeData& size, int type, uint8_t* volume) {
  const std::size_t n = voxel_count(size);
  if (type == 0) {
    for (std::size_t i = 0; i < n; ++i) volume[i] &= 1;
    return;
  }
  if (type < 1 || type > 3 || n == 0) return;
  const int neighbours[3] = {6, 18, 26};
  // Each threshold is half the counted voxels: type 1 needs 4 of 7 set, and type 3 needs 14 of 27.
  const int more_than[3] = {3, 9, 13};
  const std::vector<std::ptrdiff_t> steps = neighbour_steps(size, neighbours[type - 1]);
  const int threshold = more_than[type - 1];
  // Marks go straight into the volume: the value 3 has bit 0 set.
  for_each_interior_row(size, 1, [&](int32_t, int32_t, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i <= last; ++i) {
      int count = volume[i] & 1;
      for (std::ptrdiff_t step : steps) count += volume[i + step] & 1;
      if (count > threshold) volume[i] = 3;
    }
  });
  // Voxels that have bit 0 set but no mark become 0, and so does every border voxel.
  for (std::size_t i = 0; i < n; ++i) volume[i] = volume[i] == 3 ? 1 : 0;
}

}  // namespace qv
