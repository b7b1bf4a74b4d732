#include "importer/volume/fills/packed_opening.h"

#include <algorithm>
#include <vector>

namespace qv {
namespace {

// The interior voxels of a row, 1 <= x <= width - 2, as a row of words.
std::vector<uint64_t> interior_columns(const PackedPlaneSize& plane) {
  std::vector<uint64_t> row(static_cast<std::size_t>(plane.words), 0);
  for (int32_t x = 1; x <= plane.width - 2; ++x) row[static_cast<std::size_t>(x / 64)] |= packed_bit(x);
  return row;
}

// One step of the opening on slice `middle` between `below` and `above`,
// into `out`: erosion clears the interior voxels that are set and have a
// clear face neighbour; dilation (`grow`) sets those that are clear and
// have a set one. Every test sees the planes as given.
void open_step(const PackedPlaneSize& plane, const std::vector<uint64_t>& interior, const uint64_t* below,
               const uint64_t* middle, const uint64_t* above, bool grow, uint64_t* out) {
  std::copy(middle, middle + plane.word_count(), out);
  const std::size_t words = static_cast<std::size_t>(plane.words);
  for (int32_t y = 1; y <= plane.height - 2; ++y) {
    const std::size_t row = words * static_cast<std::size_t>(y);
    const uint64_t* m = middle + row;
    for (std::size_t w = 0; w < words; ++w) {
      // Neighbours x - 1 and x + 1 brought to the bit of x (x falls as bits rise).
      const uint64_t left = m[w] >> 1 | (w > 0 ? m[w - 1] << 63 : 0);
      const uint64_t right = m[w] << 1 | (w + 1 < words ? m[w + 1] >> 63 : 0);
      const uint64_t up = (m - words)[w], down = (m + words)[w], b = below[row + w], a = above[row + w];
      if (grow)
        out[row + w] = m[w] | (interior[w] & ~m[w] & (left | right | up | down | b | a));
      else
        out[row + w] = m[w] & ~(interior[w] & ~(left & right & up & down & b & a));
    }
  }
}

}  // namespace

bool for_each_opened_plane(const uint8_t* bits, const VolumeSizeData& size, const MaskSizeData& mask,
                           const std::function<bool(int32_t, const uint64_t*)>& take) {
  const PackedPlaneSize plane = packed_plane_of(size);
  const std::vector<uint64_t> interior = interior_columns(plane);
  const std::size_t n = plane.word_count();
  // Rings of three: the mask's slices, the eroded ones, and the output.
  std::vector<uint64_t> masks(3 * n), eroded(3 * n), opened(n);
  auto mask_of = [&](int32_t k) { return masks.data() + n * static_cast<std::size_t>(k % 3); };
  auto eroded_of = [&](int32_t k) { return eroded.data() + n * static_cast<std::size_t>(k % 3); };
  auto load = [&](int32_t k) {
    load_mask_plane(bits + mask_slice_bytes(mask) * static_cast<std::size_t>(k), mask.row_bytes, plane, mask_of(k));
  };
  auto interior_slice = [&](int32_t k) { return k >= 1 && k <= size.nz - 2; };

  load(0);
  if (size.nz > 1) load(1);
  std::copy(mask_of(0), mask_of(0) + n, eroded_of(0));
  for (int32_t k = 0; k < size.nz; ++k) {
    const int32_t next = k + 1;  // eroded slices run one ahead of the opened ones
    if (next < size.nz) {
      if (next + 1 < size.nz) load(next + 1);
      if (interior_slice(next))
        open_step(plane, interior, mask_of(next - 1), mask_of(next), mask_of(next + 1), false, eroded_of(next));
      else
        std::copy(mask_of(next), mask_of(next) + n, eroded_of(next));
    }
    const uint64_t* out = eroded_of(k);
    if (interior_slice(k)) {
      open_step(plane, interior, eroded_of(k - 1), eroded_of(k), eroded_of(k + 1), true, opened.data());
      out = opened.data();
    }
    if (!take(k, out)) return false;
  }
  return true;
}

}  // namespace qv
