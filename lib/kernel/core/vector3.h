// Double-precision 3-vector arithmetic shared by the kernel's sources: float
// points are widened here so differences and sums of squares are formed in
// double before a result is rounded back.
#pragma once

#include "kernel/core/records.h"

namespace qv::detail {

struct Vec3 {
  double x, y, z;
};

inline Vec3 widen(const Point3fData& p) { return {p.x, p.y, p.z}; }
inline Vec3 widen(const Point3dData& p) { return {p.x, p.y, p.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator*(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator/(const Vec3& a, double s) { return {a.x / s, a.y / s, a.z / s}; }
inline double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3& u, const Vec3& w) {
  return {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
}

// v·M for the row vector v, upper-left 3x3 only.
inline Vec3 row_times(const Vec3& v, const Matrix4dData& m) {
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

// M·v for the column vector v, upper-left 3x3 only.
inline Vec3 matrix_times(const Matrix4dData& m, const Vec3& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

inline Point3fData to_float(const Vec3& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
inline Point3dData to_double(const Vec3& v) { return {v.x, v.y, v.z}; }

// v stored in the point type P (rounded once for a float point).
template <class P>
P to_point(const Vec3& v) {
  using Scalar = decltype(P::x);
  return {static_cast<Scalar>(v.x), static_cast<Scalar>(v.y), static_cast<Scalar>(v.z)};
}

}  // namespace qv::detail
