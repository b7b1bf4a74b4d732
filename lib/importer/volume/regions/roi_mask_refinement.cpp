/*
 * Refines a region mask along z by shape-based interpolation. Each input slice becomes a signed
 * distance map, consecutive maps are blended linearly, and blends of at least 0.5 are packed into
 * the slices between the copied originals. The output is allocated at its final size and its
 * coordinates are laid out. The original slices are placed next, and then the in-between slices
 * are filled pair by pair.
 */
#include "importer/volume/regions/roi_mask_refinement.h"

#include <algorithm>
#include <new>
#include <vector>

#include "importer/volume/masks/mask_bits.h"
#include "importer/volume/regions/roi_mask_bits.h"
#include "importer/volume/regions/roi_mask_margin.h"
#include "kernel/image/regions/distance_maps.h"

namespace qv {
namespace {

std::size_t plane_pixels(const RoiMaskData& m) {
  return static_cast<std::size_t>(m.nx) * static_cast<std::size_t>(m.ny);
}

// The signed distance map of slice k of a whole mask, through `bytes` (one
// per pixel of the slice).
bool slice_distance(const RoiMaskData& mask, int32_t k, std::vector<uint8_t>& bytes, float* plane) {
  unpack_mask_bits(mask.bits + mask_slice_bytes(roi_mask_size(mask)) * static_cast<std::size_t>(k), 2,
                   roi_volume_size(mask), bytes.data());
  const std::size_t n = bytes.size();
  std::vector<int32_t> inside(n), outside(n);
  int32_t method = 0, unused = 0;
  const ImageSizeData size{mask.nx, mask.ny};
  // The first call picks the method and reports it through method. The second call reuses that
  // method for the clear pixels, so both maps use the same one.
  if (compute_distance_map(size, bytes.data(), 0, 0, inside.data(), &method) != 1 ||
      compute_distance_map(size, bytes.data(), 1, method, outside.data(), &unused) != 1)
    return false;
  // The difference is positive inside the object and negative outside it, so the blends below
  // cross 0.5 near the boundary.
  for (std::size_t p = 0; p < n; ++p) plane[p] = static_cast<float>(inside[p] - outside[p]);
  return true;
}

// The blends of a pair of distance maps at j / factor of the way from a to
// d, set where they reach 0.5, packed into output slice `to`.
void place_blend(const float* a, const float* d, int32_t j, int32_t factor, const RoiMaskData& in,
                 std::vector<uint8_t>& bytes, RoiMaskData& out, int32_t to, bool margin) {
  const std::size_t n = plane_pixels(in);
  for (std::size_t p = 0; p < n; ++p)
    bytes[p] = a[p] + (d[p] - a[p]) * static_cast<float>(j) / static_cast<float>(factor) >= 0.5f ? 1 : 0;
  const VolumeSizeData size = roi_volume_size(in);
  const uint8_t select = 1;
  const std::size_t first_row = margin ? kMarginRows : 0, first_byte = margin ? kMarginColumns / 8 : 0;
  const std::size_t out_row = static_cast<std::size_t>(out.row_bytes);
  uint8_t* target = out.bits + static_cast<std::size_t>(to) * out_row * static_cast<std::size_t>(out.mask_rows);
  // Rows are packed one at a time because a margin makes output rows wider than input rows and
  // shifts them by first_byte.
  for (int32_t r = 0; r < in.ny; ++r)
    pack_mask_bits(bytes.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(in.nx), 1, size, &select,
                   target + (first_row + static_cast<std::size_t>(r)) * out_row + first_byte);
}

// The z coordinates: input slice m at factor m (after the margin), j / factor
// of the way between neighbours, and margin slices in half-spacing steps.
void refined_z(const RoiMaskData& in, int32_t factor, bool margin, double* out) {
  const int32_t before = margin ? kMarginSlices : 0;
  if (margin) {
    std::vector<double> extended(static_cast<std::size_t>(in.nz) + 2 * kMarginSlices);
    extend_coordinates(in.z_coords, in.nz, kMarginSlices, 0.5, extended.data());
    const int32_t refined = factor * (in.nz - 1) + 1;
    std::copy_n(extended.begin(), kMarginSlices, out);
    std::copy_n(extended.end() - kMarginSlices, kMarginSlices, out + kMarginSlices + refined);
  }
  for (int32_t m = 0; m < in.nz; ++m) {
    out[before + factor * m] = in.z_coords[m];
    if (m == 0) continue;
    const double from = in.z_coords[m - 1], step = in.z_coords[m] - from;
    // For z values 0 and 3 with factor 3, the two slices between get z = 1 and z = 2.
    for (int32_t j = 1; j < factor; ++j) out[before + factor * (m - 1) + j] = from + step * j / factor;
  }
}

int refine_roi_mask(const RoiMaskData& in, int pad, int32_t factor, RoiMaskData& out) {
  return build_roi_mask(in, out, [&](RoiMaskData& result) {
    const bool margin = pad != 0;
    const int64_t nx = int64_t{in.nx} + (margin ? 2 * kMarginColumns : 0);
    const int64_t ny = int64_t{in.ny} + (margin ? 2 * kMarginRows : 0);
    // The sizes are formed in 64 bits, so a large factor or nz is refused instead of wrapping. For
    // example, nz = 5 with factor 2 gives 9, or 17 with the margin.
    const int64_t nz = int64_t{factor} * (in.nz - 1) + 1 + (margin ? 2 * kMarginSlices : 0);
    if (nx > INT32_MAX || ny > INT32_MAX || nz > INT32_MAX) return false;
    if (!allocate_roi_mask(result, {static_cast<int32_t>(nx), static_cast<int32_t>(ny), static_cast<int32_t>(nz)}))
      return false;
    const int32_t columns = margin ? kMarginColumns : 0, rows = margin ? kMarginRows : 0;
    extend_coordinates(in.x_coords, in.nx, columns, 1.0, result.x_coords);
    extend_coordinates(in.y_coords, in.ny, rows, 1.0, result.y_coords);
    refined_z(in, factor, margin, result.z_coords);

    const int32_t before = margin ? kMarginSlices : 0;
    for (int32_t m = 0; m < in.nz; ++m) place_roi_slice(in, m, result, before + factor * m, margin);
    // A single slice has no pair to blend, and factor (nz - 1) + 1 is then just 1.
    if (in.nz < 2) return true;
    try {
      const std::size_t n = plane_pixels(in);
      std::vector<uint8_t> bytes(n);
      std::vector<float> previous(n), current(n);
      if (!slice_distance(in, 0, bytes, previous.data())) return false;
      for (int32_t m = 1; m < in.nz; ++m) {
        // bytes is only scratch: slice_distance refills it for each slice, and place_blend
        // overwrites it once both maps are ready.
        if (!slice_distance(in, m, bytes, current.data())) return false;
        for (int32_t j = 1; j < factor; ++j)
          place_blend(previous.data(), current.data(), j, factor, in, bytes, result, before + factor * (m - 1) + j,
                      margin);
        // Swapping keeps the map of slice m as the first map of the next pair, so each slice's map
        // is computed once.
        previous.swap(current);
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  });
}

}  // namespace

int compute_signed_distance_slice(const RoiMaskData& mask, int32_t k, float* plane) {
  if (!plane) return -1;
  bool done = false;
  // The range check on k comes before slice_distance, which reads slice k without checking it.
  if (roi_mask_is_whole(mask) && k >= 0 && k < mask.nz) {
    try {
      std::vector<uint8_t> bytes(plane_pixels(mask));
      done = slice_distance(mask, k, bytes, plane);
    } catch (const std::bad_alloc&) {
      done = false;
    }
  }
  // The caller's plane has the record's nx ny pixels, also when the rest of
  // the record disagrees with them.
  if (!done && mask.nx > 0 && mask.ny > 0) std::fill_n(plane, plane_pixels(mask), 0.0f);
  return done ? 1 : -1;
}

int refine_roi_mask_2x(const RoiMaskData& in, int pad, RoiMaskData& out) { return refine_roi_mask(in, pad, 2, out); }

int refine_roi_mask_3x(const RoiMaskData& in, int pad, RoiMaskData& out) { return refine_roi_mask(in, pad, 3, out); }

}  // namespace qv
