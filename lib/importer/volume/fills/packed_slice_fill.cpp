/*
 * Fills one packed slice in two ways: seed fills the component of the seed voxel's value, and
 * from_reference fills the set voxels of a slice that touch the filled voxels of a neighbouring
 * slice. Both build region_ and grown_, then call fill, which grows them with grow_packed_region
 * and ORs the result into the slice's filled plane; the buffers are reused by every call.
 */
#include "importer/volume/fills/packed_slice_fill.h"

#include <algorithm>

#include "importer/volume/fills/packed_region_growth.h"

namespace qv {

PackedSliceFill::PackedSliceFill(const PackedPlaneSize& plane)
    : plane_(plane),
      region_(plane.word_count()),
      grown_(plane.word_count()),
      scratch_(static_cast<std::size_t>(plane.words)) {}

int64_t PackedSliceFill::seed(PackedSlice* slice, int32_t x, int32_t y) {
  const std::size_t at =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(plane_.words) + static_cast<std::size_t>(x / 64);
  const uint64_t bit = packed_bit(x);
  // An already filled seed returns 0 before region_ is touched.
  if (slice->filled[at] & bit) return 0;
  // The region of the seed's value: the set voxels, or the clear ones.
  const bool on_set = (slice->set[at] & bit) != 0;
  const uint64_t tail = packed_row_tail(plane_);
  for (std::size_t i = 0; i < region_.size(); ++i) {
    // The last word of each row is cut to packed_row_tail, so complemented bits past the row width
    // never join a region of clear voxels.
    const uint64_t valid = (i + 1) % static_cast<std::size_t>(plane_.words) == 0 ? tail : ~uint64_t{0};
    region_[i] = (on_set ? slice->set[i] : ~slice->set[i] & valid) & ~slice->filled[i];
  }
  std::fill(grown_.begin(), grown_.end(), 0);
  grown_[at] = bit;
  return fill(slice->filled);
}

int64_t PackedSliceFill::from_reference(const PackedSlice* reference, PackedSlice* target) {
  uint64_t any = 0;
  for (std::size_t i = 0; i < region_.size(); ++i) {
    region_[i] = target->set[i] & ~target->filled[i];
    // Seeds are the reference's filled voxels that lie on the target's unfilled set voxels; with
    // none, nothing is grown and 0 is returned.
    grown_[i] = reference->filled[i] & region_[i];
    any |= grown_[i];
  }
  return any ? fill(target->filled) : 0;
}

bool PackedSliceFill::holds_fill(const PackedSlice* slice) const {
  return std::any_of(slice->filled, slice->filled + plane_.word_count(), [](uint64_t w) { return w != 0; });
}

int64_t PackedSliceFill::fill(uint64_t* filled) {
  grow_packed_region(plane_, region_.data(), grown_.data(), scratch_.data());
  int64_t count = 0;
  for (std::size_t i = 0; i < grown_.size(); ++i) {
    filled[i] |= grown_[i];
    // This counts words that gained a voxel, not voxels; zero means nothing was added.
    count += grown_[i] != 0;
  }
  return count;
}

}  // namespace qv
