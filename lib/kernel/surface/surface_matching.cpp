/*
 * Runs one matching step: for each usable triangle of surface A, it looks along the triangle's
 * normal for the nearest place where gridded surface B is met, then sums distances, moves and
 * turns over the hits. match_surfaces_step widens the grid triangles once into Candidates. It then
 * fills a Probe per A triangle through probe_triangle, which visits the cells around the centroid,
 * tracks the nearest B centroid and offers each inside crossing. When nothing is crossed, the
 * nearest centroid is offered instead. Outputs are preset first and written only after the whole
 * loop succeeds.
 */
#include "kernel/surface/surface_matching.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "kernel/core/constants.h"
#include "kernel/core/vector3.h"
#include "kernel/geometry/measures.h"
#include "kernel/surface/angle_sum.h"

namespace qv {

using detail::Vec3;
using detail::widen;

namespace {

// The starting squared distance of the nearest-centroid search.
constexpr double kFarAway = 1e10;

// The turn that brings (u1, u2) onto (v1, v2) in their plane, positive when
// `positive` holds; 0 when either is too short.
double plane_turn(double u1, double u2, double v1, double v2, bool positive) {
  const double su = u1 * u1 + u2 * u2;
  const double sv = v1 * v1 + v2 * v2;
  // su and sv are squared lengths, and below the limit the angle has no meaning, so the result is
  // 0. The clamp keeps rounding from pushing the cosine outside [-1, 1], where acos gives NaN.
  if (su <= kMinDirectionLimit || sv <= kMinDirectionLimit) return 0;
  const double angle = std::acos(std::clamp((u1 * v1 + u2 * v2) / std::sqrt(su * sv), -1.0, 1.0));
  return positive ? angle : -angle;
}

// A grid triangle widened, with its normal when it has one.
struct Candidate {
  Vec3 vertices[3];
  Vec3 centroid;
  Vec3 normal;
  bool has_normal;
};

std::vector<Candidate> widen_grid(const TriangleGridData& grid) {
  // There is one Candidate per grid triangle at the same index, so the triangle numbers in the
  // cell lists index b directly.
  std::vector<Candidate> out(static_cast<std::size_t>(grid.triangle_count));
  for (std::size_t t = 0; t < out.size(); ++t) {
    const Point3fData* r = &grid.triangles[kGridTrianglePoints * t];
    for (int k = 0; k < 3; ++k) out[t].vertices[k] = widen(r[k]);
    out[t].centroid = widen(r[3]);
    Point3fData normal;
    // When has_normal is false, probe_triangle skips the crossing test for this candidate. Its
    // centroid still counts toward the nearest-centroid fallback.
    out[t].has_normal = compute_triangle_normal(r, &normal) == 1;
    out[t].normal = widen(normal);
  }
  return out;
}

// The signed distance from c to p: |p - c|, negative when p lies in front
// (n·(p - c) >= 0).
double signed_distance(const Vec3& c, const Vec3& n, const Vec3& p) {
  const Vec3 d = p - c;
  const double length = std::sqrt(dot(d, d));
  // With n = (0, 0, 1) and c at the origin, p = (0, 0, 2) gives n·d = 2 >= 0 and so -2, while p =
  // (0, 0, -2) gives 2.
  return dot(n, d) >= 0 ? -length : length;
}

// What one probe found: the best signed distance so far and its place.
struct Probe {
  double distance;
  Vec3 place;
  bool crossed = false;
  int32_t nearest = -1;  // B triangle with the nearest centroid
  // Starting at kFarAway means only a centroid nearer than 1e5 can become nearest.
  double nearest_squared = kFarAway;

