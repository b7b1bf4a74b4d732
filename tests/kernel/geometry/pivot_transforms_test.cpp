/*
 * Checks transforms about a pivot: float points turned by a rotation about a pivot and then
 * shifted, a double segment mapped the same way and reduced to a unit direction plus two angles,
 * and composition of rotation matrices that also turns a point. Random rotations come from the
 * oracle with fixed seeds, so every run sees the same cases. Expected points are formed with
 * Eigen, independently of the code under test.
 */
#include "kernel/geometry/pivot_transforms.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kernel/geometry/eigen_oracle.h"
#include "kernel/geometry/matrix.h"
#include "kernel/geometry/rotation.h"

namespace qv {
namespace {

Matrix4dData identity() {
  Matrix4dData m;
  make_identity_matrix_d(&m);
  return m;
}

TEST(PivotTransform, IdentityMatrixOnlyShifts) {
  std::vector<Point3fData> points{{0, 0, 0}, {5, 5, 5}, {-2, 3, 8}};
  const std::vector<Point3fData> before = points;
  // With the identity the pivot cancels, since (p − c) + c = p, leaving only the (1, 0, 0) shift,
  // which is exact.
  transform_points_3x4(identity(), {1, 0, 0}, {5, 5, 5}, 3, points.data());
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(points[k].x, before[k].x + 1);
    EXPECT_EQ(points[k].y, before[k].y);
    EXPECT_EQ(points[k].z, before[k].z);
  }
}

// p' = c + (p - c)·M + t, and its inverse is the transform with the
// transposed rotation about c + t, shifted by -t: chained, the points come
// back.
TEST(PivotTransform, ChainedWithItsInverseGivesBackThePoints) {
  std::mt19937 rng(41);
  std::uniform_real_distribution<double> coordinate(-10, 10);
  for (int trial = 0; trial < 20; ++trial) {
    // The inverse of a rotation is its transpose, built here in the upper-left 3x3 of an identity.
    const Matrix4dData m = test::random_rotation(rng);
    Matrix4dData inverse = identity();
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) inverse.m[r][c] = m.m[c][r];
    }
    const Point3dData pivot{coordinate(rng), coordinate(rng), coordinate(rng)};
    const Point3dData shift{coordinate(rng), coordinate(rng), coordinate(rng)};
    std::vector<Point3fData> points(5);
    for (auto& p : points) {
      p = {static_cast<float>(coordinate(rng)), static_cast<float>(coordinate(rng)),
           static_cast<float>(coordinate(rng))};
    }
    const std::vector<Point3fData> before = points;

    transform_points_3x4(m, shift, pivot, 5, points.data());
    const Eigen::Vector3d c = test::to_eigen(pivot), t = test::to_eigen(shift);
    for (int k = 0; k < 5; ++k) {
      // Eigen multiplies the oracle's matrix by a column vector; the expectation mirrors the
      // row-vector formula above.
      const Eigen::Vector3d want = c + test::to_eigen(m) * (test::to_eigen(before[k]) - c) + t;
      EXPECT_LT((test::to_eigen(points[k]) - want).norm(), 1e-5);
    }
    // After the first pass the pivot sits at c + t, so the inverse turns about that point and then
    // takes t back off.
    transform_points_3x4(inverse, {-shift.x, -shift.y, -shift.z},
                         {pivot.x + shift.x, pivot.y + shift.y, pivot.z + shift.z}, 5, points.data());
    for (int k = 0; k < 5; ++k) EXPECT_LT((test::to_eigen(points[k]) - test::to_eigen(before[k])).norm(), 1e-5);
  }
}

