#include "kernel/numeric/grid_samplers.h"

#include <algorithm>

#include "kernel/core/keyed_search.h"

namespace qv {
namespace {

// The two neighbouring coordinates of a sample along one axis and their
// weights: weight[0] for `lower`, weight[1] = t for `upper`.
struct AxisCell {
  int64_t lower, upper;
  float weight[2];
};

// The cell of `value` on axis[n] (n >= 1), clamped to the end cells.
AxisCell locate(float value, const float* axis, int n) {
  float t = 0.0f;
  int lower = find_float_interval(&value, axis, n, &t);
  if (lower < 0) {
    if (n >= 2 && value >= axis[0]) {
      lower = n - 2;  // past the last coordinate
      t = 1.0f;
    } else {
      lower = 0;  // before the first, not comparable, or a one-point axis
      t = 0.0f;
    }
  }
  const int upper = std::min(lower + 1, n - 1);
  return {lower, upper, {static_cast<float>(1.0 - t), t}};
}

// Sum over the 2^dimensions corners of weight·value, each product formed in
// double and rounded once to float, the sum kept in float. value_at(x, y, z)
// reads one voxel as a double.
template <class ValueAt>
float blend(const AxisCell& x, const AxisCell& y, const AxisCell& z, int corners_in_z, ValueAt value_at) {
  float sum = 0.0f;
  for (int c = 0; c < corners_in_z; ++c) {
    for (int b = 0; b < 2; ++b) {
      for (int a = 0; a < 2; ++a) {
        const double weight = double{x.weight[a]} * double{y.weight[b]} * double{z.weight[c]};
        const double value = value_at(a ? x.upper : x.lower, b ? y.upper : y.lower, c ? z.upper : z.lower);
        sum += static_cast<float>(weight * value);
      }
    }
  }
  return sum;
}

// Trilinear sample of a volume whose voxel k reads as voxel(k); 0 when an
// axis holds no voxel.
template <class Voxel>
float trilinear(const Point3fData& point, const VolumeSizeData& size, const float* xs, const float* ys,
                const float* zs, Voxel voxel) {
  if (size.nx <= 0 || size.ny <= 0 || size.nz <= 0) return 0.0f;
  const int64_t nx = size.nx, ny = size.ny;
  return blend(locate(point.x, xs, size.nx), locate(point.y, ys, size.ny), locate(point.z, zs, size.nz), 2,
               [&](int64_t x, int64_t y, int64_t z) { return voxel(x + nx * (y + ny * z)); });
}

}  // namespace

int sample_volume_u8(const Point3fData& point, const VolumeSizeData& size, const uint8_t* voxels, const float* xs,
                     const float* ys, const float* zs, uint8_t* out) {
  const float sum = trilinear(point, size, xs, ys, zs, [voxels](int64_t k) { return static_cast<double>(voxels[k]); });
  // Truncation toward zero; NaN falls to 0 with the negatives.
  const int value = sum > 0.0f ? static_cast<int>(std::min(sum, 255.0f)) : 0;
  *out = static_cast<uint8_t>(value);
  return value;
}

void sample_volume_i16(const Point3fData& point, const VolumeSizeData& size, const int16_t* voxels, int is_signed,
                       const float* xs, const float* ys, const float* zs, double* out) {
  const auto as_read = [voxels, is_signed](int64_t k) {
    return is_signed ? static_cast<double>(voxels[k]) : static_cast<double>(static_cast<uint16_t>(voxels[k]));
  };
  *out = trilinear(point, size, xs, ys, zs, as_read);
}

void sample_grid_2d(const float* point, const int32_t* sizes, const int32_t* values, const float* xs,
                    const float* ys, double* out) {
  *out = 0.0;
  if (sizes[0] <= 0 || sizes[1] <= 0) return;
  const int64_t nx = sizes[0];
  const AxisCell flat{0, 0, {1.0f, 0.0f}};
  *out = blend(locate(point[0], xs, sizes[0]), locate(point[1], ys, sizes[1]), flat, 1,
               [&](int64_t x, int64_t y, int64_t) { return static_cast<double>(values[x + nx * y]); });
}

}  // namespace qv