  // The offer with the smallest |d| wins, and an equal magnitude keeps the earlier offer. distance
  // starts at *reach, so only places strictly nearer than reach replace it.
  void offer(double d, const Vec3& p) {
    if (std::fabs(d) < std::fabs(distance)) {
      distance = d;
      place = p;
    }
  }
};

// Probes the normal line through `centroid` (unit normal n, radius of A's
// triangle `radius`) against the cells of the grid around it.
void probe_triangle(const TriangleGridData& grid, const std::vector<Candidate>& b,
                    const Point3fData& centroid, float radius, const Vec3& n, float reach,
                    Probe& probe) {
  // range covers both the probe's reach and A's own triangle, and the searched cells span centroid
  // ± range on each axis.
  const float range = std::max(radius, reach);
  const Vec3 c = widen(centroid);
  const Vec3 front = c + n * reach;
  const Vec3 back = c - n * reach;
  int first[3], last[3];
  const float at[3] = {centroid.x, centroid.y, centroid.z};
  for (int axis = 0; axis < 3; ++axis) {
    // grid_cell clamps values beyond the planes to the end cells, so the loops below stay within
    // 0..8.
    first[axis] = detail::grid_cell(grid.planes[axis], at[axis] - range);
    last[axis] = detail::grid_cell(grid.planes[axis], at[axis] + range);
  }
  for (int z = first[2]; z <= last[2]; ++z)
    for (int y = first[1]; y <= last[1]; ++y)
      for (int x = first[0]; x <= last[0]; ++x)
        for (const int32_t t : grid.cell_lists[(z * kGridCellsPerAxis + y) * kGridCellsPerAxis + x]) {
          const Candidate& cand = b[t];
          const Vec3 apart = cand.centroid - c;
          const double squared = dot(apart, apart);
          // Every visited candidate counts toward the nearest centroid, even one that fails the
          // tests below. A triangle listed in several cells is seen again without changing
          // anything, since both comparisons are strict.
          if (squared < probe.nearest_squared) {
            probe.nearest_squared = squared;
            probe.nearest = t;
          }
          const double reach_sum = static_cast<double>(grid.radii[t]) + range;
          // The spheres around the two centroids must overlap. For example, radius 1 and range 2
          // admit centroids up to 3 apart, which is a squared distance of 9.
          if (squared > reach_sum * reach_sum || !cand.has_normal) continue;
          const Vec3& m = cand.normal;
          // Together with m, e gives B's plane through its centroid: m·x + e = 0.
          const double e = -dot(m, cand.centroid);
          const double s_front = dot(m, front) + e;
          const double s_back = dot(m, back) + e;
          const double mn = dot(m, n);
          // front and back are the probe segment's ends. The test rejects ends on one side or
          // touching the plane, and mn == 0 would divide by zero.
          if (!(s_front * s_back < 0) || mn == 0) continue;
          // Solving m·(front + n·s) + e = 0 gives s = -s_front / mn.
          const Vec3 crossing = front + n * (-s_front / mn);
          const Vec3 off = crossing - cand.centroid;
          const double radius_t = grid.radii[t];
          // The sphere test is cheap and runs before the angle-sum test.
          if (dot(off, off) > radius_t * radius_t) continue;
          if (!detail::inside_by_angle_sum(cand.vertices, crossing)) continue;
          probe.crossed = true;
          probe.offer(signed_distance(c, n, crossing), crossing);
        }
}

}  // namespace

int match_surfaces_step(const TriangleGridData& grid, int triangle_count, const Point3fData* nodes,
                        const int32_t* triangles, const Point3fData& centre, const uint8_t* mask,
                        const float* reach, int32_t& hit_count, float& distance_sum,
                        float shift_sum[3], float turn_sum[3], std::vector<float>& distances) {
  hit_count = 0;
  distance_sum = 0;
  std::fill(shift_sum, shift_sum + 3, 0.0f);
  std::fill(turn_sum, turn_sum + 3, 0.0f);
  distances.clear();
  // Because the outputs were preset above, this return leaves counts and sums at zero and
  // distances empty.
  if (grid.triangle_count <= 0 || triangle_count <= 0) return 0;
  // The grid is checked before any indexing, so every cell-list entry is known to index b and
  // radii.
  if (!detail::grid_is_consistent(grid)) return -1;
  try {
    const std::vector<Candidate> b = widen_grid(grid);
    // Each entry starts at *reach, which is what masked-out and degenerate triangles report.
    std::vector<float> out(static_cast<std::size_t>(triangle_count), *reach);
    int32_t hits = 0;
    double sum = 0;
    Vec3 shifts{0, 0, 0}, turns{0, 0, 0};
    for (int64_t i = 0; i < triangle_count; ++i) {
      if (mask && !mask[i]) continue;
      const Point3fData abc[3] = {nodes[triangles[3 * i]], nodes[triangles[3 * i + 1]],
                                  nodes[triangles[3 * i + 2]]};
      Point3fData normal, centroid;
      if (compute_triangle_normal(abc, &normal) != 1) continue;
      compute_centroid(3, abc, &centroid);
      const Vec3 n = widen(normal);
      // The probe starts with distance *reach and place zero, and only a nearer offer changes
      // them.
      Probe probe{*reach, {}};
      probe_triangle(grid, b, centroid, detail::bounding_radius(abc, centroid), n, *reach, probe);
      // The fallback runs only when no crossing passed. nearest is -1 when no visited cell listed
      // any triangle.
      if (!probe.crossed && probe.nearest >= 0) {
        const Vec3& fallback = b[probe.nearest].centroid;
        probe.offer(signed_distance(widen(centroid), n, fallback), fallback);
      }
      out[i] = static_cast<float>(probe.distance);
      // The negated comparison also rejects NaN. A distance equal to reach, including the
      // untouched start, is not a hit.
      if (!(std::fabs(out[i]) < *reach)) continue;
      ++hits;
      sum += std::fabs(out[i]);
      shifts = shifts + (probe.place - widen(centroid));
      double turn[3];
      // The turns are taken about centre, from A's centroid to the place found.
      compute_plane_rotation_angles(centre, centroid, detail::to_float(probe.place), turn);
      turns = turns + Vec3{turn[0], turn[1], turn[2]};
    }
    // Outputs are moved in only after every triangle succeeded. On bad_alloc, distances are
    // cleared and the rest keep their preset zeros.
    distances = std::move(out);
    hit_count = hits;
    distance_sum = static_cast<float>(sum);
    const Point3fData shift = detail::to_float(shifts), turn = detail::to_float(turns);
    shift_sum[0] = shift.x, shift_sum[1] = shift.y, shift_sum[2] = shift.z;
    turn_sum[0] = turn.x, turn_sum[1] = turn.y, turn_sum[2] = turn.z;
    return 1;
  } catch (const std::bad_alloc&) {
    distances.clear();
    return -1;
  }
}

void compute_plane_rotation_angles(const Point3fData& centre, const Point3fData& a,
                                   const Point3fData& b, double out[3]) {
  const Vec3 u = widen(a) - widen(centre);
  const Vec3 v = widen(b) - widen(centre);
  // Each plane picks its sense from the cross product of the two projections. For example, u = (0,
  // 1, 0) and v = (0, 0, 1) give a y-z cross of 1 >= 0, so out[0] = +π/2.
  out[0] = plane_turn(u.y, u.z, v.y, v.z, u.y * v.z - u.z * v.y >= 0);
  out[1] = plane_turn(u.z, u.x, v.z, v.x, u.x * v.z - u.z * v.x < 0);
  out[2] = plane_turn(u.x, u.y, v.x, v.y, u.x * v.y - u.y * v.x >= 0);
}

}  // namespace qv
