#include "importer/volume/fills/label_propagation.h"

#include <new>
#include <vector>

#include "importer/volume/filters/volume_interior.h"

namespace qv {
namespace {

constexpr uint8_t kLabelBits[7] = {1, 2, 4, 8, 16, 32, 64};

// The voxels of the slice next to the one examined that the label reached.
struct Reference {
  std::vector<uint8_t> marks;  // one per voxel of a slice
  int64_t count = 0;

  // Marks the voxels of `slice` that share a bit with `label`.
  void take(const uint8_t* slice, std::size_t plane, uint8_t label) {
    count = 0;
    for (std::size_t p = 0; p < plane; ++p) {
      marks[p] = (slice[p] & label) != 0;
      count += marks[p];
    }
  }
  // A limit as a float threshold on counts.
  float threshold(float ratio) const { return ratio * static_cast<float>(count); }
};

struct BitCount {
  int64_t size = 0, overlap = 0;
};

BitCount count_bit(const uint8_t* slice, std::size_t plane, uint8_t bit, const Reference& reference) {
  BitCount c;
  for (std::size_t p = 0; p < plane; ++p)
    if (slice[p] & bit) {
      ++c.size;
      c.overlap += reference.marks[p];
    }
  return c;
}

// Sets every voxel of `slice` that carries a bit of `bits` to `label`; true
// when a byte changed.
bool relabel(uint8_t* slice, std::size_t plane, uint8_t bits, uint8_t label) {
  bool changed = false;
  for (std::size_t p = 0; p < plane; ++p)
    if ((slice[p] & bits) && slice[p] != label) {
      slice[p] = label;
      changed = true;
    }
  return changed;
}

// One slice of a seed sweep: the bits taken one after another. True when a
// bit was taken (the reference then moves here); `changed` is raised when a
// voxel byte changed.
bool take_bits(uint8_t* slice, std::size_t plane, const float limits[3], uint8_t label, Reference& reference,
               bool& changed) {
  uint8_t occurring = 0;
  for (std::size_t p = 0; p < plane; ++p) occurring |= slice[p];
  bool taken = false;
  for (uint8_t bit : kLabelBits) {
    if (!(occurring & bit) || bit == label) continue;
    const BitCount c = count_bit(slice, plane, bit, reference);
    const float size = static_cast<float>(c.size), overlap = static_cast<float>(c.overlap);
    if (overlap >= reference.threshold(limits[2]) && size >= reference.threshold(limits[0]) &&
        size <= reference.threshold(limits[1])) {
      // A label of several bits meets voxels that already hold it: only a
      // changed byte counts, or the cycles would never end.
      changed = relabel(slice, plane, bit, label) || changed;
      taken = true;
    }
  }
  if (taken) reference.take(slice, plane, label);
  return taken;
}

// One slice of a slice pass. True when the slice was taken.
bool take_slice(uint8_t* slice, std::size_t plane, const float limits[3], uint8_t label, Reference& reference) {
  uint8_t accepted = 0;
  int64_t sum = 0;
  for (uint8_t bit : kLabelBits) {
    if (bit == label) continue;
    const BitCount c = count_bit(slice, plane, bit, reference);
    if (c.size > 0 && static_cast<float>(c.overlap) / static_cast<float>(c.size) >= limits[2]) {
      accepted |= bit;
      sum += c.size;
    }
  }
  const float total = static_cast<float>(sum);
  if (total < reference.threshold(limits[0]) || total > reference.threshold(limits[1])) return false;
  relabel(slice, plane, accepted, label);
  reference.take(slice, plane, label);
  return true;
}

}  // namespace

int propagate_label_from_seed(const VolumeSizeData& size, int32_t x, int32_t y, int32_t z, const float limits[3],
                              const uint8_t* new_label, uint8_t* volume) {
  if (!limits || !new_label || !volume) return -1;
  if (voxel_count(size) == 0 || x < 0 || y < 0 || z < 0 || x >= size.nx || y >= size.ny || z >= size.nz) return 1;
  const uint8_t label = *new_label;
  const std::size_t plane = static_cast<std::size_t>(size.nx) * static_cast<std::size_t>(size.ny);
  auto slice = [&](int32_t k) { return volume + plane * static_cast<std::size_t>(k); };
  const uint8_t seed = slice(z)[static_cast<std::size_t>(x) + static_cast<std::size_t>(size.nx) * y];
  if (seed == label) return 1;
  uint8_t first = 0;
  for (uint8_t bit : kLabelBits)
    if (seed & bit) {
      first = bit;
      break;
    }
  if (first == 0 || first == label) return 1;

  Reference reference;
  try {
    reference.marks.resize(plane);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  for (std::size_t p = 0; p < plane; ++p) {
    const bool member = slice(z)[p] & first;
    if (member) slice(z)[p] = label;
    reference.marks[p] = member;
    reference.count += member;
  }

  int32_t c = z;
  bool changed;
  do {
    changed = false;
    int32_t s = c + 1;
    for (; s <= size.nz - 1; ++s)
      if (!take_bits(slice(s), plane, limits, label, reference, changed)) break;
    c = s - 1;  // the last slice taken (or the start); nz - 1 at the top
    s = c - 1;
    for (; s >= 0; --s)
      if (!take_bits(slice(s), plane, limits, label, reference, changed)) break;
    c = s + 1;
  } while (changed);
  return 1;
}

int propagate_label_from_slice(const VolumeSizeData& size, int32_t z, const float limits[3],
                               const uint8_t* new_label, uint8_t* volume) {
  if (!limits || !new_label || !volume) return -1;
  if (voxel_count(size) == 0 || z < 0 || z >= size.nz) return 1;
  const uint8_t label = *new_label;
  const std::size_t plane = static_cast<std::size_t>(size.nx) * static_cast<std::size_t>(size.ny);
  auto slice = [&](int32_t k) { return volume + plane * static_cast<std::size_t>(k); };
  Reference start;
  try {
    start.marks.resize(plane);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  start.take(slice(z), plane, label);
  if (start.count == 0) return 1;
  for (int step : {1, -1}) {
    Reference reference;
    try {
      reference = start;
    } catch (const std::bad_alloc&) {
      return -1;
    }
    for (int32_t s = z + step; s >= 0 && s <= size.nz - 1; s += step)
      if (!take_slice(slice(s), plane, limits, label, reference)) break;
  }
  return 1;
}

}  // namespace qv
