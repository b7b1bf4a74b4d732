/*
 * Shrinks or pads a region mask through build_roi_mask. Downsampling keeps every factor-th voxel
 * along each axis, clamped to the last one, and ORs the sampled bits into a zeroed output. Padding
 * either copies the record as it stands or places every slice into the margin form with extended
 * coordinates.
 */
#include "importer/volume/regions/roi_mask_resampling.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "importer/volume/regions/roi_mask_bits.h"
#include "importer/volume/regions/roi_mask_margin.h"

namespace qv {
namespace {

// The input index that each of `n` outputs samples.
std::vector<int32_t> sampled(int32_t n_in, int32_t n_out, int32_t factor) {
  std::vector<int32_t> index(static_cast<std::size_t>(n_out));
  // For n_in 7, n_out 3 and factor 2, the indices are 0, 2 and 4. For n_in 1 and n_out 2, both
  // indices clamp to 0.
  for (int32_t i = 0; i < n_out; ++i) index[i] = static_cast<int32_t>(std::min<int64_t>(int64_t{factor} * i, n_in - 1));
  return index;
}

bool bit_of(const RoiMaskData& m, int32_t x, int32_t y, int32_t z) {
  return m.bits[mask_voxel_byte(roi_mask_size(m), x, y, z)] & mask_voxel_bit(x);
}

}  // namespace

int downsample_roi_mask(const RoiMaskData& in, int type, RoiMaskData& out) {
  static const int32_t factors[5][2] = {{1, 1}, {2, 2}, {3, 3}, {2, 1}, {3, 1}};
  // Types 1 and 2 keep every second or third voxel on all axes, while types 3 and 4 do so only in
  // x and y. Any other type uses the first row of the table, which copies at step 1.
  const int32_t* f = factors[type >= 1 && type <= 4 ? type : 0];
  const int32_t c = f[0], b = f[1];
  return build_roi_mask(in, out, [&](RoiMaskData& result) {
    // Each side keeps at least 2 voxels. For example, nx 5 with factor 3 gives 1, which is raised
    // to 2 and samples columns 0 and 3.
    const VolumeSizeData size{std::max(in.nx / c, 2), std::max(in.ny / c, 2), std::max(in.nz / b, 2)};
    if (!allocate_roi_mask(result, size)) return false;
    const std::vector<int32_t> xs = sampled(in.nx, size.nx, c), ys = sampled(in.ny, size.ny, c),
                               zs = sampled(in.nz, size.nz, b);
    for (int32_t i = 0; i < size.nx; ++i) result.x_coords[i] = in.x_coords[xs[i]];
    for (int32_t j = 0; j < size.ny; ++j) result.y_coords[j] = in.y_coords[ys[j]];
    for (int32_t k = 0; k < size.nz; ++k) result.z_coords[k] = in.z_coords[zs[k]];
    const std::size_t row_bytes = static_cast<std::size_t>(result.row_bytes);
    for (int32_t k = 0; k < size.nz; ++k)
      for (int32_t j = 0; j < size.ny; ++j) {
        uint8_t* row = result.bits + (static_cast<std::size_t>(k) * size.ny + j) * row_bytes;
        for (int32_t i = 0; i < size.nx; ++i)
          if (bit_of(in, xs[i], ys[j], zs[k])) row[i / 8] |= mask_voxel_bit(i);
      }
    return true;
  });
}

int pad_roi_mask(const RoiMaskData& in, int pad, RoiMaskData& out) {
  return build_roi_mask(in, out, [&](RoiMaskData& result) {
    if (pad == 0) {
      if (!allocate_roi_mask(result, roi_volume_size(in))) return false;
      std::copy(in.x_coords, in.x_coords + in.nx, result.x_coords);
      std::copy(in.y_coords, in.y_coords + in.ny, result.y_coords);
      std::copy(in.z_coords, in.z_coords + in.nz, result.z_coords);
      // The volume and its packed layout are unchanged, so the bits copy in one block.
      std::memcpy(result.bits, in.bits, mask_bytes(roi_mask_size(in)));
      return true;
    }
    const int64_t nx = int64_t{in.nx} + 2 * kMarginColumns, ny = int64_t{in.ny} + 2 * kMarginRows,
                  nz = int64_t{in.nz} + 2 * kMarginSlices;
    if (nx > INT32_MAX || ny > INT32_MAX || nz > INT32_MAX) return false;
    if (!allocate_roi_mask(result, {static_cast<int32_t>(nx), static_cast<int32_t>(ny), static_cast<int32_t>(nz)}))
      return false;
    extend_coordinates(in.x_coords, in.nx, kMarginColumns, 1.0, result.x_coords);
    extend_coordinates(in.y_coords, in.ny, kMarginRows, 1.0, result.y_coords);
    // Unlike refinement, the z margin here steps by whole spacings.
    extend_coordinates(in.z_coords, in.nz, kMarginSlices, 1.0, result.z_coords);
    for (int32_t s = 0; s < in.nz; ++s) place_roi_slice(in, s, result, s + kMarginSlices, true);
    return true;
  });
}

}  // namespace qv
