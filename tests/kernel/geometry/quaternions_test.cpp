#include "kernel/geometry/quaternions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kernel/geometry/eigen_oracle.h"
#include "kernel/geometry/matrix.h"
#include "kernel/geometry/rotation.h"

namespace qv {
namespace {

QuaternionData from_eigen(const Eigen::Quaterniond& q) {
  return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
          static_cast<float>(q.w())};
}

// A kernel (row-vector) float matrix from an Eigen rotation.
Matrix4fData from_eigen(const Eigen::Matrix3d& e) {
  Matrix4fData m{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m.m[r][c] = static_cast<float>(e(c, r));
  }
  m.m[3][3] = 1;
  return m;
}

// q and -q are one rotation: the distance to the nearer of the two.
double distance_up_to_sign(const QuaternionData& q, const Eigen::Quaterniond& want) {
  const Eigen::Vector4d a{q.x, q.y, q.z, q.w}, b = want.coeffs();  // Eigen's order is x, y, z, w too
  return std::min((a - b).norm(), (a + b).norm());
}

Eigen::Quaterniond random_quaternion(std::mt19937& rng) {
  std::uniform_real_distribution<double> angle(-180, 180);
  return Eigen::Quaterniond(Eigen::AngleAxisd(test::radians(angle(rng)), test::random_direction(rng)));
}

TEST(QuaternionMatrix, WorkedExamples) {
  Matrix4fData m;
  for (const QuaternionData q : {QuaternionData{0, 0, 0, 1}, QuaternionData{0, 0, 0, 0}}) {
    make_matrix_from_quaternion(q, &m);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[r][c], r == c ? 1 : 0);
    }
  }
  make_matrix_from_quaternion({0, 0, 0.7071068f, 0.7071068f}, &m);
  Matrix4fData rz;
  make_rotation_z(90, &rz);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], rz.m[r][c], 1e-6) << r << "," << c;
  }
  // (1, 0, 0)·M = (0, 1, 0): the first row.
  EXPECT_NEAR(m.m[0][1], 1, 1e-6);
}

// The matrix of q is the transpose of Eigen's column-vector matrix; a
// non-unit q gives the matrix of its unit form.
TEST(QuaternionMatrix, MatchesEigenForRandomRotations) {
  std::mt19937 rng(23);
  for (int trial = 0; trial < 50; ++trial) {
    const Eigen::Quaterniond q = random_quaternion(rng);
    const double scale = trial % 2 ? 1.0 : 0.25 + trial * 0.1;
    Eigen::Quaterniond scaled = q;
    scaled.coeffs() *= scale;
    Matrix4fData m;
    make_matrix_from_quaternion(from_eigen(scaled), &m);
    EXPECT_LT((test::to_eigen(m) - q.toRotationMatrix()).cwiseAbs().maxCoeff(), 1e-6);
    EXPECT_EQ(m.m[3][3], 1);
    EXPECT_EQ(m.m[0][3], 0);
    EXPECT_EQ(m.m[3][0], 0);
  }
}

TEST(QuaternionOfMatrix, WorkedExamplesOnEachBranch) {
  Matrix4fData m;
  make_rotation_z(90, &m);
  QuaternionData q;
  make_quaternion_from_matrix(m, &q);  // trace branch
  EXPECT_NEAR(q.x, 0, 1e-7);
  EXPECT_NEAR(q.y, 0, 1e-7);
  EXPECT_NEAR(q.z, 0.7071068, 1e-7);
  EXPECT_NEAR(q.w, 0.7071068, 1e-7);

  make_rotation_x(180, &m);  // diagonal branch, largest entry m00
  make_quaternion_from_matrix(m, &q);
  EXPECT_NEAR(q.x, 1, 1e-7);
  EXPECT_NEAR(q.y, 0, 1e-7);
  EXPECT_NEAR(q.z, 0, 1e-7);
  EXPECT_NEAR(q.w, 0, 1e-7);

  // Half turns about y and z take the other two diagonal entries.
  make_rotation_y(180, &m);
  make_quaternion_from_matrix(m, &q);
  EXPECT_NEAR(std::fabs(q.y), 1, 1e-7);
  make_rotation_z(180, &m);
  make_quaternion_from_matrix(m, &q);
  EXPECT_NEAR(std::fabs(q.z), 1, 1e-7);
}

