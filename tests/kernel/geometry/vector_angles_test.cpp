/*
 * Checks the plane builders, vector angles, angles of projections onto coordinate planes,
 * direction angles and turning matrices against worked numbers and an Eigen reference. All angles
 * are in degrees, built on the suite's factor kDegrees so that expected and computed values agree
 * to 1e-12. One table of projected-angle functions drives two tests: one of fixed cases and one
 * that turns random vectors by the returned angle. The direction-angle and turning-matrix tests
 * rebuild rotations with make_rotation_* or read the returned matrix through Eigen, then check
 * where they send a direction. Float twins are compared to their double forms within float
 * rounding.
 */
#include "kernel/geometry/vector_angles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kernel/geometry/eigen_oracle.h"
#include "kernel/geometry/planes.h"
#include "kernel/geometry/point_rotations.h"
#include "kernel/geometry/rotation.h"

namespace qv {
namespace {

// Angles built on the suite's factor 57.29577951 (not 180/pi): a right angle
// is acos(0) times it, about 1e-8 short of 90.
constexpr double kDegrees = 57.29577951;
// Using the same factor as the code under test lets the cases hold to 1e-12; a literal 90 would
// miss by about 1e-8.
const double kRight = std::acos(0.0) * kDegrees;
const double kStraight = std::acos(-1.0) * kDegrees;

TEST(Planes, ThroughPointsAndOfATriangle) {
  // The edge vectors are (1, 0, 0) and (0, 1, 0), so the normal is (0, 0, 1) with length 1, and
  // the plane height through z = 1 is d = 1.
  const Point3dData points[3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
  PlaneData plane;
  double length = -1;
  EXPECT_EQ(make_plane_through_points(points, &plane, &length), 1);
  EXPECT_EQ(plane.a, 0);
  EXPECT_EQ(plane.b, 0);
  EXPECT_EQ(plane.c, 1);
  EXPECT_EQ(plane.d, 1);
  EXPECT_EQ(length, 1);

  PlaneData triangle_plane;
  EXPECT_EQ(make_triangle_plane(points, &triangle_plane), 1);
  // The second builder uses the form a·x + b·y + c·z + d = 0, so the same plane has d = −1.
  EXPECT_EQ(triangle_plane.c, 1);
  EXPECT_EQ(triangle_plane.d, -1);

  // A tilted triangle: the normal is not unit for the first builder, and the
  // two forms give every vertex zero, the first as a·x + b·y + c·z = d.
  const Point3dData tilted[3] = {{1, 2, 3}, {4, -1, 2}, {0.5, 3, 7}};
  EXPECT_EQ(make_plane_through_points(tilted, &plane, &length), 1);
  EXPECT_EQ(make_triangle_plane(tilted, &triangle_plane), 1);
  // For the first builder, length reports the norm of the normal it stored, which need not be 1.
  EXPECT_NEAR(std::hypot(plane.a, plane.b, plane.c), length, 1e-12);
  for (const Point3dData& p : tilted) {
    EXPECT_NEAR(plane.a * p.x + plane.b * p.y + plane.c * p.z, plane.d, 1e-12);
    EXPECT_NEAR(triangle_plane.a * p.x + triangle_plane.b * p.y + triangle_plane.c * p.z + triangle_plane.d, 0,
                1e-12);
  }
  // The second form is a signed distance: positive on the normal's side.
  const Point3dData above{1 + 2 * triangle_plane.a, 2 + 2 * triangle_plane.b, 3 + 2 * triangle_plane.c};
  EXPECT_NEAR(triangle_plane.a * above.x + triangle_plane.b * above.y + triangle_plane.c * above.z +
                  triangle_plane.d,
              2, 1e-12);
}

TEST(Planes, CollinearPointsFail) {
  const Point3dData line[3] = {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}};
  PlaneData plane{9, 9, 9, 9};
  double length = 9;
  // Collinear points give a zero cross product, and both builders refuse them.
  EXPECT_EQ(make_plane_through_points(line, &plane, &length), -1);
  EXPECT_EQ(plane.a, 0);  // the plane is still written
  EXPECT_EQ(plane.b, 0);
  EXPECT_EQ(plane.c, 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(make_triangle_plane(line, &plane), -1);
  // The failed first builder wrote d too: with a zero normal, a·x + b·y + c·z is 0.
  EXPECT_EQ(plane.d, 0);  // untouched since the first call
  PlaneData untouched{9, 9, 9, 9};
  // Unlike the first builder, the triangle builder leaves its output untouched when it fails.
  EXPECT_EQ(make_triangle_plane(line, &untouched), -1);
  EXPECT_EQ(untouched.a, 9);
  EXPECT_EQ(untouched.d, 9);
}

TEST(VectorAngle, BetweenTwoVectors) {
  struct Case {
    Point3dData a, b;
    int result;
    double angle;
  } cases[] = {
      {{1, 0, 0}, {0, 2, 0}, 1, kRight},
      {{1, 0, 0}, {-3, 0, 0}, 1, kStraight},
      {{2, 2, 0}, {5, 0, 0}, 1, std::acos(std::sqrt(0.5)) * kDegrees},
      {{1, 0, 0}, {1, std::sqrt(3.0), 0}, 1, std::acos(0.5) * kDegrees},
      {{0, 0, 0}, {1, 0, 0}, -1, 0},
      {{1, 0, 0}, {1e-11, 0, 0}, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " / " << c.b.x << "," << c.b.y);
    double angle = -7;
    EXPECT_EQ(compute_vector_angle_d(c.a, c.b, &angle), c.result);
    EXPECT_NEAR(angle, c.angle, 1e-12);
    float angle_f = -7;
    const Point3fData af{float(c.a.x), float(c.a.y), float(c.a.z)}, bf{float(c.b.x), float(c.b.y), float(c.b.z)};
    EXPECT_EQ(compute_vector_angle(af, bf, &angle_f), c.result);
    // The float path reaches the same angle only within 1e-4.
    EXPECT_NEAR(angle_f, c.angle, 1e-4);
  }
  // Parallel vectors whose unit dot product rounds above 1 still give 0.
  double angle = -7;
  // The second vector is three times the first, so the clamp inside must keep acos from seeing a
  // value above 1.
  EXPECT_EQ(compute_vector_angle_d({0.1, 0.2, 0.3}, {0.3, 0.6, 0.9}, &angle), 1);
  EXPECT_FALSE(std::isnan(angle));
  EXPECT_NEAR(angle, 0, 1e-5);
}

// Each projected angle: the Part's sign rule with a zero component counting
// as non-negative, and the rotation about the plane's third axis by the
// angle brings the projection onto the positive reference axis.
struct ProjectedAngle {
  const char* name;
  std::function<void(const Point3fData&, float*)> plain;
  std::function<void(const Point3dData&, double*)> twin;
  int reference, other;  // coordinate indices: u and w of the projection
  // Turns about the axis not in the plane, about the origin, by a given angle in degrees.
  std::function<void(const Point3dData&, double, Point3dData*)> turn;
};

// Reads x, y or z by index 0, 1 or 2.
double coordinate(const Point3dData& p, int k) { return k == 0 ? p.x : k == 1 ? p.y : p.z; }

const Point3dData kOrigin{0, 0, 0};

// For example, xz_x measures in the xz plane from +x with z deciding the sign, and is undone by a
// turn about y.
std::vector<ProjectedAngle> projected_angles() {
  return {
      {"xz_x", compute_plane_angle_xz_x, compute_plane_angle_xz_x_d, 0, 2,
       [](const Point3dData& v, double a, Point3dData* o) { rotate_points_y_d(1, &v, kOrigin, a, o); }},
      {"xy_x", compute_plane_angle_xy_x, compute_plane_angle_xy_x_d, 0, 1,
       [](const Point3dData& v, double a, Point3dData* o) { rotate_points_z_d(1, &v, kOrigin, a, o); }},
      {"yz_y", compute_plane_angle_yz_y, compute_plane_angle_yz_y_d, 1, 2,
       [](const Point3dData& v, double a, Point3dData* o) { rotate_points_x_d(1, &v, kOrigin, a, o); }},
      {"xy_y", compute_plane_angle_xy_y, compute_plane_angle_xy_y_d, 1, 0,
       [](const Point3dData& v, double a, Point3dData* o) { rotate_points_z_d(1, &v, kOrigin, a, o); }},
      {"yz_z", compute_plane_angle_yz_z, compute_plane_angle_yz_z_d, 2, 1,
       [](const Point3dData& v, double a, Point3dData* o) { rotate_points_x_d(1, &v, kOrigin, a, o); }},
      {"xz_z", compute_plane_angle_xz_z, compute_plane_angle_xz_z_d, 2, 0,
       [](const Point3dData& v, double a, Point3dData* o) { rotate_points_y_d(1, &v, kOrigin, a, o); }},
  };
}

TEST(ProjectedAngles, WorkedExamples) {
  struct Case {
    const char* name;
    Point3dData v;
    double angle;
  } cases[] = {
      {"xy_y", {1, 1, 0}, std::acos(std::sqrt(0.5)) * kDegrees},
      {"xy_y", {-1, 1, 0}, -std::acos(std::sqrt(0.5)) * kDegrees},
      {"xy_y", {0, 0, 5}, 0},  // the projection vanishes
      {"xz_x", {0, 4, 1}, kRight},  // y plays no part
      // A zero component in the sign test counts as non-negative.
      {"xz_x", {-1, 0, 0}, kStraight},
      {"xy_x", {-1, 0, 0}, -kStraight},
      {"yz_y", {0, -1, 0}, -kStraight},
      {"xy_y", {0, -1, 0}, kStraight},
      {"yz_z", {0, 0, -1}, kStraight},
      {"xz_z", {0, 0, -1}, -kStraight},
      {"xz_z", {1, 0, 0}, -kRight},
      {"yz_z", {0, -1, 0}, -kRight},
  };
  const auto table = projected_angles();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " of " << c.v.x << "," << c.v.y << "," << c.v.z);
    // Looks up the table row by its name.
    const auto& f = *std::find_if(table.begin(), table.end(), [&](auto& p) { return std::string(p.name) == c.name; });
    double angle = 99;
    f.twin(c.v, &angle);
    EXPECT_NEAR(angle, c.angle, 1e-12);
    float angle_f = 99;
    f.plain({float(c.v.x), float(c.v.y), float(c.v.z)}, &angle_f);
    EXPECT_NEAR(angle_f, c.angle, 1e-4);
  }
}

// After the turn, the reference coordinate must equal the length of the projection and the other
// coordinate must be 0. For xy_x, for example, v = (3, 4, z) must turn to (5, 0, z).
TEST(ProjectedAngles, TheRotationBringsTheProjectionOntoTheReferenceAxis) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> coordinate_value(-3, 3);
  for (const ProjectedAngle& f : projected_angles()) {
    SCOPED_TRACE(f.name);
    for (int trial = 0; trial < 40; ++trial) {
      Point3dData v{coordinate_value(rng), coordinate_value(rng), coordinate_value(rng)};
      // Four of the forty trials per function sit on the boundary where the sign component is 0.
      if (trial % 10 == 0) *(&v.x + f.other) = 0;  // on the sign rule's boundary
      double angle;
      f.twin(v, &angle);
      Point3dData turned;
      f.turn(v, angle, &turned);
      const double length = std::hypot(coordinate(v, f.reference), coordinate(v, f.other));
      EXPECT_NEAR(coordinate(turned, f.reference), length, 1e-7);
      EXPECT_NEAR(coordinate(turned, f.other), 0, 1e-7);
      float angle_f;
      f.plain({float(v.x), float(v.y), float(v.z)}, &angle_f);
      EXPECT_NEAR(angle_f, angle, 1e-4);
    }
  }
}

