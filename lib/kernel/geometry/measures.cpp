/*
 * Widens every input point to the double Vec3, computes there and rounds only the stored result;
 * only centroids sum in the point type. Lengths, unit vectors and normals test a squared length
 * against a limit before any square root, and fall back to 0, a preset or -1 when it fails.
 * Volumes and quality ratios build on the base triangle (nodes 1-3) and the apex offset from node
 * 1. Nodal areas first link each node to its subset entries, then spread each qualifying
 * triangle's third along those links.
 */
#include "kernel/geometry/measures.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "kernel/core/constants.h"
#include "kernel/core/vector3.h"

namespace qv {

using detail::Vec3;
using detail::widen;

namespace {

// The volume constant as the suite has always used it (ten threes).
constexpr double kOneThird = 0.3333333333;

// Testing the square first returns an exact 0 for tiny lengths rather than a tiny root.
double length_or_zero(const Vec3& v) {
  const double squared = dot(v, v);
  return squared < kMinSquaredLength ? 0.0 : std::sqrt(squared);
}

// v / |v| when |v|^2 is not below `limit`; false otherwise. Each component
// is divided by the length: a product with its reciprocal rounds twice.
bool unit(const Vec3& v, double limit, Vec3* out) {
  const double squared = dot(v, v);
  if (squared < limit) return false;
  *out = v / std::sqrt(squared);
  return true;
}

// *out = v / |v| in the point type of out and 1; -1 with *out = (0, 0, 1)
// when |v|^2 is below `limit`.
template <class P>
int unit_or_preset(const Vec3& v, double limit, P* out) {
  using Scalar = decltype(P::x);
  *out = {0, 0, 1};
  Vec3 u;
  // *out already holds (0, 0, 1), so a failed test leaves that preset for the caller.
  if (!unit(v, limit, &u)) return -1;
  *out = {static_cast<Scalar>(u.x), static_cast<Scalar>(u.y), static_cast<Scalar>(u.z)};
  return 1;
}

// Unit normal (p1 - p0) x (p2 - p1); false when degenerate.
template <class P>
bool triangle_normal(const P* t, Vec3* out) {
  // (p1 - p0) x (p2 - p1) equals (p1 - p0) x (p2 - p0), since a vector crossed with itself is
  // zero; (0,0,0), (1,0,0), (0,1,0) gives (1,0,0) x (-1,1,0) = (0,0,1).
  const Vec3 p0 = widen(t[0]), p1 = widen(t[1]), p2 = widen(t[2]);
  return unit(cross(p1 - p0, p2 - p1), kMinSquaredLength, out);
}

// The radicand |u|^2 |w|^2 - (u.w)^2 equals |u x w|^2, four times the squared area, so no cross
// product is formed; u = (1,0,0), w = (0,1,0) gives 1 and area 0.5. The threshold applies to the
// radicand, not to the area.
double triangle_area(const Point3fData* t) {
  const Vec3 p0 = widen(t[0]);
  const Vec3 u = widen(t[1]) - p0;
  const Vec3 w = widen(t[2]) - p0;
  const double uw = dot(u, w);
  const double radicand = dot(u, u) * dot(w, w) - uw * uw;
  return radicand >= kMinSquaredLength ? 0.5 * std::sqrt(radicand) : 0.0;
}

// Mean of n points, summed in the point type.
template <class P>
P centroid(int n, const P* points) {
  // Sums in the point's own scalar, so float points accumulate in float; (0,0,0) and (2,0,0) give
  // (1,0,0).
  if (n <= 0) return {0, 0, 0};
  P sum{0, 0, 0};
  for (int k = 0; k < n; ++k) {
    sum.x += points[k].x;
    sum.y += points[k].y;
    sum.z += points[k].z;
  }
  return {sum.x / n, sum.y / n, sum.z / n};
}

// Both corners start at the first point, so no infinite sentinels are needed; box must hold two
// points.
template <class P>
void bounding_box(int n, const P* points, P* box) {
  if (n <= 0) {
    box[0] = {-1, -1, -1};
    box[1] = {1, 1, 1};
    return;
  }
  box[0] = box[1] = points[0];
  for (int k = 1; k < n; ++k) {
    const P& p = points[k];
    if (p.x < box[0].x) box[0].x = p.x;
    if (p.y < box[0].y) box[0].y = p.y;
    if (p.z < box[0].z) box[0].z = p.z;
    if (p.x > box[1].x) box[1].x = p.x;
    if (p.y > box[1].y) box[1].y = p.y;
    if (p.z > box[1].z) box[1].z = p.z;
  }
}

template <class P>
P box_centre(int n, const P* points) {
  if (n <= 0) return {0, 0, 0};
  P box[2];
  bounding_box(n, points, box);
  const Vec3 mid = (widen(box[0]) + widen(box[1])) * 0.5;
  return {static_cast<decltype(P::x)>(mid.x), static_cast<decltype(P::x)>(mid.y),
          static_cast<decltype(P::x)>(mid.z)};
}

}  // namespace

void compute_distance(const Point3fData& a, const Point3fData& b, float* out) {
  *out = static_cast<float>(length_or_zero(widen(b) - widen(a)));
}

void compute_distance_d(const Point3dData& a, const Point3dData& b, double* out) {
  *out = length_or_zero(widen(b) - widen(a));
}

void compute_distance_fd(const Point3fData& a, const Point3fData& b, double* out) {
  *out = length_or_zero(widen(b) - widen(a));
}

void compute_length(const Point3fData& v, float* out) { *out = static_cast<float>(length_or_zero(widen(v))); }

void compute_length_d(const Point3dData& v, double* out) { *out = length_or_zero(widen(v)); }

int normalise_vector(const Point3fData& v, Point3fData* out) {
  return unit_or_preset(widen(v), kMinSquaredLength, out);
}

int normalise_vector_d(const Point3dData& v, Point3dData* out) {
  return unit_or_preset(widen(v), kMinSquaredLength, out);
}

// Directions test against kMinDirectionLimit, a separate limit from the kMinSquaredLength that
// normalise_vector uses.
int compute_unit_direction(const Point3fData& a, const Point3fData& b, Point3fData* out) {
  return unit_or_preset(widen(b) - widen(a), kMinDirectionLimit, out);
}

int compute_unit_direction_d(const Point3dData& a, const Point3dData& b, Point3dData* out) {
  return unit_or_preset(widen(b) - widen(a), kMinDirectionLimit, out);
}

// The unit vector goes straight from double to the double output, so float inputs never round the
// direction to float.
int compute_unit_direction_fd(const Point3fData& a, const Point3fData& b, Point3dData* out) {
  return unit_or_preset(widen(b) - widen(a), kMinDirectionLimit, out);
}

// Unlike unit_or_preset, *out is written only on success, so a degenerate triangle leaves it as
// the caller had it.
int compute_triangle_normal(const Point3fData* triangle, Point3fData* out) {
  Vec3 n;
  if (!triangle_normal(triangle, &n)) return -1;
  *out = detail::to_float(n);
  return 1;
}

int compute_triangle_normal_d(const Point3dData* triangle, PlaneData* out) {
  Vec3 n;
  if (!triangle_normal(triangle, &n)) return -1;
  out->a = n.x;
  out->b = n.y;
  out->c = n.z;
  return 1;
}

int compute_triangle_normal_fd(const Point3fData* triangle, Point3dData* out) {
  Vec3 n;
  if (!triangle_normal(triangle, &n)) return -1;
  *out = detail::to_double(n);
  return 1;
}

void compute_triangle_area(const Point3fData* triangle, float* out) {
  *out = static_cast<float>(triangle_area(triangle));
}

void compute_triangle_area_fd(const Point3fData* triangle, double* out) { *out = triangle_area(triangle); }

// Corners are copied into a local array because triangle_area reads three consecutive points; the
// sum is kept in double.
void compute_surface_area(int triangle_count, const int32_t* triangles, const Point3fData* points,
                          double* out) {
  *out = 0.0;
  for (int t = 0; t < triangle_count; ++t) {
    const int32_t* ids = triangles + static_cast<std::ptrdiff_t>(t) * 3;
    const Point3fData corners[3] = {points[ids[0]], points[ids[1]], points[ids[2]]};
    *out += triangle_area(corners);
  }
}

int compute_plane_distance(const Point3fData& point, const Point3fData* triangle, float* out) {
  return compute_plane_distances(1, &point, triangle, out);
}

int compute_plane_distances(int n, const Point3fData* points, const Point3fData* triangle, float* out) {
  // Zeroing before the normal test means a degenerate triangle returns -1 with every output 0; max
  // keeps a negative n from forming a reversed range.
  std::fill(out, out + std::max(n, 0), 0.0f);
  Vec3 normal;
  if (!triangle_normal(triangle, &normal)) return -1;
  // Distances are measured from the second vertex: triangle (0,0,0), (1,0,0), (0,1,0) has normal
  // (0,0,1), so point (5,5,2) gives (4,5,2)·(0,0,1) = 2.
  const Vec3 origin = widen(triangle[1]);
  for (int k = 0; k < n; ++k) out[k] = static_cast<float>(dot(widen(points[k]) - origin, normal));
  return 1;
}

void compute_centroid(int n, const Point3fData* points, Point3fData* out) { *out = centroid(n, points); }

void compute_centroid_d(int n, const Point3dData* points, Point3dData* out) { *out = centroid(n, points); }

void compute_bounding_box(int n, const Point3fData* points, Point3fData* box) { bounding_box(n, points, box); }

void compute_bounding_box_d(int n, const Point3dData* points, Point3dData* box) {
  bounding_box(n, points, box);
}

void compute_box_centre(int n, const Point3fData* points, Point3fData* out) { *out = box_centre(n, points); }

void compute_box_centre_d(int n, const Point3dData* points, Point3dData* out) {
  *out = box_centre(n, points);
}

// Volume = base area x |normal . (node0 - node1)| x kOneThird, the area rounded to float first.
// Base (0,0,0), (1,0,0), (0,1,0) with apex (0,0,3): 0.5 x 3 x 0.3333333333 = 0.49999999995.
int compute_tetra_volume(const Point3fData* tetrahedron, double* out) {
  *out = 0.0;
  const float base_area = static_cast<float>(triangle_area(tetrahedron + 1));
  Vec3 normal;
  if (!triangle_normal(tetrahedron + 1, &normal)) return -1;
  const Vec3 apex = widen(tetrahedron[0]) - widen(tetrahedron[1]);
  if (dot(apex, apex) < kMinSquaredLength) return -1;
  *out = base_area * std::fabs(dot(normal, apex)) * kOneThird;
  return 1;
}

void compute_total_volume(int tetra_count, const int32_t* tetrahedra, const Point3fData* points,
                          double* out) {
  *out = 0.0;
  for (int t = 0; t < tetra_count; ++t) {
    const int32_t* ids = tetrahedra + static_cast<std::ptrdiff_t>(t) * 4;
    const Point3fData nodes[4] = {points[ids[0]], points[ids[1]], points[ids[2]], points[ids[3]]};
    double volume;
    // The return value is not checked: a degenerate tetrahedron leaves the preset 0 in volume, so
    // it adds nothing.
    compute_tetra_volume(nodes, &volume);
    *out += volume;
  }
}

void compute_triangle_quality(const Point3fData* triangle, float* area, float* ratio) {
  const Vec3 p0 = widen(triangle[0]), p1 = widen(triangle[1]), p2 = widen(triangle[2]);
  // Edge k is opposite vertex k, so length[k] is Heron's a, b or c and height k drops from vertex
  // k.
  const Vec3 edges[3] = {p2 - p1, p2 - p0, p1 - p0};  // a, b, c: opposite p0, p1, p2
  double length[3];
  for (int k = 0; k < 3; ++k) length[k] = std::sqrt(dot(edges[k], edges[k]));
  const double s = (length[0] + length[1] + length[2]) / 2;
  const double q = s * (s - length[0]) * (s - length[1]) * (s - length[2]);
  const double heron = q >= kMinSquaredLength ? std::sqrt(q) : 0.0;
  *area = static_cast<float>(heron);

  double highest = 0.0;
  double lowest = 0.0;
  for (int k = 0; k < 3; ++k) {
    // Height k = 2·area / length[k]; a near-zero edge gets height 0 instead of a division. A 3-4-5
    // triangle (area 6) has heights 4, 3 and 2.4, ratio 5/3; a zero lowest height makes the ratio
    // 100.
    const double height = dot(edges[k], edges[k]) < kMinSquaredLength ? 0.0 : 2 * heron / length[k];
    highest = k == 0 ? height : std::max(highest, height);
    lowest = k == 0 ? height : std::min(lowest, height);
  }
  *ratio = lowest < kMinSquaredLength ? 100.0f : static_cast<float>(highest / lowest);
}

// Outputs are preset first and written only after every check passes, so each -1 return keeps
// volume 0 and ratio 100.
int compute_tetra_quality(const Point3fData* tetrahedron, float* volume, float* ratio) {
  *volume = 0.0f;
  *ratio = 100.0f;
  Point3fData normal;
  // This normal is the float-rounded one, widened again below, while compute_tetra_volume uses the
  // double normal, so the two volumes may differ by that rounding.
  if (compute_triangle_normal(tetrahedron + 1, &normal) != 1) return -1;
  const Vec3 apex = widen(tetrahedron[0]) - widen(tetrahedron[1]);
  if (dot(apex, apex) < kMinSquaredLength) return -1;
  const float base_area = static_cast<float>(triangle_area(tetrahedron + 1));
  const double tetra_volume = base_area * std::fabs(dot(widen(normal), apex)) * kOneThird;

  static constexpr int kEdges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {2, 3}, {3, 1}};
  double longest = 0.0;
  double shortest = 0.0;
  for (int k = 0; k < 6; ++k) {
    const Vec3 edge = widen(tetrahedron[kEdges[k][1]]) - widen(tetrahedron[kEdges[k][0]]);
    const double squared = dot(edge, edge);
    if (squared < kMinSquaredLength) return -1;
    const double length = std::sqrt(squared);
    longest = k == 0 ? length : std::max(longest, length);
    shortest = k == 0 ? length : std::min(shortest, length);
  }
  *volume = static_cast<float>(tetra_volume);
  *ratio = static_cast<float>(longest / shortest);
  return 1;
}

