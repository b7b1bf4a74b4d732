/*
 * Turns a box of a 16-bit volume into one float plane, and a float plane back into bits of a 1-bit
 * voxel mask. extract_volume_plane checks every argument, fills the output row after row through a
 * lambda that interpolates between neighbouring z slices, then clamps what it wrote with
 * clamp_to_window. threshold_plane_to_mask reads a whole-volume plane in the same order, columns
 * within rows, that extraction writes for a full box with stretch 1.
 */
#include "kernel/image/levels/volume_planes.h"

#include <limits>

#include "kernel/image/levels/slice_window.h"
#include "kernel/image/plane.h"

namespace qv {
namespace {

bool valid_volume(const VolumeSizeData& v) { return v.nx >= 0 && v.ny >= 0 && v.nz >= 0; }

int64_t voxel_index(const VolumeSizeData& v, int64_t x, int64_t y, int64_t z) {
  // Row-major with x fastest, in 64-bit: voxel (1, 2, 1) of a 4 x 3 volume sits at 1 + 4 (2 + 3) =
  // 21.
  return x + v.nx * (y + v.ny * z);
}

}  // namespace

int extract_volume_plane(int32_t orientation, int32_t index, int32_t stretch, int32_t window_kind,
                         const float window[2], const VolumeSizeData& volume, const int32_t box[6],
                         int32_t is_signed, const int16_t* voxels, const int32_t range[2], float* plane) {
  const int64_t x0 = box[0], y0 = box[1], z0 = box[2], x1 = box[3], y1 = box[4], z1 = box[5];
  // Every refusal comes before the first write, so -1 leaves `plane` untouched.
  if (!valid_volume(volume) || orientation < 0 || orientation > 2 || stretch < 1) return -1;
  if (x0 < 0 || x0 > x1 || x1 >= volume.nx || y0 < 0 || y0 > y1 || y1 >= volume.ny || z0 < 0 || z0 > z1 ||
      z1 >= volume.nz)
    return -1;
  // Example: z0 2, z1 5 and stretch 3 give 3 x 3 + 1 = 10 rows, with rows 0, 3, 6 and 9 landing
  // exactly on slices 2 to 5.
  const int64_t stretched_rows = (z1 - z0) * stretch + 1;
  if (stretched_rows > std::numeric_limits<int32_t>::max()) return -1;
  const int64_t index_limit = orientation == 0 ? x1 - x0 : orientation == 1 ? y1 - y0 : stretched_rows - 1;
  if (index < 0 || index > index_limit) return -1;

  // v(s) + (v(s + 1) - v(s)) f at the voxel (x, y) of stretched step r.
  auto stretched = [&](int64_t x, int64_t y, int64_t r) {
    const int64_t s = z0 + r / stretch;
    const float here = static_cast<float>(grey_value(voxels[voxel_index(volume, x, y, s)], is_signed));
    // The last step, r = (z1 - z0) stretch, is exact, so slice z1 + 1 is never read.
    if (r % stretch == 0) return here;
    const float f = static_cast<float>(r % stretch) / static_cast<float>(stretch);
    const float next = static_cast<float>(grey_value(voxels[voxel_index(volume, x, y, s + 1)], is_signed));
    return here + (next - here) * f;
  };

  float* out = plane;
  if (orientation == 2) {
    for (int64_t y = y0; y <= y1; ++y)
      for (int64_t x = x0; x <= x1; ++x) *out++ = stretched(x, y, index);
  } else {
    for (int64_t r = 0; r < stretched_rows; ++r) {
      if (orientation == 0) {
        for (int64_t y = y0; y <= y1; ++y) *out++ = stretched(x0 + index, y, r);
      } else {
        for (int64_t x = x0; x <= x1; ++x) *out++ = stretched(x, y0 + index, r);
      }
    }
  }
  // out - plane is the count written: 30 for a box 3 voxels wide with 10 rows in orientation 1.
  clamp_to_window(out - plane, range, window_kind, window, plane);
  return 1;
}

int threshold_plane_to_mask(const VolumeSizeData& volume, int32_t orientation, int32_t index,
                            const float* plane, const int32_t range[2], uint8_t* mask) {
  if (!valid_volume(volume) || orientation < 0 || orientation > 2) return -1;
  // The index is checked against the whole volume, not a box, so the plane must hold a full
  // cross-section.
  const int32_t plane_axis_size = orientation == 0 ? volume.nx : orientation == 1 ? volume.ny : volume.nz;
  if (index < 0 || index >= plane_axis_size) return -1;
  const float lo = static_cast<float>(range[0]), hi = static_cast<float>(range[1]);
  auto inside = [&](float v) { return lo <= v && v <= hi; };
  const int64_t row_bytes = (static_cast<int64_t>(volume.nx) + 7) / 8;
  auto row_start = [&](int64_t y, int64_t z) { return mask + (y + static_cast<int64_t>(volume.ny) * z) * row_bytes; };

  if (orientation == 0) {
    // Example: index 10 is bit 0x20 of byte 1. The other bits of each row belong to other x, so
    // they are kept and only inside voxels are ORed in.
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (index % 8));
    for (int64_t z = 0; z < volume.nz; ++z)
      for (int64_t y = 0; y < volume.ny; ++y)
        if (inside(*plane++)) row_start(y, z)[index / 8] |= bit;
    return 1;
  }
  // Rows (index, z) for orientation 1, (y, index) for orientation 2, each
  // nx values of the plane in order.
  const int64_t rows = orientation == 1 ? volume.nz : volume.ny;
  for (int64_t r = 0; r < rows; ++r) {
    uint8_t* row = orientation == 1 ? row_start(index, r) : row_start(r, index);
    // Clearing first writes outside voxels and padding bits as 0.
    for (int64_t b = 0; b < row_bytes; ++b) row[b] = 0;
    for (int64_t x = 0; x < volume.nx; ++x)
      if (inside(*plane++)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  return 1;
}

}  // namespace qv