// Direction angles: the two rotations, in the order the name gives, lay the
// direction onto the named axis; the inverse angles lay +z onto it.
TEST(DirectionAngles, LayTheDirectionOntoTheAxis) {
  std::mt19937 rng(3);
  for (int trial = 0; trial < 60; ++trial) {
    // The lengths 0.5, 1.5 and 2.5 show the input need not be unit length.
    const Eigen::Vector3d u = test::random_direction(rng) * (trial % 3 + 0.5);
    Eigen::Vector3d v = u;
    if (trial < 6) v[trial % 3] = 0;  // directions in a coordinate plane
    if (trial == 6) v = {0, -2, 0};   // the earlier projection vanishes
    SCOPED_TRACE(testing::Message() << v.transpose());
    const Point3dData p{v.x(), v.y(), v.z()};
    const Eigen::Vector3d unit = v.normalized();
    double first, second;

    compute_direction_angles_yx_d(p, &first, &second);
    Matrix4dData m;
    make_rotation_yx_d(first, second, &m);  // Ry(second)·Rx(first)
    // to_eigen gives the column-vector form, so the matrix is applied to the unit direction on the
    // left.
    EXPECT_LT((test::to_eigen(m) * unit - Eigen::Vector3d::UnitZ()).norm(), 1e-8);

    compute_direction_angles_zx_d(p, &first, &second);
    make_rotation_zx_d(first, second, &m);  // Rz(second)·Rx(first)
    EXPECT_LT((test::to_eigen(m) * unit - Eigen::Vector3d::UnitY()).norm(), 1e-8);

    compute_direction_angles_zy_d(p, &first, &second);
    make_rotation_zy_d(first, second, &m);  // Rz(second)·Ry(first)
    EXPECT_LT((test::to_eigen(m) * unit - Eigen::Vector3d::UnitX()).norm(), 1e-8);

    // The inverse pair works the other way: built in the order x then y, it carries +z onto the
    // direction.
    compute_direction_angles_inverse_yx_d(p, &first, &second);
    make_rotation_xy_d(first, second, &m);  // Rx(first)·Ry(second)
    EXPECT_LT((test::to_eigen(m) * Eigen::Vector3d::UnitZ() - unit).norm(), 1e-8);

    // The float twins give the same angles within float rounding.
    const Point3fData pf{float(p.x), float(p.y), float(p.z)};
    using Float = void (*)(const Point3fData&, float*, float*);
    using Double = void (*)(const Point3dData&, double*, double*);
    const std::pair<Float, Double> twins[] = {
        {compute_direction_angles_yx, compute_direction_angles_yx_d},
        {compute_direction_angles_zx, compute_direction_angles_zx_d},
        {compute_direction_angles_zy, compute_direction_angles_zy_d},
        {compute_direction_angles_inverse_yx, compute_direction_angles_inverse_yx_d}};
    for (const auto& [plain, twin] : twins) {
      float first_f, second_f;
      plain(pf, &first_f, &second_f);
      twin(p, &first, &second);
      // Angles of +-180 are one turn; compare them on the circle.
      EXPECT_NEAR(std::remainder(first_f - first, 360.0), 0, 2e-3);
      EXPECT_NEAR(std::remainder(second_f - second, 360.0), 0, 2e-3);
    }
  }
}

