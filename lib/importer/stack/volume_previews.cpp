/*
 * Hands the whole volume, in every axis's full range, to project_volume_all_axes and takes
 * ownership of the three planes it returns.
 */
#include "importer/stack/volume_previews.h"

#include "importer/volume/volume_projections.h"

namespace qv {

bool make_volume_previews(const StackVolume& volume, std::unique_ptr<int16_t[]> (&previews)[3]) {
  const VolumeSizeData size{volume.nx, volume.ny, volume.nz};
  const int32_t x_range[2] = {0, volume.nx - 1}, y_range[2] = {0, volume.ny - 1}, z_range[2] = {0, volume.nz - 1};
  ImageSizeData sizes[3];
  int16_t* images[3] = {nullptr, nullptr, nullptr};
  const int result =
      project_volume_all_axes(size, volume.voxels(), volume.is_signed, x_range, y_range, z_range, sizes, images);
  // Each plane is adopted even when the projection fails, so a plane already made is still
  // released.
  for (int axis = 0; axis < 3; ++axis) previews[axis].reset(images[axis]);
  return result == 1;
}

}  // namespace qv
