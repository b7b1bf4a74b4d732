/*
 * Converts between the 16-bit volume and float, and resamples slices along z. The resampling first
 * places the converted stored slices at their new indices, then interpolates the slices between
 * each stored pair from those float copies, and finally clamps every voxel when asked. The outputs
 * are written only on success.
 */
#include "importer/volume/filters/volume_conversions.h"

#include <cmath>
#include <new>
#include <utility>

#include "importer/volume/filters/volume_interior.h"
#include "importer/volume/voxel_value.h"
#include "platform/files/binary_io.h"

namespace qv {

void convert_volume_to_float(const VolumeSizeData& size, int is_signed, const int16_t* volume, float* out) {
  const std::size_t n = voxel_count(size);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(voxel_value(volume[i], is_signed));
}

void convert_float_to_volume(const VolumeSizeData& size, int is_signed, const float* volume, int16_t* out) {
  const std::size_t n = voxel_count(size);
  const float lo = is_signed != 0 ? -32768.0f : 0.0f;
  const float hi = 32767.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const float v = volume[i];
    // Clamping before the cast keeps it defined; !(v >= lo) also takes NaN.
    const float held = !(v >= lo) ? lo : v > hi ? hi : v;
    // After the clamp the value fits int16_t. The cast drops the fraction, so 2.9 gives 2 and -2.9
    // gives -2.
    out[i] = static_cast<int16_t>(held);
  }
}

int resample_volume_slices(int factor, int clamp, const VolumeSizeData& size, const double* z,
                           const float percent[2], int is_signed, const int16_t* volume, const int32_t range[2],
                           VolumeSizeData& out_size, double*& out_z, float*& out_volume) {
  out_size = {0, 0, 0};
  out_z = nullptr;
  out_volume = nullptr;
  if (factor <= 0 || voxel_count(size) == 0 || !z || !volume || (clamp != 0 && (!percent || !range))) return -1;
  // For nz 3 and factor 2 this gives 5 slices, with the stored ones at 0, 2 and 4. An nz of 1
  // gives one slice whatever the factor.
  const int64_t slices = int64_t{factor} * (size.nz - 1) + 1;
  const int64_t voxels = checked_byte_count(checked_byte_count(size.nx, size.ny), slices);
  // A negative count from checked_byte_count is taken as overflow.
  if (slices > INT32_MAX || voxels < 0) return -1;
  const VolumeSizeData resampled{size.nx, size.ny, static_cast<int32_t>(slices)};
  // nothrow turns a failed allocation into null. Both arrays are freed when either allocation
  // failed, and delete[] of null does nothing.
  double* positions = new (std::nothrow) double[static_cast<std::size_t>(slices)];
  float* voxels_out = new (std::nothrow) float[static_cast<std::size_t>(voxels)];
  if (!positions || !voxels_out) {
    delete[] positions;
    delete[] voxels_out;
    return -1;
  }

  const std::size_t plane = static_cast<std::size_t>(size.nx) * static_cast<std::size_t>(size.ny);
  for (int32_t i = 0; i < size.nz; ++i) {
    const std::size_t at = static_cast<std::size_t>(factor) * static_cast<std::size_t>(i);
    positions[at] = z[i];
    convert_volume_to_float({size.nx, size.ny, 1}, is_signed, volume + plane * i, voxels_out + plane * at);
  }
  // Interpolation reads the float copies placed by the first loop, so it must run after it. With
  // factor 4, slice j = 1 lands a quarter of the way between its stored neighbours.
  for (int32_t i = 0; i + 1 < size.nz; ++i) {
    const std::size_t at = static_cast<std::size_t>(factor) * static_cast<std::size_t>(i);
    const float* below = voxels_out + plane * at;
    const float* above = below + plane * static_cast<std::size_t>(factor);
    for (int j = 1; j < factor; ++j) {
      positions[at + j] = z[i] + (z[i + 1] - z[i]) * j / factor;
      float* slice = voxels_out + plane * (at + j);
      for (std::size_t k = 0; k < plane; ++k)
        slice[k] = below[k] + (above[k] - below[k]) * static_cast<float>(j) / static_cast<float>(factor);
    }
  }
  // For range {0, 1000} and percent {90, 10}, the swap gives 10 and 90, so voxels are held to 100
  // .. 900.
  if (clamp != 0) {
    float lo = percent[0], hi = percent[1];
    if (lo > hi) std::swap(lo, hi);
    const double span = static_cast<double>(range[1]) - range[0];
    const float low = static_cast<float>(span * (lo * 0.01) + range[0]);
    const float high = static_cast<float>(span * (hi * 0.01) + range[0]);
    const std::size_t n = static_cast<std::size_t>(voxels);
    for (std::size_t k = 0; k < n; ++k) {
      if (voxels_out[k] < low) voxels_out[k] = low;
      if (voxels_out[k] > high) voxels_out[k] = high;
    }
  }
  // Ownership of both arrays passes to the caller only here.
  out_size = resampled;
  out_z = positions;
  out_volume = voxels_out;
  return 1;
}

}  // namespace qv
