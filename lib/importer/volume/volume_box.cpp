/*
 * Tests that the volume has at least one voxel on each axis and that every range of the box is
 * non-empty and lies within 0..n-1.
 */
#include "importer/volume/volume_box.h"

namespace qv {

bool box_fits_volume(const VolumeSizeData& size, const VolumeBox& box, int axis) {
  if (axis < 0 || axis > 2) return false;
  const int32_t n[3] = {size.nx, size.ny, size.nz};
  for (int a = 0; a < 3; ++a)
    if (n[a] < 1 || box.lo[a] < 0 || box.lo[a] > box.hi[a] || box.hi[a] >= n[a]) return false;
  return true;
}

}  // namespace qv