TEST(PivotTransform, SegmentGivesMappedEndsDirectionAndAngles) {
  Matrix4dData rz;
  make_rotation_z_d(90, &rz);
  // (1, 0, 0)-(1, 0, 2) about (1, 0, 0), turned by Rz(90) and shifted by
  // (0, 0, 1): the ends become (1, 0, 1) and (1, 0, 3), the direction +z.
  double segment[6] = {1, 0, 0, 1, 0, 2};
  double direction[3] = {9, 9, 9}, x = 9, y = 9;
  // The arguments are the matrix, shift and pivot, then the segment's two ends transformed in
  // place, then the unit direction and the two angles as outputs.
  transform_segment_3x4(rz, {0, 0, 1}, {1, 0, 0}, segment, direction, &x, &y);
  const double ends[6] = {1, 0, 1, 1, 0, 3};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(segment[k], ends[k], 1e-6) << k;
  EXPECT_NEAR(direction[0], 0, 1e-6);
  EXPECT_NEAR(direction[1], 0, 1e-6);
  EXPECT_NEAR(direction[2], 1, 1e-6);
  // A segment already along +z gives zero angles.
  EXPECT_NEAR(x, 0, 1e-4);
  EXPECT_NEAR(y, 0, 1e-4);

  // A segment along +x after the turn: the yx angles lay it onto +z.
  double along_y[6] = {0, 0, 0, 0, 3, 0};
  transform_segment_3x4(rz, {0, 0, 0}, {0, 0, 0}, along_y, direction, &x, &y);  // (0, 3, 0) -> (-3, 0, 0)
  EXPECT_NEAR(along_y[3], -3, 1e-6);
  EXPECT_NEAR(direction[0], -1, 1e-6);
  Matrix4dData onto_z;
  // Fed back into the yx builder, the two angles must carry the direction onto +z.
  make_rotation_yx_d(x, y, &onto_z);
  const Eigen::Vector3d turned = test::to_eigen(onto_z) * Eigen::Vector3d(direction[0], direction[1], direction[2]);
  EXPECT_LT((turned - Eigen::Vector3d::UnitZ()).norm(), 1e-5);
}

TEST(PivotTransform, ASegmentWhoseEndsMeetGivesTheDefaultDirection) {
  double segment[6] = {2, 2, 2, 2, 2, 2};
  double direction[3], x = 9, y = 9;
  // Both ends move by the shift to (3, 3, 3). With zero length, the direction falls back to (0, 0,
  // 1) and both angles to 0.
  transform_segment_3x4(identity(), {1, 1, 1}, {0, 0, 0}, segment, direction, &x, &y);
  EXPECT_EQ(segment[0], 3);
  EXPECT_EQ(segment[5], 3);
  EXPECT_EQ(direction[0], 0);
  EXPECT_EQ(direction[1], 0);
  EXPECT_EQ(direction[2], 1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST(PivotTransform, ComposeTurnsThePointAndChainsTheMatrix) {
  std::mt19937 rng(43);
  const Matrix4dData m = test::random_rotation(rng), earlier = test::random_rotation(rng);

  Matrix4dData n = identity();
  double point[3] = {1, 2, 3};
  // Starting from the identity, n becomes exactly M, and the point is turned by M.
  compose_transforms_3x4(m, point, &n);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(n.m[r][c], m.m[r][c]);
  }
  const Eigen::Vector3d want = test::to_eigen(m) * Eigen::Vector3d(1, 2, 3);
  EXPECT_NEAR(point[0], want.x(), 1e-12);
  EXPECT_NEAR(point[1], want.y(), 1e-12);
  EXPECT_NEAR(point[2], want.z(), 1e-12);

  // N = N·M: the earlier rotation acts first. N may be M itself.
  n = earlier;
  compose_transforms_3x4(m, point, &n);
  const Eigen::Matrix3d chained = test::to_eigen(m) * test::to_eigen(earlier);
  EXPECT_LT((test::to_eigen(n) - chained).norm(), 1e-12);
  Matrix4dData self = m;
  // The output aliases the operand, and the result must be M·M.
  compose_transforms_3x4(self, point, &self);
  EXPECT_LT((test::to_eigen(self) - test::to_eigen(m) * test::to_eigen(m)).norm(), 1e-12);
}

}  // namespace
}  // namespace qv
