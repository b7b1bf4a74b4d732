// Small voxel volumes for the slice and projection tests, and the voxel
// behind pixel (u, v) of a plane, written out axis by axis as the plane
// table states it.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "kernel/core/records.h"

namespace qv::test {

// A box as three inclusive ranges.
struct Box {
  int32_t x[2], y[2], z[2];
  int32_t extent(int axis) const {
    const int32_t* r = axis == 0 ? x : axis == 1 ? y : z;
    return r[1] - r[0] + 1;
  }
  ImageSizeData plane(int axis) const {
    if (axis == 0) return {extent(1), extent(2)};
    if (axis == 1) return {extent(0), extent(2)};
    return {extent(0), extent(1)};
  }
};

inline Box whole_box(const VolumeSizeData& s) { return {{0, s.nx - 1}, {0, s.ny - 1}, {0, s.nz - 1}}; }

// Index of the voxel behind pixel (u, v) of the plane at `position` (from
// the box's start) across `axis`.
inline std::size_t voxel_behind(const VolumeSizeData& s, const Box& b, int axis, int position, int u, int v) {
  int x, y, z;
  switch (axis) {
    case 0: x = b.x[0] + position, y = b.y[0] + u, z = b.z[0] + v; break;
    case 1: x = b.x[0] + u, y = b.y[0] + position, z = b.z[0] + v; break;
    default: x = b.x[0] + u, y = b.y[0] + v, z = b.z[0] + position; break;
  }
  return static_cast<std::size_t>(x + s.nx * (y + s.ny * z));
}

// Random voxels from a few values (so that maxima tie) and from the whole
// range, negative 16-bit values among them.
template <typename T>
std::vector<T> random_voxels(const VolumeSizeData& s, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pick(0, 3), few(0, 4), any(0, 65535);
  std::vector<T> voxels(static_cast<std::size_t>(s.nx) * s.ny * s.nz);
  for (auto& v : voxels) {
    const int raw = pick(random) == 0 ? any(random) : (few(random) * 16411) & 0xFFFF;
    v = static_cast<T>(raw & (sizeof(T) == 1 ? 0xFF : 0xFFFF));
  }
  return voxels;
}

// The window mapping worked out on its own: trunc((v - lo) x scale) clamped
// to 0..255, scale 255 / (hi - lo) as a float, or 1.
inline int reference_window(int32_t v, int32_t lo, int32_t hi) {
  const int64_t range = int64_t{hi} - lo;
  const float scale = range > 0 ? static_cast<float>(255.0 / static_cast<double>(range)) : 1.0f;
  const double mapped = static_cast<double>(static_cast<float>(int64_t{v} - lo) * scale);
  return mapped >= 255 ? 255 : mapped <= 0 ? 0 : static_cast<int>(mapped);
}

}  // namespace qv::test
