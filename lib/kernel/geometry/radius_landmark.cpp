/*
 * Finds the surface node where a surface bulges farthest from an axis. find first keeps, for each
 * z slice, the surface candidate near the reference that lies farthest from the axis. peak_slice
 * smooths those maxima over neighbouring slices and picks a peak slice. That slice's best point
 * seeds a search for the nearest nodes, and of up to ten of them the one farthest from the axis
 * replaces *reference. find_radius_landmark checks the axis and the volume size first and turns
 * allocation failure into -1.
 */
#include "kernel/geometry/radius_landmark.h"

#include <algorithm>
#include <new>
#include <vector>

#include "kernel/geometry/axis_line.h"

namespace qv {

using detail::AxisLine;
using detail::dot;
using detail::Vec3;
using detail::widen;

namespace {

constexpr double kSearchRadiusSquared = 3600;  // candidates within 60 of the reference
constexpr double kStartDistance = 1e-10;       // a slice's maximum before any candidate
// Peaks in slices before this one are ignored.
constexpr int kFirstSlice = 10;
constexpr double kBulgeThreshold = 20;
constexpr int kNearestCount = 10;
constexpr double kNearestRadiusSquared = 10000;  // nodes within 100 of the seed

// Each slice's largest distance from the axis and where it was met.
struct SliceMaximum {
  // Starts at kStartDistance, so a candidate lying exactly on the axis (distance 0) leaves the
  // reference's x and y in place.
  double distance;
  float x, y;
};

// The slice whose smoothed maximum first peaks above the threshold, from
// kFirstSlice on; slices - 2 when none does (slices >= 2).
int peak_slice(const std::vector<SliceMaximum>& maxima) {
  const int slices = static_cast<int>(maxima.size());
  std::vector<double> smooth(slices);
  // The end slices average with their single neighbour. This reads maxima[1], so at least two
  // slices are needed, which the caller checks.
  smooth[0] = (maxima[0].distance + maxima[1].distance) / 2;
  smooth[slices - 1] = (maxima[slices - 2].distance + maxima[slices - 1].distance) / 2;
  for (int k = 1; k + 1 < slices; ++k)
    smooth[k] = (maxima[k - 1].distance + maxima[k].distance + maxima[k + 1].distance) / 3;
  // k stops at slices - 3 because the test reads k + 2. Example: smoothed values 18, 25, 22, 21 at
  // slices 11 to 14 make slice 12 the peak, since 25 exceeds 20, is not below 18 and is above both
  // 22 and 21.
  for (int k = kFirstSlice; k < slices - 2; ++k) {
    if (smooth[k] > kBulgeThreshold && smooth[k] >= smooth[k - 1] && smooth[k] > smooth[k + 1] &&
        smooth[k] > smooth[k + 2])
      return k;
  }
  return slices - 2;
}

int find(int node_count, const Point3fData* nodes, const Point3fData* voxel_points, const VolumeSizeData& size,
         int candidate_count, const int32_t* candidates, const AxisLine& axis, Point3fData* reference) {
  // Computed in 64 bits so nx·ny·nz cannot overflow before the index check.
  const int64_t slice_size = int64_t{size.nx} * size.ny;
  const int64_t voxel_count = slice_size * size.nz;
  const Vec3 centre = widen(*reference);

  std::vector<SliceMaximum> maxima(size.nz, SliceMaximum{kStartDistance, reference->x, reference->y});
  for (int k = 0; k < candidate_count; ++k) {
    const int64_t v = candidates[k];
    // One out-of-range index fails the whole search instead of being skipped.
    if (v < 0 || v >= voxel_count) return -1;
    const Point3fData& point = voxel_points[v];
    const Vec3 p = widen(point);
    const Vec3 off = p - centre;
    // The negated comparison also skips NaN offsets.
    if (!(dot(off, off) < kSearchRadiusSquared)) continue;
    // Voxel indices run x fastest, then y, then z, so dividing by the slice size gives the voxel's
    // z slice.
    SliceMaximum& slice = maxima[v / slice_size];
    const double distance = axis.distance(p);
    if (distance > slice.distance) slice = {distance, point.x, point.y};
  }

  const int k = peak_slice(maxima);
  // The seed's z is read from the first voxel of the chosen slice.
  const Vec3 seed{maxima[k].x, maxima[k].y, voxel_points[k * slice_size].z};

  // The nearest nodes, ascending by squared distance; only filled slots
  // take part in the choice.
  int nearest[kNearestCount];
  double nearest_squared[kNearestCount];
  int filled = 0;
  for (int node = 0; node < node_count; ++node) {
    const Vec3 off = widen(nodes[node]) - seed;
    const double squared = dot(off, off);
    if (!(squared < kNearestRadiusSquared)) continue;
    // Insertion sort: slot walks back past every kept entry that is strictly farther, so equal
    // distances keep the earlier node first.
    int slot = filled;
    while (slot > 0 && squared < nearest_squared[slot - 1]) --slot;
    // Once the list is full, a node no nearer than all ten kept entries is dropped.
    if (slot == kNearestCount) continue;
    // Entries shift one place toward the end, and when the list is full the last one falls off.
    for (int later = std::min(filled, kNearestCount - 1); later > slot; --later) {
      nearest[later] = nearest[later - 1];
      nearest_squared[later] = nearest_squared[later - 1];
    }
    nearest[slot] = node;
    nearest_squared[slot] = squared;
    if (filled < kNearestCount) ++filled;
  }
  if (filled == 0) return -1;

  // Ties in axis distance keep the nearer node, because only a strictly larger distance replaces
  // the choice.
  int chosen = nearest[0];
  double farthest = axis.distance(widen(nodes[chosen]));
  for (int slot = 1; slot < filled; ++slot) {
    const double distance = axis.distance(widen(nodes[nearest[slot]]));
    if (distance > farthest) {
      farthest = distance;
      chosen = nearest[slot];
    }
  }
  *reference = nodes[chosen];
  return 1;
}

}  // namespace

int find_radius_landmark(int node_count, const Point3fData* nodes, const Point3fData* voxel_points,
                         const VolumeSizeData& size, int candidate_count, const int32_t* candidates,
                         const Point3dData& direction, const Point3dData& origin, Point3fData* reference) {
  AxisLine axis;
  if (!AxisLine::make(origin, direction, &axis)) return -1;
  if (size.nx <= 0 || size.ny <= 0 || size.nz < 2) return -1;
  // If the per-slice vectors fail to allocate, the result is -1, the same as every other failure.
  try {
    return find(node_count, nodes, voxel_points, size, candidate_count, candidates, axis, reference);
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

}  // namespace qv