int compute_nodal_areas(int node_count, int triangle_count, const Point3fData* points,
                        const int32_t* triangles, int n, const int32_t* subset, double* shares,
                        double* total) {
  *total = 0.0;
  std::fill(shares, shares + std::max(n, 0), 0.0);
  if (node_count <= 0 || triangle_count <= 0 || n <= 0) return 1;
  const auto is_node = [node_count](int32_t id) { return id >= 0 && id < node_count; };
  if (!std::all_of(subset, subset + n, is_node)) return -1;
  try {
    // For each node its subset entries, in ascending order: first_entry[id]
    // then next_entry[j]; -1 ends a chain (and marks a node not in the set).
    std::vector<int32_t> first_entry(node_count, -1);
    std::vector<int32_t> next_entry(n);
    // Walking j downward and pushing each entry on the front leaves every chain ascending. Subset
    // {4, 7, 4} gives first_entry[4] = 0, next_entry[0] = 2, next_entry[2] = -1, first_entry[7] =
    // 1, so duplicate entries each get their own share.
    for (int j = n - 1; j >= 0; --j) {
      next_entry[j] = first_entry[subset[j]];
      first_entry[subset[j]] = j;
    }
    std::vector<float> sums(n, 0.0f);
    for (int t = 0; t < triangle_count; ++t) {
      const int32_t* ids = triangles + static_cast<std::ptrdiff_t>(t) * 3;
      // A bad triangle id returns -1 mid-loop; shares are still zero because sums are copied out
      // only at the end.
      if (!std::all_of(ids, ids + 3, is_node)) return -1;
      if (first_entry[ids[0]] < 0 || first_entry[ids[1]] < 0 || first_entry[ids[2]] < 0) continue;
      const Point3fData corners[3] = {points[ids[0]], points[ids[1]], points[ids[2]]};
      // The third is formed and summed in float; only the total is accumulated in double.
      const float share = static_cast<float>(triangle_area(corners)) * (1.0f / 3.0f);
      for (int k = 0; k < 3; ++k) {
        for (int32_t j = first_entry[ids[k]]; j >= 0; j = next_entry[j]) sums[j] += share;
      }
    }
    double sum = 0.0;
    for (int j = 0; j < n; ++j) sum += sums[j];
    std::copy(sums.begin(), sums.end(), shares);
    *total = sum;
    return 1;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

}  // namespace qv
