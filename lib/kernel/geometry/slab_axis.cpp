#include <cmath>
#include <limits>

#include "kernel/geometry/axis_fitting.h"
#include "kernel/geometry/axis_line.h"
#include "kernel/numeric/line_fits.h"

namespace qv {

using detail::AxisLine;
using detail::Vec3;
using detail::widen;

namespace {

// Window limits, in projection values relative to the origin's.
constexpr double kWindowCap = 60;
constexpr double kLongWindow = 40;   // above this the window starts kLongStart beyond
constexpr double kLongStart = 25;
constexpr double kShortWindow = 20;  // below this it starts kShortStart before
constexpr double kShortStart = 20;
constexpr double kSlabStep = 2;      // a slab starts every 2 and spans 2 steps
// The window spans at most kWindowCap + kShortStart = 80, so
// trunc(80 / 2 + 0.5) + 1 slabs.
constexpr int kMaxSlabs = 41;

}  // namespace

int fit_slab_axis(const Point3fData* nodes, int n, const int32_t* node_ids, const Point3dData& direction,
                  const Point3fData& origin, double* a, double* c, double* b, double* d) {
  AxisLine axis;
  if (n <= 0 || !AxisLine::make({origin.x, origin.y, origin.z}, direction, &axis)) return -1;

  // The window's far end: the lowest node's projection value.
  double lowest_z = std::numeric_limits<double>::infinity();
  double end = std::numeric_limits<double>::infinity();
  for (int k = 0; k < n; ++k) {
    const Vec3 p = widen(nodes[node_ids[k]]);
    const double h = axis.projection(p);
    if (p.z < lowest_z) {
      lowest_z = p.z;
      end = h;
    } else if (p.z == lowest_z && h < end) {
      end = h;
    }
  }
  const double base = axis.projection(widen(origin));
  const double top = std::fmin(end, base + kWindowCap);
  const double reach = top - base;
  const double start = reach > kLongWindow ? base + kLongStart : reach < kShortWindow ? base - kShortStart : base;
  const double slab_count = std::trunc((top - start) / kSlabStep + 0.5) + 1;
  if (!(slab_count >= 2 && slab_count <= kMaxSlabs)) return -1;

  // Slab j covers start + 2(j - 1) .. start + 2(j + 1); only slabs inside
  // the window count, so slab 0 never does.
  const int m = static_cast<int>(slab_count);
  Vec3 sums[kMaxSlabs] = {};
  int members[kMaxSlabs] = {};
  for (int k = 0; k < n; ++k) {
    const Vec3 p = widen(nodes[node_ids[k]]);
    const double h = axis.projection(p);
    if (!(h >= start && h <= top)) continue;
    for (int j = 1; j < m; ++j) {
      const double low = start + kSlabStep * (j - 1), high = start + kSlabStep * (j + 1);
      if (high > top) break;
      if (h >= low && h <= high) {
        sums[j] = sums[j] + p;
        ++members[j];
      }
    }
  }
  Point3fData centroids[kMaxSlabs];
  int counted = 0;
  for (int j = 1; j < m; ++j)
    if (members[j] > 0) centroids[counted++] = detail::to_float(sums[j] * (1.0 / members[j]));

  double fit[4];
  if (fit_line_3d(counted, centroids, &fit[0], &fit[1], &fit[2], &fit[3]) != 1) return -1;
  *a = fit[0];
  *c = fit[1];
  *b = fit[2];
  *d = fit[3];
  return 1;
}

}  // namespace qv
