// The 3-D region fill built from slice fills, shared by the in-memory fill
// of a byte volume and the out-of-core fill of a packed mask.
//
// The seed's slice is filled from the seed; then the fill value spreads from
// slice to slice through voxels at the same (x, y): where a reference slice
// holds the fill value and the next slice holds the followed value, a
// 4-connected slice fill starts there. Cycles of an upward and a downward
// sweep repeat while the previous cycle changed a voxel; each sweep starts
// next to slice a, where the last one left off. The slice fills themselves
// are a policy: one byte per voxel here (ByteSliceFill), or 64 voxels a
// word (packed_slice_fill.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "kernel/core/records.h"
#include "kernel/image/regions/seed_fill.h"

namespace qv {

struct SweepValues {
  uint8_t follow;  // the value a slice fill takes beyond the seed's slice
  uint8_t fill;    // the value it writes
};

// Fills `target` from every pixel where `reference` holds the fill value and
// `target` the followed one. Blocks of pixels without such a pixel, which
// are most of them once a region is filled, are passed over by a loop the
// compiler vectorises. Result: pixels changed, or -1 (no memory).
inline int64_t fill_from_reference(const ImageSizeData& plane, const uint8_t* reference, uint8_t* target,
                                   SweepValues values) {
  constexpr std::size_t kBlock = 64;
  const std::size_t width = static_cast<std::size_t>(plane.width);
  const std::size_t pixels = width * static_cast<std::size_t>(plane.height);
  int64_t changed = 0;
  for (std::size_t start = 0; start < pixels; start += kBlock) {
    const std::size_t end = std::min(start + kBlock, pixels);
    uint8_t any = 0;
    for (std::size_t p = start; p < end; ++p) any |= (reference[p] == values.fill) & (target[p] == values.follow);
    if (!any) continue;
    for (std::size_t p = start; p < end; ++p) {
      if (reference[p] != values.fill || target[p] != values.follow) continue;
      int32_t count = 0;
      if (flood_fill_count(plane, static_cast<int32_t>(p % width), static_cast<int32_t>(p / width), &values.fill,
                           target, &count) < 0)
        return -1;
      changed += count;
    }
  }
  return changed;
}

// The slice fills of a byte volume, one byte per voxel: the seed fill
// follows the seed's value, the fill from a reference follows
// `values.follow`.
struct ByteSliceFill {
  ImageSizeData plane;
  SweepValues values;

  // Result of both fills: voxels changed, or -1 (no memory).
  int64_t seed(uint8_t* slice, int32_t x, int32_t y) const {
    int32_t count = 0;
    return flood_fill_count(plane, x, y, &values.fill, slice, &count) < 0 ? -1 : count;
  }
  int64_t from_reference(const uint8_t* reference, uint8_t* target) const {
    return fill_from_reference(plane, reference, target, values);
  }
  bool holds_fill(const uint8_t* slice) const {
    const std::size_t pixels = static_cast<std::size_t>(plane.width) * static_cast<std::size_t>(plane.height);
    return std::memchr(slice, values.fill, pixels) != nullptr;
  }
};

// The sweeps over the slices of one volume. `Slices` gives slice k as
// slice(k), a pointer (null on a failed read; the two slices asked for last
// stay valid), and takes note of a changed slice by changed(k). `Fill`
// fills those slices: seed(slice, x, y) and from_reference(reference,
// target) give a positive number when they changed voxels (the voxels or
// the words changed), 0 when none, or -1; holds_fill(slice) whether a slice
// holds the fill value (ByteSliceFill).
//
// A pair of neighbouring slices is filled again in a direction only when
// one of them changed since it was last filled in that direction: a fill
// leaves no pixel that the same fill would take, so the result is that of
// filling every pair the sweeps reach, without reading slices in vain.
template <class Slices, class Fill>
class SliceSweeps {
 public:
  SliceSweeps(Slices& slices, const VolumeSizeData& size, Fill& fill)
      : slices_(slices),
        size_(size),
        fill_(fill),
        version_(static_cast<std::size_t>(size.nz), 0),
        holds_fill_(static_cast<std::size_t>(size.nz), kUnknown),
        filled_up_(static_cast<std::size_t>(size.nz), kNever),
        filled_down_(static_cast<std::size_t>(size.nz), kNever) {}

