/*
 * Checks the kernel's point transform and rotation routines against an Eigen reference, where each
 * point p about a centre c must land at c + E·(p − c) and E is the column-vector form of the
 * kernel matrix or of the composed axis rotations. A shared fixture builds four double points and
 * their float copies about an off-origin centre. The tests cover the double, mixed and all-float
 * variants, in-place and aliased output, the transposed form as the inverse of a rotation, the
 * named rotation orders, rotated depths, and worked turn, shift and scale examples. Double results
 * are held to 1e-12, float ones to 1e-5.
 */
#include "kernel/geometry/point_transforms.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kernel/geometry/eigen_oracle.h"
#include "kernel/geometry/matrix.h"
#include "kernel/geometry/point_rotations.h"

namespace qv {
namespace {

using test::to_eigen;

// Compares coordinate by coordinate, so a failure names the axis that is off.
void expect_point(const Point3dData& p, const Eigen::Vector3d& want, double tolerance) {
  EXPECT_NEAR(p.x, want.x(), tolerance);
  EXPECT_NEAR(p.y, want.y(), tolerance);
  EXPECT_NEAR(p.z, want.z(), tolerance);
}

// Widens to double so that float results go through the same check.
void expect_point(const Point3fData& p, const Eigen::Vector3d& want, double tolerance) {
  expect_point(Point3dData{p.x, p.y, p.z}, want, tolerance);
}

// A few points about an off-origin centre, shared by the cases below.
struct PointSet : ::testing::Test {
  // Every coordinate here is exactly representable in float, so the float copies start equal to
  // these, and any float error comes only from the arithmetic.
  const std::vector<Point3dData> points_d{{2, 1, 0}, {-1.5, 4, 2.25}, {0.5, -3, 7}, {1, 1, 1}};
  const Point3dData centre_d{1, -2, 0.5};
  std::vector<Point3fData> points_f;
  Point3fData centre_f{1, -2, 0.5};

  // gtest builds a fresh fixture for each test, so points_f is refilled from empty and always
  // holds exactly four points.
  void SetUp() override {
    for (const auto& p : points_d) {
      points_f.push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    }
  }
  // The routines take an int count, hence the cast.
  int n() const { return static_cast<int>(points_d.size()); }
};

// A general (not orthogonal) matrix with junk outside the 3x3, which must
// be ignored.
Matrix4dData general_matrix() {
  Matrix4dData m;
  // Column 3 and row 3 are all 9; if any routine read them, results would move by multiples of 9
  // and fail even the float tolerance.
  const double v[4][4] = {{1.5, -0.25, 2, 9}, {0.5, 3, -1, 9}, {-2, 0.75, 1.25, 9}, {9, 9, 9, 9}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) m.m[r][c] = v[r][c];
  }
  return m;
}

// Narrows entry by entry for the *_f variants, which take a float matrix.
Matrix4fData narrow(const Matrix4dData& d) {
  Matrix4fData f;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) f.m[r][c] = static_cast<float>(d.m[r][c]);
  }
  return f;
}

