/*
 * Gives single-voxel access and the record lifecycle that the region builders share. A record is
 * checked whole before any array is touched, and coordinates are clamped into the volume. Records
 * are created cleared, allocated to a layout and handed over to the output.
 */
#include "importer/volume/regions/roi_mask_bits.h"

#include <algorithm>
#include <cstring>

#include "project/magics.h"
#include "project/record_arrays.h"

namespace qv {
namespace {

std::size_t bit_byte(const RoiMaskData& m, int32_t x, int32_t y, int32_t z) {
  return mask_voxel_byte(roi_mask_size(m), x, y, z);
}

}  // namespace

bool roi_mask_is_whole(const RoiMaskData& mask) {
  return mask_fits_volume(roi_volume_size(mask), roi_mask_size(mask)) && mask.x_coords && mask.y_coords &&
         mask.z_coords && mask.bits;
}

RoiInput classify_roi_input(const RoiMaskData& mask) {
  // The side checks come first, so a record with a zero side counts as empty even when its arrays
  // are missing.
  if (mask.nx < 1 || mask.ny < 1 || mask.nz < 1) return RoiInput::empty;
  return roi_mask_is_whole(mask) ? RoiInput::whole : RoiInput::broken;
}

int get_mask_bit(const RoiMaskData& mask, int32_t x, int32_t y, int32_t z) {
  if (!roi_mask_is_whole(mask)) return 0;
  // Clamping needs every side to be at least 1, which the whole check above has required. For
  // example, x = -3 reads column 0 and x = nx + 5 reads column nx - 1.
  x = std::clamp(x, 0, mask.nx - 1);
  y = std::clamp(y, 0, mask.ny - 1);
  z = std::clamp(z, 0, mask.nz - 1);
  return (mask.bits[bit_byte(mask, x, y, z)] & mask_voxel_bit(x)) ? 1 : 0;
}

void set_mask_bit(RoiMaskData& mask, int32_t x, int32_t y, int32_t z, int flag) {
  if (!roi_mask_is_whole(mask)) return;
  x = std::clamp(x, 0, mask.nx - 1);
  y = std::clamp(y, 0, mask.ny - 1);
  z = std::clamp(z, 0, mask.nz - 1);
  const uint8_t bit = mask_voxel_bit(x);
  uint8_t& byte = mask.bits[bit_byte(mask, x, y, z)];
  byte = flag != 0 ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
}

RoiMaskData cleared_roi_mask(uint8_t label) {
  RoiMaskData mask;
  // strncpy pads the rest of the magic field with NULs when kRoiMagic is shorter than the field.
  std::strncpy(mask.magic, kRoiMagic, sizeof mask.magic);
  mask.label = label;
  return mask;
}

bool allocate_roi_mask(RoiMaskData& mask, const VolumeSizeData& size) {
  const MaskSizeData layout = mask_size_of(size);
  if (!mask_fits_volume(size, layout)) return false;
  mask.nx = size.nx, mask.ny = size.ny, mask.nz = size.nz;
  mask.row_bytes = layout.row_bytes, mask.mask_rows = layout.rows, mask.mask_slices = layout.slices;
  if (allocate_items(mask.x_coords, size.nx) && allocate_items(mask.y_coords, size.ny) &&
      allocate_items(mask.z_coords, size.nz) && allocate_items(mask.bits, static_cast<int64_t>(mask_bytes(layout))))
    return true;
  free_roi_mask(mask);
  return false;
}

void hand_over_roi_mask(RoiMaskData& result, RoiMaskData& out) {
  // out is released before it is overwritten. When out is the builder's input, build_roi_mask has
  // already finished reading it.
  free_roi_mask(out);
  out = result;
  // Clearing result leaves out as the only record that holds the arrays.
  result = cleared_roi_mask(result.label);
}

}  // namespace qv
