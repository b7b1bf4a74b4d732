// The slice fills of the out-of-core component fill on packed planes
// (packed_planes.h), the policy of SliceSweeps (slice_sweeps.h) beside the
// byte one. A voxel of a slice holds 128 (filled) when its bit in `filled`
// is set, else 1 when its bit in `set` is set, else 0: so the set voxels
// stay as they are and only the filled ones change.
#pragma once

#include <cstdint>
#include <vector>

#include "importer/volume/masks/packed_planes.h"

namespace qv {

struct PackedSlice {
  const uint64_t* set;  // the mask
  uint64_t* filled;     // the voxels holding 128
};

class PackedSliceFill {
 public:
  // Scratch for slices of `plane`. Throws std::bad_alloc.
  explicit PackedSliceFill(const PackedPlaneSize& plane);

  // Fills the 4-connected region of voxels holding the value of the seed
  // (x, y), 1 or 0, with 128 (nothing when it holds 128 already).
  // Result: words changed (a word is 64 voxels of a row).
  int64_t seed(PackedSlice* slice, int32_t x, int32_t y);

  // Fills with 128 the 4-connected regions of voxels holding 1 in `target`
  // that hold a voxel where `reference` holds 128. Result: words changed.
  int64_t from_reference(const PackedSlice* reference, PackedSlice* target);

  // Whether a voxel of the slice holds 128.
  bool holds_fill(const PackedSlice* slice) const;

 private:
  // Grows the seeds in grown_ within region_ and adds them to `filled`.
  int64_t fill(uint64_t* filled);

  PackedPlaneSize plane_;
  std::vector<uint64_t> region_, grown_, scratch_;
};

}  // namespace qv