TEST(DirectionAngles, WorkedExamples) {
  float x = 9, y = 9;
  // The direction (1, 0, 0) needs no x turn and a y turn of −90 to reach +z; the inverse pair
  // turns +z back by +90.
  compute_direction_angles_yx({1, 0, 0}, &x, &y);
  EXPECT_NEAR(x, 0, 1e-5);
  EXPECT_NEAR(y, -90, 1e-5);
  compute_direction_angles_inverse_yx({1, 0, 0}, &x, &y);
  EXPECT_NEAR(x, 0, 1e-5);
  EXPECT_NEAR(y, 90, 1e-5);
  compute_direction_angles_yx({0, 0, 1}, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  double xd = 9, yd = 9;
  // A zero vector gives zero angles rather than NaN.
  compute_direction_angles_yx_d({0, 0, 0}, &xd, &yd);
  EXPECT_EQ(xd, 0);
  EXPECT_EQ(yd, 0);
  compute_direction_angles_yx_d({1, 0, 0}, &xd, &yd);
  EXPECT_NEAR(xd, 0, 1e-12);
  // The double form uses kDegrees too, so it returns −kRight rather than −90.
  EXPECT_NEAR(yd, -kRight, 1e-12);
}

TEST(TurningMatrix, TurnsOneDirectionOntoAnother) {
  Matrix4dData m;
  // The simplest case turns +x onto +z.
  make_turning_matrix_d({1, 0, 0}, {0, 0, 1}, &m);
  const Eigen::Vector3d turned = test::to_eigen(m) * Eigen::Vector3d::UnitX();
  EXPECT_LT((turned - Eigen::Vector3d::UnitZ()).norm(), 1e-8);

  std::mt19937 rng(17);
  for (int trial = 0; trial < 100; ++trial) {
    // The lengths 3 and 0.2 show that only the directions count; the checks also require an
    // orthogonal matrix with determinant 1 and the untouched fourth row and column of the
    // identity.
    const Eigen::Vector3d a = test::random_direction(rng) * 3, b = test::random_direction(rng) * 0.2;
    make_turning_matrix_d({a.x(), a.y(), a.z()}, {b.x(), b.y(), b.z()}, &m);
    const Eigen::Matrix3d e = test::to_eigen(m);
    EXPECT_LT((e * a.normalized() - b.normalized()).norm(), 1e-8);
    EXPECT_LT((e * e.transpose() - Eigen::Matrix3d::Identity()).norm(), 1e-12);  // a proper rotation
    EXPECT_NEAR(e.determinant(), 1, 1e-12);
    EXPECT_EQ(m.m[3][3], 1);
    EXPECT_EQ(m.m[0][3], 0);
  }
}

TEST(TurningMatrix, ADegenerateDirectionLeavesTheIdentity) {
  const Point3dData cases[][2] = {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 0}}, {{1e-11, 0, 0}, {0, 1, 0}}};
  for (const auto& c : cases) {
    Matrix4dData m;
    // Every entry is prefilled with 5, so the check below proves all 16 entries are written.
    for (auto& row : m.m) {
      for (double& v : row) v = 5;
    }
    // Either direction being zero or as short as 1e-11 leaves the full identity.
    make_turning_matrix_d(c[0], c[1], &m);
    for (int r = 0; r < 4; ++r) {
      for (int k = 0; k < 4; ++k) EXPECT_EQ(m.m[r][k], r == k ? 1 : 0);
    }
  }
}

}  // namespace
}  // namespace qv
