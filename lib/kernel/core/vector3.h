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
inline double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3& u, const Vec3& w) {
  return {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
}

inline Point3fData to_float(const Vec3& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
inline Point3dData to_double(const Vec3& v) { return {v.x, v.y, v.z}; }

}  // namespace qv::detail