TEST_F(PointSet, MatrixApplicationMatchesTheRowVectorProduct) {
  const Matrix4dData m = general_matrix();
  const Eigen::Matrix3d e = to_eigen(m);
  const Eigen::Vector3d c = to_eigen(centre_d);
  // By the row-vector product, point (1, 1, 1) has offset (0, 3, 0.5), which M turns into 3·row1 +
  // 0.5·row2 = (0.5, 9.375, −2.375); adding c gives (1.5, 7.375, −1.875).
  auto want = [&](int k) -> Eigen::Vector3d { return c + e * (to_eigen(points_d[k]) - c); };

  std::vector<Point3dData> out_d(n());
  transform_points_d(m, n(), points_d.data(), centre_d, out_d.data());
  std::vector<Point3dData> in_place_d = points_d;
  transform_points_in_place_d(m, centre_d, n(), in_place_d.data());
  std::vector<Point3fData> out_f(n()), out_ff(n());
  // This mixed form applies the double matrix to float points, while the _f form below uses the
  // narrowed matrix.
  transform_points(m, n(), points_f.data(), centre_f, out_f.data());
  transform_points_f(narrow(m), n(), points_f.data(), centre_f, out_ff.data());
  std::vector<Point3fData> in_place_f = points_f, in_place_ff = points_f;
  transform_points_in_place(m, centre_f, n(), in_place_f.data());
  transform_points_in_place_f(narrow(m), centre_f, n(), in_place_ff.data());
  for (int k = 0; k < n(); ++k) {
    SCOPED_TRACE(k);
    expect_point(out_d[k], want(k), 1e-12);
    expect_point(in_place_d[k], want(k), 1e-12);
    expect_point(out_f[k], want(k), 1e-5);
    expect_point(out_ff[k], want(k), 1e-5);
    expect_point(in_place_f[k], want(k), 1e-5);
    expect_point(in_place_ff[k], want(k), 1e-5);
  }

  // The transposed form puts the matrix on the left.
  transform_points_transposed_d(m, n(), points_d.data(), centre_d, out_d.data());
  // Against Eigen this is e's transpose, which is M itself in column-vector form.
  for (int k = 0; k < n(); ++k) expect_point(out_d[k], c + e.transpose() * (to_eigen(points_d[k]) - c), 1e-12);
}

// The aliased call must match the separate one exactly (EXPECT_EQ, not NEAR), so each point must
// be read in full before its slot is written.
TEST_F(PointSet, OutputMayBeTheInputArray) {
  const Matrix4dData m = general_matrix();
  std::vector<Point3dData> apart(n()), same = points_d;
  transform_points_d(m, n(), points_d.data(), centre_d, apart.data());
  transform_points_d(m, n(), same.data(), centre_d, same.data());
  std::vector<Point3fData> apart_f(n()), same_f = points_f;
  // The angles are 10, 20 and 30 degrees about x, y and z.
  rotate_points_xyz(n(), points_f.data(), centre_f, 10, 20, 30, apart_f.data());
  rotate_points_xyz(n(), same_f.data(), centre_f, 10, 20, 30, same_f.data());
  for (int k = 0; k < n(); ++k) {
    EXPECT_EQ(same[k].x, apart[k].x);
    EXPECT_EQ(same[k].y, apart[k].y);
    EXPECT_EQ(same[k].z, apart[k].z);
    EXPECT_EQ(same_f[k].z, apart_f[k].z);
    EXPECT_EQ(same_f[k].x, apart_f[k].x);
  }
}

// For an orthogonal matrix the transpose is the inverse, so applying the transposed form after the
// plain one must restore every point; the fixed seed 7 makes the 20 rotations the same on each
// run.
TEST_F(PointSet, TransposedUndoesARotation) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 20; ++trial) {
    const Matrix4dData m = test::random_rotation(rng);
    std::vector<Point3dData> turned(n()), back(n());
    transform_points_d(m, n(), points_d.data(), centre_d, turned.data());
    transform_points_transposed_d(m, n(), turned.data(), centre_d, back.data());
    for (int k = 0; k < n(); ++k) expect_point(back[k], to_eigen(points_d[k]), 1e-12);
  }
}

