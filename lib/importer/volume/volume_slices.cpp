/*
 * Cuts one plane from a volume for four public entry points. They differ only in the box they pass
 * (the whole volume for 8-bit input) and in the map applied to each voxel: identity, the byte
 * window, or a conversion to float. cut_plane checks the request, sets the output size and
 * allocates the image. It then walks the plane from the box corner with the strides of the plane's
 * two axes and writes the image row by row, width pixels to a row.
 */
#include "importer/volume/volume_slices.h"

#include <new>

#include "importer/volume/byte_window.h"
#include "importer/volume/volume_box.h"
#include "importer/volume/voxel_value.h"

namespace qv {
namespace {

// The plane at `position` (from the box's start) across `axis`, each voxel
// through `map`.
template <typename In, typename Out, typename Map>
int cut_plane(const VolumeSizeData& size, const In* volume, const VolumeBox& box, int axis, int position,
              ImageSizeData& out_size, Out*& out_image, Map map) {
  // These are cleared before any check, so a rejected request returns -1 with size 0 x 0 and a
  // null image.
  out_size = {0, 0};
  out_image = nullptr;
  // The position is relative to the box: with x range 10..19, position 3 across axis 0 cuts the
  // plane x = 13.
  if (!volume || !box_fits_volume(size, box, axis) || position < 0 || position >= box.extent(axis)) return -1;
  out_size = plane_size(box, axis);
  const std::size_t width = static_cast<std::size_t>(out_size.width);
  const std::size_t height = static_cast<std::size_t>(out_size.height);
  out_image = new (std::nothrow) Out[width * height];
  if (!out_image) return -1;

  std::size_t strides[3];
  voxel_strides(size, strides);
  int32_t first[3] = {box.lo[0], box.lo[1], box.lo[2]};
  first[axis] += position;
  const In* corner = volume + voxel_index(size, first[0], first[1], first[2]);
  // Across axis 0, u steps along y (stride nx) and v along z (stride nx * ny). Across axis 2, u
  // steps by 1 and v by nx, so only that plane reads its rows contiguously.
  const std::size_t u_step = strides[plane_u_axis(axis)], v_step = strides[plane_v_axis(axis)];
  for (std::size_t v = 0; v < height; ++v) {
    const In* row = corner + v * v_step;
    Out* out = out_image + v * width;
    for (std::size_t u = 0; u < width; ++u) out[u] = map(row[u * u_step]);
  }
  return 1;
}

}  // namespace

int slice_volume_u8(VolumeSizeData size, const uint8_t* volume, int axis, int position, ImageSizeData& out_size,
                    uint8_t*& out_image) {
  // The whole-volume box makes the position an absolute coordinate.
  return cut_plane(size, volume, VolumeBox::whole(size), axis, position, out_size, out_image,
                   [](uint8_t v) { return v; });
}

int slice_volume_i16(VolumeSizeData size, const int16_t* volume, const int32_t x_range[2], const int32_t y_range[2],
                     const int32_t z_range[2], int axis, int position, ImageSizeData& out_size, int16_t*& out_image) {
  return cut_plane(size, volume, VolumeBox::of(x_range, y_range, z_range), axis, position, out_size, out_image,
                   [](int16_t v) { return v; });
}

int slice_volume_to_u8(VolumeSizeData size, const int16_t* volume, int is_signed, const int32_t x_range[2],
                       const int32_t y_range[2], const int32_t z_range[2], const int32_t window[2], int axis,
                       int position, ImageSizeData& out_size, uint8_t*& out_image) {
  // The window is built once and captured by reference for every voxel.
  const ByteWindow map(window);
  return cut_plane(size, volume, VolumeBox::of(x_range, y_range, z_range), axis, position, out_size, out_image,
                   [&](int16_t v) { return map(voxel_value(v, is_signed)); });
}

int slice_volume_to_float(VolumeSizeData size, const int16_t* volume, int is_signed, const int32_t x_range[2],
                          const int32_t y_range[2], const int32_t z_range[2], int axis, int position,
                          ImageSizeData& out_size, float*& out_image) {
  // Every 16-bit value, signed or unsigned, is exactly representable as a float.
  return cut_plane(size, volume, VolumeBox::of(x_range, y_range, z_range), axis, position, out_size, out_image,
                   [&](int16_t v) { return static_cast<float>(voxel_value(v, is_signed)); });
}

}  // namespace qv