  // Fills slice z from (x, y), then runs the sweeps when that changed any
  // voxel. A sweep stops where its reference slice holds no fill value at
  // all, and a is then the last slice before it that does. One that runs
  // to the end leaves a at the end when the end slice changed, else one
  // before it; one with no slice to visit (a already at its end) leaves a
  // there, so that a region reached only in an end slice still spreads back.
  // Result: 1 done; -1 a failed slice or no memory.
  int run(int32_t x, int32_t y, int32_t z) {
    auto* seed_slice = slices_.slice(z);
    if (!seed_slice) return -1;
    const int64_t count = fill_.seed(seed_slice, x, y);
    if (count < 0) return -1;
    if (count == 0) return 1;
    mark_changed(z);
    int32_t a = z;
    bool cycle_changed = true;
    while (cycle_changed) {
      cycle_changed = false;
      for (const int32_t step : {1, -1}) {
        const int32_t end = step > 0 ? size_.nz - 1 : 0;
        if (a == end) continue;
        bool stopped = false, last_changed = false;
        for (int32_t i = a + step;; i += step) {
          const int holds = holds_fill(i - step);
          if (holds < 0) return -1;
          if (holds == 0) {
            a = i - 2 * step;
            stopped = true;
            break;
          }
          const int64_t changed = fill_pair(i - step, i, step > 0 ? filled_up_ : filled_down_);
          if (changed < 0) return -1;
          last_changed = changed > 0;
          cycle_changed = cycle_changed || last_changed;
          if (i == end) break;
        }
        if (!stopped) a = last_changed ? end : end - step;
      }
    }
    return 1;
  }

 private:
  static constexpr int8_t kUnknown = -1;
  static constexpr uint64_t kNever = UINT64_MAX;

  // 1 when slice k holds the fill value, 0 when not, -1 a failed read.
  int holds_fill(int32_t k) {
    int8_t& known = holds_fill_[static_cast<std::size_t>(k)];
    if (known == kUnknown) {
      const auto* slice = slices_.slice(k);
      if (!slice) return -1;
      known = fill_.holds_fill(slice) ? 1 : 0;
    }
    return known;
  }

  void mark_changed(int32_t k) {
    ++version_[static_cast<std::size_t>(k)];
    holds_fill_[static_cast<std::size_t>(k)] = 1;
    slices_.changed(k);
  }

  // Both slices' versions in one word, as a pair was last filled.
  uint64_t versions(int32_t reference, int32_t target) const {
    return uint64_t{version_[static_cast<std::size_t>(reference)]} << 32 | version_[static_cast<std::size_t>(target)];
  }

  // Fills `target` from `reference` unless neither changed since the last
  // time in this direction. Result: as the fill's, 0 when skipped.
  int64_t fill_pair(int32_t reference, int32_t target, std::vector<uint64_t>& filled) {
    uint64_t& last = filled[static_cast<std::size_t>(target)];
    if (last == versions(reference, target)) return 0;
    const auto* from = slices_.slice(reference);
    auto* to = from ? slices_.slice(target) : nullptr;
    if (!to) return -1;
    const int64_t changed = fill_.from_reference(from, to);
    if (changed > 0) mark_changed(target);
    if (changed >= 0) last = versions(reference, target);
    return changed;
  }

  Slices& slices_;
  VolumeSizeData size_;
  Fill& fill_;
  std::vector<uint32_t> version_;
  std::vector<int8_t> holds_fill_;
  std::vector<uint64_t> filled_up_, filled_down_;  // by target slice
};

}  // namespace qv