// Each rotate_points_* against Eigen's axis-angle rotations, composed in
// the order the name gives. Angles x = 23, y = -71, z = 140, factor 2.5.
TEST_F(PointSet, AngleRotationsMatchEigen) {
  // The angles are in degrees, as the worked example below shows: a 90 turn about z takes offset
  // (1, 0) to (0, 1).
  constexpr double x = 23, y = -71, z = 140, s = 2.5;
  using Float = std::function<void(int, const Point3fData*, const Point3fData&, Point3fData*)>;
  using Double = std::function<void(int, const Point3dData*, const Point3dData&, Point3dData*)>;
  using test::turn_x, test::turn_y, test::turn_z;
  // The lambdas take auto parameters so that one body fits the float or double signature of its
  // std::function.
  struct Case {
    const char* name;
    Float plain;
    Double twin;
    Eigen::Matrix3d oracle;  // column-vector form: the first-acting rotation on the right
  } cases[] = {
      {"x", [](int n, auto p, auto& c, auto o) { rotate_points_x(n, p, c, x, o); },
       [](int n, auto p, auto& c, auto o) { rotate_points_x_d(n, p, c, x, o); }, turn_x(x)},
      {"y", [](int n, auto p, auto& c, auto o) { rotate_points_y(n, p, c, y, o); },
       [](int n, auto p, auto& c, auto o) { rotate_points_y_d(n, p, c, y, o); }, turn_y(y)},
      {"z", [](int n, auto p, auto& c, auto o) { rotate_points_z(n, p, c, z, o); },
       [](int n, auto p, auto& c, auto o) { rotate_points_z_d(n, p, c, z, o); }, turn_z(z)},
      {"xy", [](int n, auto p, auto& c, auto o) { rotate_points_xy(n, p, c, x, y, o); },
       [](int n, auto p, auto& c, auto o) { rotate_points_xy_d(n, p, c, x, y, o); }, turn_y(y) * turn_x(x)},
      {"yx", [](int n, auto p, auto& c, auto o) { rotate_points_yx(n, p, c, x, y, o); },
       [](int n, auto p, auto& c, auto o) { rotate_points_yx_d(n, p, c, x, y, o); }, turn_x(x) * turn_y(y)},
      {"zx", [](int n, auto p, auto& c, auto o) { rotate_points_zx(n, p, c, x, z, o); },
       [](int n, auto p, auto& c, auto o) { rotate_points_zx_d(n, p, c, x, z, o); }, turn_x(x) * turn_z(z)},
      {"zy", [](int n, auto p, auto& c, auto o) { rotate_points_zy(n, p, c, y, z, o); },
       [](int n, auto p, auto& c, auto o) { rotate_points_zy_d(n, p, c, y, z, o); }, turn_y(y) * turn_z(z)},
      {"xyz", [](int n, auto p, auto& c, auto o) { rotate_points_xyz(n, p, c, x, y, z, o); },
       [](int n, auto p, auto& c, auto o) { rotate_points_xyz_d(n, p, c, x, y, z, o); },
       turn_z(z) * turn_y(y) * turn_x(x)},
      {"xy_scale", [](int n, auto p, auto& c, auto o) { rotate_points_xy_scale(n, p, c, x, y, s, o); },
       [](int n, auto p, auto& c, auto o) { rotate_points_xy_scale_d(n, p, c, x, y, s, o); },
       s * turn_y(y) * turn_x(x)},
  };
  const Eigen::Vector3d c = to_eigen(centre_d);
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    std::vector<Point3fData> out_f(n());
    std::vector<Point3dData> out_d(n());
    t.plain(n(), points_f.data(), centre_f, out_f.data());
    t.twin(n(), points_d.data(), centre_d, out_d.data());
    for (int k = 0; k < n(); ++k) {
      // The double result is the reference for both precisions, and only the tolerance differs.
      const Eigen::Vector3d want = c + t.oracle * (to_eigen(points_d[k]) - c);
      expect_point(out_d[k], want, 1e-12);
      expect_point(out_f[k], want, 1e-5);
    }
  }
}

TEST(PointRotations, WorkedExamples) {
  const Point3fData in[1] = {{2, 1, 0}};
  Point3fData out[1];
  // Offset (1, 0, 0) turns to (0, 1, 0), and adding the centre (1, 1, 0) gives (1, 2, 0).
  rotate_points_z(1, in, {1, 1, 0}, 90, out);
  expect_point(out[0], {1, 2, 0}, 1e-6);
  EXPECT_EQ(in[0].x, 2);  // the input is untouched
  EXPECT_EQ(in[0].y, 1);

  const Point3fData p[1] = {{2, 1, 1}};
  // With both angles 0, the offset (1, 0, 0) is only scaled by 2 to (2, 0, 0), and adding the
  // centre gives (3, 1, 1) exactly, hence tolerance 0.
  rotate_points_xy_scale(1, p, {1, 1, 1}, 0, 0, 2, out);
  expect_point(out[0], {3, 1, 1}, 0);

  // n = 0 writes nothing.
  Point3fData untouched{7, 7, 7};
  rotate_points_x(0, in, {0, 0, 0}, 30, &untouched);
  EXPECT_EQ(untouched.x, 7);
}

