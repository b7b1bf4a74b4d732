/*
 * Applies matrices to point arrays about a centre. Every public entry point ends in one generic
 * loop: it widens each point to double, runs a per-point formula and rounds the result once into
 * the point type. turn_about holds the shared row-vector form c + (p - c)·M + shift. The
 * float-matrix entry points widen the matrix before the loop, and the in-place ones pass the same
 * array as input and output. The transposed, scaled and per-axis variants give map_points formulas
 * of their own.
 */
#include "kernel/geometry/point_transforms.h"

#include "kernel/core/vector3.h"
#include "kernel/geometry/matrix_convert.h"

namespace qv {

using detail::Vec3;
using detail::widen;

namespace {

// out[k] = f(points[k]) for k < n, worked in double and rounded once into
// the point type. Each point is read whole before its output is written,
// so out may be points itself.
template <class P, class F>
void map_points(int n, const P* points, P* out, F f) {
  // Rounding happens only here, so the sums and products inside f stay in double. With n <= 0 the
  // loop writes nothing.
  for (int k = 0; k < n; ++k) out[k] = detail::to_point<P>(f(widen(points[k])));
}

// c + (p - c)·M + shift for every point.
template <class P>
void turn_about(const Matrix4dData& m, const Vec3& centre, const Vec3& shift, int n, const P* points, P* out) {
  // Example: centre (1, 0, 0), M with first row (0, 1, 0), p (2, 0, 0). The offset (1, 0, 0) times
  // M is (0, 1, 0), so p' is (1, 1, 0).
  map_points(n, points, out, [&](const Vec3& p) { return centre + detail::row_times(p - centre, m) + shift; });
}

// The zero shift lets the unshifted transforms share turn_about with the shifted ones.
constexpr Vec3 kNoShift{0, 0, 0};

}  // namespace

void transform_points_in_place(const Matrix4dData& m, const Point3fData& centre, int n, Point3fData* points) {
  // The same array is both input and output. This is valid because map_points reads each point
  // whole before writing its result.
  turn_about(m, widen(centre), kNoShift, n, points, points);
}

void transform_points_in_place_f(const Matrix4fData& m, const Point3fData& centre, int n, Point3fData* points) {
  // The float matrix is widened once, before the loop, so every product is formed in double.
  turn_about(detail::widen(m), widen(centre), kNoShift, n, points, points);
}

void transform_points_in_place_d(const Matrix4dData& m, const Point3dData& centre, int n, Point3dData* points) {
  turn_about(m, widen(centre), kNoShift, n, points, points);
}

void transform_points(const Matrix4dData& m, int n, const Point3fData* points, const Point3fData& centre,
                      Point3fData* out) {
  turn_about(m, widen(centre), kNoShift, n, points, out);
}

void transform_points_f(const Matrix4fData& m, int n, const Point3fData* points, const Point3fData& centre,
                        Point3fData* out) {
  turn_about(detail::widen(m), widen(centre), kNoShift, n, points, out);
}

void transform_points_d(const Matrix4dData& m, int n, const Point3dData* points, const Point3dData& centre,
                        Point3dData* out) {
  turn_about(m, widen(centre), kNoShift, n, points, out);
}

void transform_points_transposed_d(const Matrix4dData& m, int n, const Point3dData* points,
                                   const Point3dData& centre, Point3dData* out) {
  const Vec3 c = widen(centre);
  // matrix_times puts the matrix on the left, M·(p - c), which equals the offset times the
  // transpose of M. No shift is added.
  map_points(n, points, out, [&](const Vec3& p) { return c + detail::matrix_times(m, p - c); });
}

void rotate_translate_points(int n, const Point3fData* points, const Matrix4fData& m, const Point3fData& shift,
                             const Point3fData& centre, Point3fData* out) {
  turn_about(detail::widen(m), widen(centre), widen(shift), n, points, out);
}

void rotate_translate_points_d(int n, const Point3fData* points, const Matrix4dData& m, const Point3dData& shift,
                               const Point3dData& centre, Point3fData* out) {
  turn_about(m, widen(centre), widen(shift), n, points, out);
}

void rotate_scale_translate_points(int n, const Point3fData* points, const Matrix4fData& m,
                                   const Point3fData& shift, float factor, const Point3fData& centre,
                                   Point3fData* out) {
  const Matrix4dData md = detail::widen(m);
  const Vec3 c = widen(centre);
  // Centre and shift are summed once, outside the loop. Only the turned offset is scaled: a factor
  // of 0 sends every point to c + shift.
  const Vec3 base = c + widen(shift);
  map_points(n, points, out, [&](const Vec3& p) { return base + detail::row_times(p - c, md) * factor; });
}

void scale_points(int n, Point3fData* points, const Point3fData& centre, float factor) {
  const Vec3 c = widen(centre);
  // Example: factor 2 about centre (1, 1, 1) moves (2, 1, 1) to (1, 1, 1) + (1, 0, 0)·2 = (3, 1,
  // 1).
  map_points(n, points, points, [&](const Vec3& p) { return c + (p - c) * factor; });
}

void scale_points_per_axis(int n, Point3fData* points, const Point3fData& centre, const float* factors) {
  const Vec3 c = widen(centre);
  map_points(n, points, points, [&](const Vec3& p) {
    // factors must hold three values, and each axis is scaled on its own. A negative factor
    // mirrors that coordinate through the centre.
    return Vec3{c.x + (p.x - c.x) * factors[0], c.y + (p.y - c.y) * factors[1], c.z + (p.z - c.z) * factors[2]};
  });
}

}  // namespace qv
