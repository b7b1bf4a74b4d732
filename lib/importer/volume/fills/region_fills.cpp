/*
 * Both byte-volume fills check their pointers and the seed before touching the volume. The slice
 * fill hands slice z straight to the kernel's flood_fill_count. The volume fill reads the seed's
 * value and runs the shared SliceSweeps with ByteSliceFill over VolumeSlices, which addresses
 * slice k as the volume start plus k times nx ny bytes.
 */
#include "importer/volume/fills/region_fills.h"

#include <new>

#include "importer/volume/fills/slice_sweeps.h"
#include "importer/volume/filters/volume_interior.h"
#include "kernel/image/regions/seed_fill.h"

namespace qv {
namespace {

bool inside(const VolumeSizeData& size, int32_t x, int32_t y, int32_t z) {
  return voxel_count(size) > 0 && x >= 0 && x < size.nx && y >= 0 && y < size.ny && z >= 0 && z < size.nz;
}

std::size_t slice_bytes(const VolumeSizeData& size) {
  return static_cast<std::size_t>(size.nx) * static_cast<std::size_t>(size.ny);
}

// The slices of a volume in memory, for the sweeps.
struct VolumeSlices {
  uint8_t* volume;
  std::size_t bytes;
  uint8_t* slice(int32_t k) { return volume + bytes * static_cast<std::size_t>(k); }
  // The volume is written in place, so a changed slice needs no further note.
  void changed(int32_t) {}
};

}  // namespace

int fill_slice_region(const VolumeSizeData& size, int32_t x, int32_t y, int32_t z, const uint8_t* new_value,
                      uint8_t* volume, int32_t* count) {
  // A null count returns before anything is written.
  if (!count) return -1;
  *count = 0;
  if (!new_value || !volume) return -1;
  if (!inside(size, x, y, z)) return 1;
  return flood_fill_count({size.nx, size.ny}, x, y, new_value, volume + slice_bytes(size) * z, count);
}

int fill_volume_region(const VolumeSizeData& size, int32_t x, int32_t y, int32_t z, const uint8_t* new_value,
                       uint8_t* volume) {
  if (!new_value || !volume) return -1;
  if (!inside(size, x, y, z)) return 1;
  VolumeSlices slices{volume, slice_bytes(size)};
  const uint8_t seed_value = slices.slice(z)[x + static_cast<std::size_t>(size.nx) * y];
  // Filling with the value the seed already holds would change nothing, so the sweeps are not
  // built.
  if (seed_value == *new_value) return 1;
  try {
    ByteSliceFill fill{{size.nx, size.ny}, {seed_value, *new_value}};
    SliceSweeps<VolumeSlices, ByteSliceFill> sweeps(slices, size, fill);
    return sweeps.run(x, y, z);
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

}  // namespace qv
