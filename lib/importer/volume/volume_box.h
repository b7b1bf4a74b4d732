// A box inside a voxel volume and the planes across one of its axes: the
// geometry the slice and projection functions share.
//
// The plane across axis 0 is (y, z), across axis 1 (x, z), across axis 2
// (x, y): pixel (u, v) of a plane runs along the first of the other two axes
// with u and along the second with v.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

struct VolumeBox {
  int32_t lo[3];  // first voxel on x, y, z
  int32_t hi[3];  // last voxel on x, y, z (inclusive)

  // The box of three inclusive ranges {first, last}.
  static VolumeBox of(const int32_t x_range[2], const int32_t y_range[2], const int32_t z_range[2]) {
    return {{x_range[0], y_range[0], z_range[0]}, {x_range[1], y_range[1], z_range[1]}};
  }
  // The whole volume.
  static VolumeBox whole(const VolumeSizeData& size) { return {{0, 0, 0}, {size.nx - 1, size.ny - 1, size.nz - 1}}; }

  int32_t extent(int axis) const { return hi[axis] - lo[axis] + 1; }
};

// The axes a plane across `axis` runs along: u first, then v.
inline int plane_u_axis(int axis) { return axis == 0 ? 1 : 0; }
inline int plane_v_axis(int axis) { return axis == 2 ? 1 : 2; }

// True when the volume is not empty, `axis` is 0, 1 or 2 and the box lies
// inside the volume, none of its ranges empty.
bool box_fits_volume(const VolumeSizeData& size, const VolumeBox& box, int axis);

// The size of a plane of the box across `axis` (axis as box_fits_volume).
inline ImageSizeData plane_size(const VolumeBox& box, int axis) {
  return {box.extent(plane_u_axis(axis)), box.extent(plane_v_axis(axis))};
}

// Steps between neighbouring voxels along x, y and z.
inline void voxel_strides(const VolumeSizeData& size, std::size_t strides[3]) {
  strides[0] = 1;
  strides[1] = static_cast<std::size_t>(size.nx);
  strides[2] = strides[1] * static_cast<std::size_t>(size.ny);
}

// Index of voxel (x, y, z).
inline std::size_t voxel_index(const VolumeSizeData& size, int32_t x, int32_t y, int32_t z) {
  std::size_t strides[3];
  voxel_strides(size, strides);
  return static_cast<std::size_t>(x) + strides[1] * static_cast<std::size_t>(y) + strides[2] * static_cast<std::size_t>(z);
}

}  // namespace qv