// Round trips through Eigen, with turns near a half turn about random
// axes so that every branch is taken; q and -q count as equal.
TEST(QuaternionOfMatrix, MatchesEigenOnEveryBranch) {
  std::mt19937 rng(29);
  std::uniform_real_distribution<double> near_half_turn(150, 180);
  for (int trial = 0; trial < 60; ++trial) {
    Eigen::Quaterniond want = random_quaternion(rng);
    if (trial % 2) {
      Eigen::Vector3d axis = test::random_direction(rng);
      axis[trial % 3] *= 4;  // lean toward one axis, so its diagonal entry is the largest
      want = Eigen::AngleAxisd(test::radians(near_half_turn(rng)), axis.normalized());
    }
    QuaternionData q;
    make_quaternion_from_matrix(from_eigen(want.toRotationMatrix()), &q);
    EXPECT_LT(distance_up_to_sign(q, want), 2e-6) << want.coeffs().transpose();
  }
}

TEST(QuaternionOfMatrix, ANonRotationGivesTheIdentityNotNaN) {
  // Trace below 1 and a vanishing root on the diagonal branch.
  Matrix4fData m;
  make_identity_matrix(&m);
  m.m[3][3] = -3;
  QuaternionData q{9, 9, 9, 9};
  make_quaternion_from_matrix(m, &q);
  EXPECT_EQ(q.x, 0);
  EXPECT_EQ(q.y, 0);
  EXPECT_EQ(q.z, 0);
  EXPECT_EQ(q.w, 1);
  // A zero matrix still has a root on that branch (i = 1, root 1).
  Matrix4fData zero{};
  make_quaternion_from_matrix(zero, &q);
  EXPECT_EQ(q.x, 0);
  EXPECT_EQ(q.y, 0.5f);
  EXPECT_EQ(q.z, 0);
  EXPECT_EQ(q.w, 0);
}

TEST(QuaternionBlend, WorkedExamples) {
  const QuaternionData a{0, 0, 0, 1}, b{0, 0, 1, 0};
  QuaternionData out;
  interpolate_quaternions(a, b, 0.5f, &out);  // spherical branch
  EXPECT_NEAR(out.x, 0, 1e-7);
  EXPECT_NEAR(out.y, 0, 1e-7);
  EXPECT_NEAR(out.z, 0.7071068, 1e-6);
  EXPECT_NEAR(out.w, 0.7071068, 1e-6);
  interpolate_quaternions(a, b, 0, &out);
  EXPECT_NEAR(out.w, 1, 1e-6);
  interpolate_quaternions(a, b, 1, &out);
  EXPECT_NEAR(out.z, 1, 1e-6);

  // q and -q: the shorter arc is no arc at all.
  const QuaternionData q{0.5f, -0.5f, 0.5f, 0.5f}, minus_q{-0.5f, 0.5f, -0.5f, -0.5f};
  for (float t : {0.0f, 0.3f, 1.0f}) {
    interpolate_quaternions(q, minus_q, t, &out);
    EXPECT_FLOAT_EQ(out.x, q.x);
    EXPECT_FLOAT_EQ(out.y, q.y);
    EXPECT_FLOAT_EQ(out.z, q.z);
    EXPECT_FLOAT_EQ(out.w, q.w);
  }

  // Close keys blend linearly and are not renormalised.
  const QuaternionData near_b{0, std::sin(0.2f), 0, std::cos(0.2f)};  // dot with a: cos 0.2 > 0.95
  interpolate_quaternions(a, near_b, 0.5f, &out);
  EXPECT_FLOAT_EQ(out.y, 0.5f * near_b.y);
  EXPECT_FLOAT_EQ(out.w, 0.5f * (1 + near_b.w));
  EXPECT_LT(out.y * out.y + out.w * out.w, 1 - 1e-4);

  // The output may be one of the keys.
  QuaternionData in_place = a;
  interpolate_quaternions(in_place, b, 0.5f, &in_place);
  EXPECT_NEAR(in_place.z, 0.7071068, 1e-6);
}

// Away from the linear branch the blend is Eigen's slerp, which also takes
// the shorter arc.
TEST(QuaternionBlend, MatchesEigenSlerp) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> fraction(0, 1);
  int compared = 0;
  while (compared < 50) {
    const Eigen::Quaterniond a = random_quaternion(rng), b = random_quaternion(rng);
    if (std::fabs(a.dot(b)) >= 0.9) continue;  // keep clear of the linear branch
    ++compared;
    const double t = fraction(rng);
    QuaternionData out;
    interpolate_quaternions(from_eigen(a), from_eigen(b), static_cast<float>(t), &out);
    const Eigen::Quaterniond want = a.slerp(t, b);
    const Eigen::Vector4d got{out.x, out.y, out.z, out.w};
    EXPECT_LT((got - want.coeffs()).norm(), 2e-6) << "t = " << t;
  }
}

}  // namespace
}  // namespace qv
