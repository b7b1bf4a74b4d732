#include <cmath>
#include <new>
#include <vector>

#include "kernel/geometry/axis_fitting.h"
#include "kernel/geometry/axis_line.h"

namespace qv {

using detail::AxisLine;
using detail::dot;
using detail::Vec3;
using detail::widen;

namespace {

constexpr double kNeighbourhoodSquared = 900;  // points within 30 of the far point give its direction
constexpr double kFirstRadius = 40;
constexpr int kFirstStep = 10, kLastStep = 29;  // candidate distances from the far point
constexpr int kGridReach = 5;                   // whole-unit offsets around the best candidate
constexpr double kStartVariance = 1e10;

// A candidate centre with the mean and population variance of its
// distances to the collected points.
struct Candidate {
  Vec3 centre;
  double mean, variance;
};

// Mean and population variance of the distances from x to points.
void spread(const Vec3& x, const std::vector<Vec3>& points, std::vector<double>& scratch, double* mean,
            double* variance) {
  double sum = 0;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Vec3 off = points[k] - x;
    scratch[k] = std::sqrt(dot(off, off));
    sum += scratch[k];
  }
  const double count = static_cast<double>(points.size());
  *mean = sum / count;
  double squares = 0;
  for (std::size_t k = 0; k < points.size(); ++k) squares += (scratch[k] - *mean) * (scratch[k] - *mean);
  *variance = squares / count;
}

// One pass: the candidate with the least spread along the far point's
// direction, then on the whole-unit grid around it. False when no candidate
// spreads less than kStartVariance (or the spreads are not numbers).
bool search_pass(const Vec3& far, const Vec3& toward, const std::vector<Vec3>& collected, Candidate* best) {
  std::vector<double> scratch(collected.size());
  Candidate found{far, 0, kStartVariance};
  bool any = false;
  const auto consider = [&](const Vec3& x) {
    double mean, variance;
    spread(x, collected, scratch, &mean, &variance);
    if (variance < found.variance) {
      found = {x, mean, variance};
      any = true;
    }
  };
  for (int s = kFirstStep; s <= kLastStep; ++s) consider(far + toward * s);
  const Vec3 around = found.centre;
  for (int i = -kGridReach; i <= kGridReach; ++i)
    for (int j = -kGridReach; j <= kGridReach; ++j)
      for (int k = -kGridReach; k <= kGridReach; ++k) consider(around + Vec3{double(i), double(j), double(k)});
  *best = found;
  return any;
}

// The points of `cloud` strictly within `radius` of `centre`.
std::vector<Vec3> collect(int count, const Point3fData* cloud, const Vec3& centre, double radius) {
  std::vector<Vec3> inside;
  for (int k = 0; k < count; ++k) {
    const Vec3 off = widen(cloud[k]) - centre;
    if (dot(off, off) < radius * radius) inside.push_back(widen(cloud[k]));
  }
  return inside;
}

// Visits the listed nodes, then every point.
template <class Visit>
void for_each_surface_point(int point_count, const Point3fData* points, const Point3fData* nodes, int n,
                            const int32_t* node_ids, Visit visit) {
  for (int k = 0; k < n; ++k) visit(widen(nodes[node_ids[k]]));
  for (int k = 0; k < point_count; ++k) visit(widen(points[k]));
}

int fit(int point_count, const Point3fData* points, const Point3fData* nodes, int n, const int32_t* node_ids,
        const AxisLine& axis, Point3fData* seed, Point3fData* centre, float* stats) {
  const Vec3 cut = axis.foot_backed_off(widen(*seed));
  const double level = axis.projection(cut);

  // The far point: below the cut, farthest from it.
  Vec3 far{0, 0, 0};
  double farthest = -1;
  for_each_surface_point(point_count, points, nodes, n, node_ids, [&](const Vec3& p) {
    if (!(axis.projection(p) < level)) return;
    const Vec3 off = p - cut;
    const double distance = std::sqrt(dot(off, off));
    if (distance > farthest) {
      farthest = distance;
      far = p;
    }
  });
  if (farthest < 0) return -1;

  // Its direction toward the inside: the weighted mean of its neighbours
  // below the cut, weights growing with the squared distance.
  Vec3 weighted{0, 0, 0};
  double weights = 0;
  for_each_surface_point(point_count, points, nodes, n, node_ids, [&](const Vec3& p) {
    const Vec3 off = p - far;
    const double w = dot(off, off);
    if (!(axis.projection(p) < level) || !(w < kNeighbourhoodSquared)) return;
    weighted = weighted + p * w;
    weights += w;
  });
  if (!(weights > 0)) return -1;
  Vec3 toward;
  if (!detail::direction_between(far, weighted * (1.0 / weights), &toward)) return -1;

  // Pass 1 around the far point, pass 2 around pass 1's best.
  Candidate best;
  std::vector<Vec3> collected = collect(point_count, points, far, kFirstRadius);
  if (collected.empty() || !search_pass(far, toward, collected, &best)) return -1;
  collected = collect(point_count, points, best.centre, best.mean + 2 * std::sqrt(best.variance));
  if (collected.empty() || !search_pass(far, toward, collected, &best)) return -1;

  // The centre: the mean of pass 2's points inside mean + 2σ of its best.
  const double limit = best.mean + 2 * std::sqrt(best.variance);
  Vec3 sum{0, 0, 0};
  int inliers = 0;
  for (const Vec3& p : collected) {
    const Vec3 off = p - best.centre;
    if (std::sqrt(dot(off, off)) < limit) {
      sum = sum + p;
      ++inliers;
    }
  }
  if (inliers == 0) return -1;

  *seed = detail::to_float(cut);
  *centre = detail::to_float(sum * (1.0 / inliers));
  stats[0] = static_cast<float>(best.mean);
  stats[1] = static_cast<float>(best.variance);
  return 1;
}

}  // namespace

int fit_sphere_cap(int point_count, const Point3fData* points, const Point3fData* nodes, int n,
                   const int32_t* node_ids, const Point3dData& direction, const Point3dData& origin,
                   Point3fData* seed, Point3fData* centre, float* stats) {
  AxisLine axis;
  if (!AxisLine::make(origin, direction, &axis)) return -1;
  try {
    return fit(point_count, points, nodes, n, node_ids, axis, seed, centre, stats);
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

}  // namespace qv
