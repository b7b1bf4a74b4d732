// Single voxels of a one-label region mask (RoiMaskData, roi_file.h), and
// the checks and hand-over that the region builders share.
#pragma once

#include <cstdint>

#include "importer/volume/masks/mask_bits.h"
#include "kernel/core/records.h"
#include "project/image/roi_file.h"

namespace qv {

// The bit of voxel (x, y, z), each coordinate clamped to 0 .. n - 1; 0 for
// an empty mask or one whose sizes disagree (roi_mask_is_whole).
int get_mask_bit(const RoiMaskData& mask, int32_t x, int32_t y, int32_t z);

// Sets the bit of voxel (x, y, z) when `flag` is nonzero and clears it
// otherwise, coordinates clamped as above; nothing for an empty mask or one
// whose sizes disagree.
void set_mask_bit(RoiMaskData& mask, int32_t x, int32_t y, int32_t z, int flag);

// The record's sizes as a volume and as a packed layout.
inline VolumeSizeData roi_volume_size(const RoiMaskData& m) { return {m.nx, m.ny, m.nz}; }
inline MaskSizeData roi_mask_size(const RoiMaskData& m) { return {m.row_bytes, m.mask_rows, m.mask_slices}; }

// True when the record holds voxels and agrees with itself: positive sides,
// the packed layout of its volume, and every array present.
bool roi_mask_is_whole(const RoiMaskData& mask);

// What a builder's input is: empty, a side below 1 (the builder gives a
// cleared output and 1); whole; or broken, sizes that disagree or arrays
// missing (-1).
enum class RoiInput { empty, whole, broken };
RoiInput classify_roi_input(const RoiMaskData& mask);

// A cleared record as every builder starts its output: magic "ROI6.0",
// every size 0, every pointer null, and the given label.
RoiMaskData cleared_roi_mask(uint8_t label);

// Sets the sizes of `mask` to a volume of `size` and its packed layout and
// allocates zeroed coordinates and bits; false (arrays released) when the
// memory is not there or the sizes overflow.
bool allocate_roi_mask(RoiMaskData& mask, const VolumeSizeData& size);

// Gives `out` the record `result` (released first, so `out` may be the
// builder's input) and leaves `result` cleared.
void hand_over_roi_mask(RoiMaskData& result, RoiMaskData& out);

// Runs a builder: an empty input gives a cleared output and 1, a broken one
// a cleared output and -1; otherwise build(result) fills a cleared record
// with the input's label and returns false on failure. What it built, or on
// failure a cleared record (its arrays released), goes to `out`.
template <class Build>
int build_roi_mask(const RoiMaskData& in, RoiMaskData& out, Build build) {
  RoiMaskData result = cleared_roi_mask(in.label);
  const RoiInput kind = classify_roi_input(in);
  const bool built = kind == RoiInput::whole && build(result);
  if (!built) free_roi_mask(result);
  if (kind == RoiInput::whole && !built) result = cleared_roi_mask(in.label);
  hand_over_roi_mask(result, out);
  return kind == RoiInput::empty || built ? 1 : -1;
}

}  // namespace qv