TEST_F(PointSet, RotatedDepthsAreTheTurnedZRelativeToTheCentre) {
  std::vector<float> depth(n()), negated(n());
  // With both angles 0 the depth is the plain z offset from the centre; the centre's z is not
  // added back.
  compute_rotated_depths(n(), points_f.data(), centre_f, 0, 0, depth.data());
  for (int k = 0; k < n(); ++k) EXPECT_FLOAT_EQ(depth[k], points_f[k].z - centre_f.z);

  constexpr double x = 35, y = -120;
  compute_rotated_depths(n(), points_f.data(), centre_f, x, y, depth.data());
  compute_rotated_depths_negated(n(), points_f.data(), centre_f, x, y, negated.data());
  const Eigen::Vector3d c = to_eigen(centre_d);
  for (int k = 0; k < n(); ++k) {
    const Eigen::Vector3d offset = to_eigen(points_d[k]) - c;
    // Ry(y) acts first, then Rx(x); the negated form turns by -y, then -x.
    EXPECT_NEAR(depth[k], (test::turn_x(x) * test::turn_y(y) * offset).z(), 1e-5);
    EXPECT_NEAR(negated[k], (test::turn_x(-x) * test::turn_y(-y) * offset).z(), 1e-5);
  }
}

TEST(PointMoves, TurnShiftAndScale) {
  // Row 0 is (0, 1, 0) and row 1 is (−1, 0, 0), so under the row-vector product x goes to y.
  Matrix4dData rz;  // Rz(90): (1, 0, 0) -> (0, 1, 0)
  make_identity_matrix_d(&rz);
  rz.m[0][0] = rz.m[1][1] = 0;
  rz.m[0][1] = 1;
  rz.m[1][0] = -1;
  const Point3fData points[2] = {{2, 1, 0}, {1, 1, 5}};
  const Point3fData centre{1, 1, 0}, shift{10, 20, 30};
  Point3fData out[2];

  rotate_translate_points(2, points, narrow(rz), shift, centre, out);
  // Point (2, 1, 0) has offset (1, 0, 0), which turns to (0, 1, 0); adding the centre and the
  // shift gives (11, 22, 30). Point (1, 1, 5) has an offset on z only, which the turn leaves
  // alone, giving (11, 21, 35).
  expect_point(out[0], {11, 22, 30}, 1e-6);
  expect_point(out[1], {11, 21, 35}, 1e-6);
  // This form takes the double matrix with float points and gives the same result.
  rotate_translate_points_d(2, points, rz, {10, 20, 30}, {1, 1, 0}, out);
  expect_point(out[0], {11, 22, 30}, 1e-6);

  // (c + shift) + ((p - c)·M)·factor; a factor of 1 is a plain turn and shift.
  rotate_scale_translate_points(2, points, narrow(rz), shift, 3, centre, out);
  // The turned offset (0, 1, 0) is scaled by 3 to (0, 3, 0), and (11, 21, 30) + (0, 3, 0) = (11,
  // 24, 30).
  expect_point(out[0], {11, 24, 30}, 1e-6);
  expect_point(out[1], {11, 21, 45}, 1e-6);
  rotate_scale_translate_points(2, points, narrow(rz), shift, 1, centre, out);
  expect_point(out[1], {11, 21, 35}, 1e-6);

  Point3fData scaled[2] = {{2, 1, 0}, {1, 1, 5}};
  // Scaling is in place about the centre: offset (1, 0, 0) doubles to give (3, 1, 0), and offset
  // (0, 0, 5) doubles to give (1, 1, 10).
  scale_points(2, scaled, centre, 2);
  expect_point(scaled[0], {3, 1, 0}, 0);
  expect_point(scaled[1], {1, 1, 10}, 0);
  const float factors[3] = {-1, 4, 0.5f};
  Point3fData per_axis[1] = {{3, 2, 4}};
  scale_points_per_axis(1, per_axis, centre, factors);
  // Offset (2, 1, 4) times (−1, 4, 0.5) is (−2, 4, 2), and adding the centre (1, 1, 0) gives (−1,
  // 5, 2).
  expect_point(per_axis[0], {-1, 5, 2}, 0);
}

}  // namespace
}  // namespace qv
