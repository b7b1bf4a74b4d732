// Eigen as an independent oracle for the kernel's rotations. The kernel
// treats points as row vectors (p' = p·M, A·B applies A first); Eigen as
// column vectors, so a kernel matrix is the transpose of Eigen's and a
// product A·B is Eigen's B * A.
#pragma once

#include <Eigen/Geometry>
#include <random>

#include "kernel/core/records.h"

namespace qv::test {

// The kernel's own degree factor, so the oracle turns by the same angle.
inline double radians(double degrees) { return degrees * 0.01745329251; }

// Column-vector rotations about one axis by an angle in degrees.
inline Eigen::Matrix3d turn_x(double degrees) {
  return Eigen::AngleAxisd(radians(degrees), Eigen::Vector3d::UnitX()).toRotationMatrix();
}
inline Eigen::Matrix3d turn_y(double degrees) {
  return Eigen::AngleAxisd(radians(degrees), Eigen::Vector3d::UnitY()).toRotationMatrix();
}
inline Eigen::Matrix3d turn_z(double degrees) {
  return Eigen::AngleAxisd(radians(degrees), Eigen::Vector3d::UnitZ()).toRotationMatrix();
}

inline Eigen::Vector3d to_eigen(const Point3dData& p) { return {p.x, p.y, p.z}; }
inline Eigen::Vector3d to_eigen(const Point3fData& p) { return {p.x, p.y, p.z}; }

// The Eigen (column-vector) form of a kernel matrix's upper-left 3x3.
inline Eigen::Matrix3d to_eigen(const Matrix4dData& m) {
  Eigen::Matrix3d e;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) e(c, r) = m.m[r][c];
  }
  return e;
}
inline Eigen::Matrix3d to_eigen(const Matrix4fData& m) {
  Eigen::Matrix3d e;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) e(c, r) = m.m[r][c];
  }
  return e;
}

// A random direction (uniform on the sphere) from a seeded generator.
inline Eigen::Vector3d random_direction(std::mt19937& rng) {
  std::normal_distribution<double> normal;
  Eigen::Vector3d v;
  do {
    v = {normal(rng), normal(rng), normal(rng)};
  } while (v.squaredNorm() < 1e-6);
  return v.normalized();
}

// A random rotation, in kernel (row-vector) form, the fourth row and column
// as in the identity.
inline Matrix4dData random_rotation(std::mt19937& rng) {
  std::uniform_real_distribution<double> angle(-180, 180);
  const Eigen::Matrix3d e = Eigen::AngleAxisd(radians(angle(rng)), random_direction(rng)).toRotationMatrix();
  Matrix4dData m{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m.m[r][c] = e(c, r);
  }
  m.m[3][3] = 1;
  return m;
}

}  // namespace qv::test
