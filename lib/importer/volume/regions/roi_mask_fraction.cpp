/*
 * Turns a packed one-label mask into a float volume. Three unpacked slices are kept in a ring, and
 * the slice after the one being written is unpacked just before it is needed. Each voxel's value
 * is stored as a raw float in the result's bits, in x, then y, then z order.
 */
#include "importer/volume/regions/roi_mask_fraction.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "importer/volume/masks/mask_bits.h"
#include "importer/volume/regions/roi_mask_bits.h"
#include "platform/files/binary_io.h"
#include "project/record_arrays.h"

namespace qv {

int roi_mask_to_fraction(const RoiMaskData& in, int type, RoiMaskData& out) {
  // The type is checked before build_roi_mask runs, so a bad type gives -1 and a cleared output
  // even for an empty input.
  if (type < 0 || type > 3) {
    RoiMaskData cleared = cleared_roi_mask(in.label);
    hand_over_roi_mask(cleared, out);
    return -1;
  }
  return build_roi_mask(in, out, [&](RoiMaskData& result) {
    const VolumeSizeData size = roi_volume_size(in);
    const int64_t voxels = checked_byte_count(checked_byte_count(size.nx, size.ny), size.nz);
    const int64_t bytes = checked_byte_count(voxels, sizeof(float));
    // A negative count marks an overflowing product, so the build fails before anything is
    // allocated.
    if (bytes < 0) return false;
    result.nx = result.row_bytes = size.nx;
    result.ny = result.mask_rows = size.ny;
    result.nz = result.mask_slices = size.nz;
    // Bytes, not floats: free_roi_mask releases `bits` as a byte array.
    if (!allocate_items(result.x_coords, size.nx) || !allocate_items(result.y_coords, size.ny) ||
        !allocate_items(result.z_coords, size.nz) || !allocate_items(result.bits, bytes))
      return false;
    std::copy(in.x_coords, in.x_coords + size.nx, result.x_coords);
    std::copy(in.y_coords, in.y_coords + size.ny, result.y_coords);
    std::copy(in.z_coords, in.z_coords + size.nz, result.z_coords);

    // Three unpacked slices around the one being written, 1 where set.
    const std::size_t plane = static_cast<std::size_t>(size.nx) * static_cast<std::size_t>(size.ny);
    const std::size_t packed_slice = mask_slice_bytes(roi_mask_size(in));
    std::vector<uint8_t> ring;
    try {
      ring.resize(3 * plane);
    } catch (const std::bad_alloc&) {
      return false;
    }
    // Slices z - 1, z and z + 1 always fall in three different slots. For z = 4 they are slots 0,
    // 1 and 2.
    auto slot = [&](int32_t z) { return ring.data() + plane * static_cast<std::size_t>(z % 3); };
    auto unpack = [&](int32_t z) { unpack_mask_bits(in.bits + packed_slice * z, 2, size, slot(z)); };
    // Type t counts the neighbours that differ from the voxel in at most t
    // of the three coordinates: 6, 18 or 26 of them.
    const int counts[4] = {0, 6, 18, 26};
    const float scale = type == 0 ? 1.0f : 1.0f / static_cast<float>(counts[type]);

    unpack(0);
    if (size.nz > 1) unpack(1);
    std::size_t at = 0;
    for (int32_t z = 0; z < size.nz; ++z) {
      // At step z, slice z + 1 overwrites the slot of z - 2, which no later step reads. Slices 0
      // and 1 were unpacked before the loop.
      if (z + 1 < size.nz && z >= 1) unpack(z + 1);
      const uint8_t* middle = slot(z);
      for (int32_t y = 0; y < size.ny; ++y)
        for (int32_t x = 0; x < size.nx; ++x, ++at) {
          const std::size_t p = static_cast<std::size_t>(x) + static_cast<std::size_t>(size.nx) * y;
          // Face voxels keep their own bit, so the neighbour reads below never leave the volume.
          const bool face = x == 0 || y == 0 || z == 0 || x == size.nx - 1 || y == size.ny - 1 || z == size.nz - 1;
          float value = middle[p];
          if (!face && type != 0) {
            int count = 0;
            for (int dz = -1; dz <= 1; ++dz) {
              const uint8_t* s = slot(z + dz) + p;
              for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                  const int reach = (dx != 0) + (dy != 0) + (dz != 0);
                  // reach counts the nonzero offsets. Type 2 takes the 6 neighbours with one
                  // nonzero offset and the 12 with two, 18 in all.
                  if (reach >= 1 && reach <= type) count += s[dx + static_cast<std::ptrdiff_t>(size.nx) * dy];
                }
            }
            // For type 1 with 3 of the 6 face neighbours set, the value is 3 / 6 = 0.5.
            value = static_cast<float>(count) * scale;
          }
          std::memcpy(result.bits + at * sizeof(float), &value, sizeof value);
        }
    }
    return true;
  });
}

}  // namespace qv
