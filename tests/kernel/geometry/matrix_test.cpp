/*
 * Checks the 4x4 matrix helpers in float and double: identity and scale builders, products, 3x3
 * determinants, minors and inverses, single-axis and chained rotations, Euler-angle read-back, and
 * per-row scaling of the axis rows. Float results are widened to double and compared entry by
 * entry, within a tolerance, against double results built by the same helpers. Points are row
 * vectors multiplied as p·M, so in a product A·B the transform A acts first. Every
 * chained-rotation expectation below is traced that way.
 */
#include "kernel/geometry/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "kernel/geometry/rotation.h"
#include "kernel/geometry/view_matrix.h"

namespace qv {
namespace {

// Returns a fresh double identity, the expected value in every check that a product comes back to
// the identity.
Matrix4dData identity_d() {
  Matrix4dData m;
  make_identity_matrix_d(&m);
  return m;
}

// Compares all sixteen entries, the translation row and the homogeneous corner included. A
// tolerance of 0 demands exact equality, and the streamed row and column name the failing entry.
void expect_near(const Matrix4dData& a, const Matrix4dData& b, double tolerance) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << r << "," << c;
  }
}

// p·M for a row vector p, upper-left 3x3 only.
Point3dData apply(const Point3dData& p, const Matrix4dData& m) {
  // Component c is built from column c. For Rz(90), whose row 0 is (0, 1, 0), the point (1, 0, 0)
  // picks out that row and becomes (0, 1, 0). Row 3 and column 3 are never read.
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0], p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2]};
}

// The 1e-9 margin covers the suite's degree factor: 90 times 0.01745329251 falls about 9e-10 short
// of pi/2, so a cosine at 90 degrees comes out near 9e-10 rather than 0.
void expect_point(const Point3dData& p, double x, double y, double z) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
  EXPECT_NEAR(p.z, z, 1e-9);
}

// Every float is exactly representable as a double, so widened results can still be compared with
// a tolerance of 0.
Matrix4dData widen(const Matrix4fData& f) {
  Matrix4dData d;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) d.m[r][c] = f.m[r][c];
  }
  return d;
}

TEST(MatrixAlgebra, IdentityScaleAndProduct) {
  Matrix4fData f;
  make_identity_matrix(&f);
  expect_near(widen(f), identity_d(), 0);
  Matrix4dData s;
  // The scale is passed as a float; 2.5 and 0.5 are exact in float, so exact equality with the
  // doubles holds. Only the first three diagonal entries take the factor, while m[3][3] stays 1.
  make_scale_matrix_d(2.5f, &s);
  EXPECT_EQ(s.m[0][0], 2.5);
  EXPECT_EQ(s.m[2][2], 2.5);
  EXPECT_EQ(s.m[3][3], 1.0);
  EXPECT_EQ(s.m[0][1], 0.0);
  make_scale_matrix(0.5f, &f);
  EXPECT_EQ(f.m[1][1], 0.5f);
  EXPECT_EQ(f.m[3][3], 1.0f);

  Matrix4dData a, b;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // a holds 0..15 in row order; b is twice the identity with r added in column 3, so column 3
      // of b is (0, 1, 2, 5).
      a.m[r][c] = r * 4 + c;
      b.m[r][c] = (r == c ? 2 : 0) + (c == 3 ? r : 0);
    }
  }
  Matrix4dData ab;
  multiply_matrices_d(a, b, &ab);
  EXPECT_EQ(ab.m[1][0], 8.0);   // row 1 of a times column 0 of b
  // Row 1 of a is (4, 5, 6, 7) and column 3 of b is (0, 1, 2, 5): 0 + 5 + 12 + 35 = 52.
  EXPECT_EQ(ab.m[1][3], 4 * 0 + 5 * 1 + 6 * 2 + 7 * 5.0);
  // The output may be an input.
  Matrix4dData in_place = a;
  // The output aliases the left operand here and the right one below; both must equal the
  // out-of-place product exactly.
  multiply_matrices_d(in_place, b, &in_place);
  expect_near(in_place, ab, 0);
  in_place = b;
  multiply_matrices_d(a, in_place, &in_place);
  expect_near(in_place, ab, 0);

  Matrix4fData fa, fb, fab;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      fa.m[r][c] = static_cast<float>(a.m[r][c]);
      fb.m[r][c] = static_cast<float>(b.m[r][c]);
    }
  }
  multiply_matrices(fa, fb, &fab);
  // All entries are small integers, so the float product is exact and a tolerance of 0 still
  // holds.
  expect_near(widen(fab), ab, 0);
  // Squares in place, with the output aliasing both operands; the 1e-3 tolerance allows for float
  // rounding in the squared entries.
  multiply_matrices(fab, fab, &fab);
  Matrix4dData abab;
  multiply_matrices_d(ab, ab, &abab);
  expect_near(widen(fab), abab, 1e-3);
}

// The 3x3 block sits inside an identity, so row 3 and column 3 stay (0, 0, 0, 1).
TEST(MatrixAlgebra, DeterminantMinorsAndInverse) {
  Matrix4dData m = identity_d();
  const double rows[3][3] = {{2, 1, 0}, {1, 3, 1}, {0, 1, 4}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m.m[r][c] = rows[r][c];
  }
  double det;
  compute_determinant3_d(m, &det);
  // Expanding along row 0: 2·(3·4 − 1·1) − 1·(1·4 − 1·0) + 0 = 22 − 4 = 18.
  EXPECT_DOUBLE_EQ(det, 2 * 11 - 1 * 4);
  double minor;
  compute_minor3_d(m, 0, 0, &minor);
  EXPECT_DOUBLE_EQ(minor, 11);
  // Deleting row 1 and column 2 leaves [[2, 1], [0, 1]], whose determinant is 2.
  compute_minor3_d(m, 1, 2, &minor);
  EXPECT_DOUBLE_EQ(minor, 2 * 1 - 1 * 0);
  // Row index 3 lies outside the 3x3 block, and the minor is expected to come back as exactly 0.
  compute_minor3_d(m, 3, 0, &minor);
  EXPECT_EQ(minor, 0.0);
  Matrix4fData f;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) f.m[r][c] = static_cast<float>(m.m[r][c]);
  }
  float fdet, fminor;
  compute_determinant3(f, &fdet);
  EXPECT_FLOAT_EQ(fdet, 18);
  // Deleting row 2 and column 2 leaves [[2, 1], [1, 3]]: 6 − 1 = 5.
  compute_minor3(f, 2, 2, &fminor);
  EXPECT_FLOAT_EQ(fminor, 5);
}

// The inverse times the matrix is the identity, whichever side: a symmetric
// matrix alone would let a transposed adjugate through.
TEST(MatrixAlgebra, InverseIsTheInverseOnBothSides) {
  // det is the expected determinant. For the non-symmetric case it is 1·(1·1 − 3·0) − 2·(0·1 −
  // 3·4) + 0 = 1 + 24 = 25.
  struct Case {
    const char* what;
    double rows[3][3];
    double det;
  } cases[] = {
      {"symmetric", {{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}, 18},
      {"not symmetric", {{1, 2, 0}, {0, 1, 3}, {4, 0, 1}}, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix4dData m = identity_d();
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 3; ++k) m.m[r][k] = c.rows[r][k];
    }
    m.m[3][0] = 7;  // outside the 3x3: ignored and reset in the inverse
    Matrix4dData inverse;
    double det;
    invert_matrix3_d(m, &inverse, &det);
    EXPECT_DOUBLE_EQ(det, c.det);
    EXPECT_EQ(inverse.m[3][0], 0.0);
    Matrix4dData m3 = m, product;
    // m3 drops the stray 7 so the full 4x4 products can equal the identity. Kept in, it would make
    // row 3 of m3·inverse pick up 7 times row 0 of the inverse.
    m3.m[3][0] = 0;
    multiply_matrices_d(m3, inverse, &product);
    expect_near(product, identity_d(), 1e-12);
    multiply_matrices_d(inverse, m3, &product);
    expect_near(product, identity_d(), 1e-12);

    // In place, and the float twin.
    Matrix4dData same = m;
    // Inverting in place must reproduce the out-of-place inverse exactly.
    invert_matrix3_d(same, &same, &det);
    expect_near(same, inverse, 0);
    Matrix4fData f, finv;
    for (int r = 0; r < 4; ++r) {
      for (int k = 0; k < 4; ++k) f.m[r][k] = static_cast<float>(m.m[r][k]);
    }
    float fdet;
    invert_matrix3(f, &finv, &fdet);
    EXPECT_FLOAT_EQ(fdet, static_cast<float>(c.det));
    // The float inverse only needs to agree with the double one to within 1e-6.
    expect_near(widen(finv), inverse, 1e-6);
  }
}

TEST(MatrixAlgebra, SingularAndDiagonalInverses) {
  Matrix4dData m = identity_d();
  m.m[0][1] = 3;
  // m[2][0] and m[2][1] are already 0 from the identity, so row 2 of the 3x3 block is all zeros
  // and the determinant is 0.
  m.m[2][2] = 0;  // third row zero
  Matrix4dData out;
  // Preset to 5 so the test sees the determinant overwritten with 0. The output matrix is then
  // expected to be exactly the identity.
  double det = 5;
  invert_matrix3_d(m, &out, &det);
  EXPECT_EQ(det, 0.0);
  expect_near(out, identity_d(), 0);

  Matrix4dData diagonal = identity_d();
  diagonal.m[0][0] = 2;
  diagonal.m[1][1] = 4;
  diagonal.m[2][2] = 8;
  invert_matrix3_d(diagonal, &out, &det);
  // 2·4·8 = 64. The inverse of a diagonal block holds the reciprocals and keeps zeros off the
  // diagonal.
  EXPECT_EQ(det, 64.0);
  EXPECT_DOUBLE_EQ(out.m[0][0], 0.5);
  EXPECT_DOUBLE_EQ(out.m[1][1], 0.25);
  EXPECT_DOUBLE_EQ(out.m[2][2], 0.125);
  EXPECT_EQ(out.m[0][1], 0.0);

  // A determinant that only a double holds (1e-60) is 0 as a float: the
  // float inverse is then the identity, as its reported determinant says.
  Matrix4fData tiny;
  make_identity_matrix(&tiny);
  for (int k = 0; k < 3; ++k) tiny.m[k][k] = 1e-20f;
  Matrix4fData tiny_inverse;
  // Preset to 5 for the same reason as in the double case.
  float tiny_det = 5;
  invert_matrix3(tiny, &tiny_inverse, &tiny_det);
  EXPECT_EQ(tiny_det, 0.0f);
  expect_near(widen(tiny_inverse), identity_d(), 0);
}

// Under p·M each 90-degree turn carries one axis to the next, in the order x → y → z → x.
TEST(Rotations, ElementaryRotationsTurnTheAxes) {
  Matrix4dData m;
  make_rotation_z_d(90, &m);
  expect_point(apply({1, 0, 0}, m), 0, 1, 0);
  make_rotation_x_d(90, &m);
  expect_point(apply({0, 1, 0}, m), 0, 0, 1);
  make_rotation_y_d(90, &m);
  expect_point(apply({0, 0, 1}, m), 1, 0, 0);
  // The _fd builder takes a float angle and fills a double matrix; 90 is exact in float, and the
  // same point result is expected.
  make_rotation_x_fd(90.0f, &m);
  expect_point(apply({0, 1, 0}, m), 0, 0, 1);

  // The degree factor is the suite's own 0.01745329251, not pi/180.
  make_rotation_z_d(30, &m);
  // For row vectors, row 0 of Rz is (cos, sin, 0), so m[0][1] is the sine. The inequality shows
  // the two degree factors give different doubles at 30 degrees.
  EXPECT_DOUBLE_EQ(m.m[0][1], std::sin(30 * 0.01745329251));
  EXPECT_NE(m.m[0][1], std::sin(30 * M_PI / 180));

  Matrix4fData f;
  make_rotation_y(90.0f, &f);
  // Ry(90) sends z to x under p·M, so row 2 is (1, 0, 0) and row 0 is (0, 0, −1). The 1e-7 margin
  // covers the float residue.
  EXPECT_NEAR(f.m[2][0], 1.0f, 1e-7);
  EXPECT_NEAR(f.m[0][2], -1.0f, 1e-7);
  EXPECT_EQ(f.m[3][3], 1.0f);
}

// Each builder is wrapped to one signature taking two angles. Single-axis builders ignore the
// second angle, and the float-angle builders narrow 10 and 20, which are exact in float.
TEST(Rotations, EachBuilderTimesItsInverseIsTheIdentity) {
  using Build = std::function<void(double, double, Matrix4dData*)>;
  struct Pair {
    const char* name;
    Build plain, inverse;
  } pairs[] = {
      {"z", [](double a, double, Matrix4dData* m) { make_rotation_z_d(a, m); },
       [](double a, double, Matrix4dData* m) { make_rotation_inverse_z_d(a, m); }},
      {"z_fd", [](double a, double, Matrix4dData* m) { make_rotation_z_fd(float(a), m); },
       [](double a, double, Matrix4dData* m) { make_rotation_inverse_z_fd(float(a), m); }},
      {"xy", [](double a, double b, Matrix4dData* m) { make_rotation_xy_d(a, b, m); },
       [](double a, double b, Matrix4dData* m) { make_rotation_inverse_xy_d(a, b, m); }},
      {"xy_f", [](double a, double b, Matrix4dData* m) { make_rotation_xy(float(a), float(b), m); },
       [](double a, double b, Matrix4dData* m) { make_rotation_inverse_xy(float(a), float(b), m); }},
      {"yx", [](double a, double b, Matrix4dData* m) { make_rotation_yx(float(a), float(b), m); },
       [](double a, double b, Matrix4dData* m) { make_rotation_inverse_yx(float(a), float(b), m); }},
      {"yx_d", [](double a, double b, Matrix4dData* m) { make_rotation_yx_d(a, b, m); },
       [](double a, double b, Matrix4dData* m) { make_rotation_inverse_yx_d(a, b, m); }},
      {"zx", [](double a, double b, Matrix4dData* m) { make_rotation_zx(float(a), float(b), m); },
       [](double a, double b, Matrix4dData* m) { make_rotation_inverse_zx(float(a), float(b), m); }},
      {"zx_d", [](double a, double b, Matrix4dData* m) { make_rotation_zx_d(a, b, m); },
       [](double a, double b, Matrix4dData* m) { make_rotation_inverse_zx_d(a, b, m); }},
      {"zy", [](double a, double b, Matrix4dData* m) { make_rotation_zy(float(a), float(b), m); },
       [](double a, double b, Matrix4dData* m) { make_rotation_inverse_zy(float(a), float(b), m); }},
      {"zy_d", [](double a, double b, Matrix4dData* m) { make_rotation_zy_d(a, b, m); },
       [](double a, double b, Matrix4dData* m) { make_rotation_inverse_zy_d(a, b, m); }},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.name);
    Matrix4dData plain, inverse, product;
    p.plain(10, 20, &plain);
    p.inverse(10, 20, &inverse);
    // Both plain·inverse and inverse·plain must be the identity, so an inverse that works from
    // only one side fails.
    multiply_matrices_d(plain, inverse, &product);
    expect_near(product, identity_d(), 1e-12);
    multiply_matrices_d(inverse, plain, &product);
    expect_near(product, identity_d(), 1e-12);
  }
  // The all-float pair, multiplied in float, gets the looser 1e-6 tolerance.
  Matrix4fData z, inverse_z, product;
  make_rotation_z(30.0f, &z);
  make_rotation_inverse_z(30.0f, &inverse_z);
  multiply_matrices(inverse_z, z, &product);
  expect_near(widen(product), identity_d(), 1e-6);
}

TEST(Rotations, TwoAndThreeAxisOrders) {
  Matrix4dData m;
  make_rotation_zx(90.0f, 90.0f, &m);  // Rz first: (1,0,0) -> (0,1,0); then Rx: -> (0,0,1)
  expect_point(apply({1, 0, 0}, m), 0, 0, 1);
  make_rotation_xy(90.0f, 90.0f, &m);  // Rx: (0,1,0) -> (0,0,1); Ry: -> (1,0,0)
  expect_point(apply({0, 1, 0}, m), 1, 0, 0);
  make_rotation_yx(90.0f, 90.0f, &m);  // Ry: (0,0,1) -> (1,0,0); Rx leaves it
  expect_point(apply({0, 0, 1}, m), 1, 0, 0);
  make_rotation_zy(90.0f, 90.0f, &m);  // Rz: (1,0,0) -> (0,1,0); Ry leaves it
  expect_point(apply({1, 0, 0}, m), 0, 1, 0);

  Matrix4dData xyz, x, y, z, xy, expected;
  // The three-angle builder must equal Rx·Ry·Rz, so under p·M the x turn acts first and the z turn
  // last.
  make_rotation_xyz(15.0f, -40.0f, 70.0f, &xyz);
  make_rotation_x_d(15, &x);
  make_rotation_y_d(-40, &y);
  make_rotation_z_d(70, &z);
  multiply_matrices_d(x, y, &xy);
  multiply_matrices_d(xy, z, &expected);
  expect_near(xyz, expected, 1e-15);
}

TEST(ViewMatrix, EulerAnglesReadBackWithTheThirdReversed) {
  struct Case {
    float x, y, z;
  } cases[] = {{10, 20, 30}, {-50, 60, -170}, {120, -30, 45}, {-150, 85, 10}, {0, 0, 0},
               {0, 90, 30}};  // gimbal lock: the third angle from m10 and m11
  for (const auto& c : cases) {
    Matrix4dData d;
    make_rotation_xyz(c.x, c.y, c.z, &d);
    Matrix4fData f;
    for (int r = 0; r < 4; ++r) {
      for (int k = 0; k < 4; ++k) f.m[r][k] = static_cast<float>(d.m[r][k]);
    }
    float x, y, z;
    compute_euler_angles(f, &x, &y, &z);
    // x comes back in -90..270: the same turn as c.x, modulo 360.
    EXPECT_NEAR(std::remainder(x - c.x, 360.0f), 0.0f, 1e-3) << c.x;
    EXPECT_NEAR(y, c.y, 1e-3) << c.y;
    EXPECT_NEAR(z, -c.z, 1e-3) << c.z;
  }
}

// At y = 90 the first and third angles share one axis. For a pure Ry(90) the test expects x to be
// exactly 0 and z near 0, with the presets of 5 showing that all three outputs are written.
TEST(ViewMatrix, EulerAnglesAtGimbalLockAndPastTheDomain) {
  Matrix4fData f;
  make_rotation_y(90.0f, &f);
  float x = 5, y = 5, z = 5;
  compute_euler_angles(f, &x, &y, &z);
  EXPECT_EQ(x, 0.0f);
  EXPECT_NEAR(y, 90.0f, 1e-4);
  EXPECT_NEAR(z, 0.0f, 1e-4);

  // Rounding past +-1: no NaN.
  make_identity_matrix(&f);
  // These entries sit one float step beyond ±1, as rounding can produce. The test only asks that
  // no output is NaN.
  f.m[0][2] = -1.0000001f;
  f.m[1][2] = 1.0000001f;
  compute_euler_angles(f, &x, &y, &z);
  EXPECT_FALSE(std::isnan(x) || std::isnan(y) || std::isnan(z));
  make_identity_matrix(&f);
  f.m[0][2] = 0.6f;
  f.m[1][2] = 0.9f;  // m12 / cos(beta) = 1.125
  compute_euler_angles(f, &x, &y, &z);
  EXPECT_FALSE(std::isnan(x));
  // With m02 = 0.6, the cosine of beta is 0.8, which gives the ratio above 1; the test expects x =
  // 90 rather than NaN.
  EXPECT_NEAR(x, 90.0f, 1e-4);
}

// rotate_view_matrix is expected to give view·Rx(10), so the new turn is applied after the
// existing view.
TEST(ViewMatrix, RotateAddsTheRotationAfterTheView) {
  Matrix4fData view;
  make_rotation_z(30.0f, &view);
  view.m[3][0] = 5;  // a translation entry rides along
  Matrix4fData turned = view;
  rotate_view_matrix(10.0f, 0.0f, 0.0f, &turned);
  Matrix4dData rz, rx, expected;
  make_rotation_z_d(30, &rz);
  rz.m[3][0] = 5;
  make_rotation_x_d(10, &rx);
  multiply_matrices_d(rz, rx, &expected);
  expect_near(widen(turned), expected, 1e-6);
  // Row 3 of the product is (5, 0, 0, 1)·Rx, and row 0 of Rx is (1, 0, 0, 0), so the 5 passes
  // through unchanged.
  EXPECT_EQ(turned.m[3][0], 5.0f);
}

TEST(ViewMatrix, AxisRowScaleNormaliseAndScale) {
  Matrix4fData m;
  make_identity_matrix(&m);
  m.m[0][0] = 3;
  m.m[0][1] = 4;           // row 0 length 5
  m.m[1][1] = 2;           // row 1 length 2
  m.m[2][2] = -2;          // row 2 length 2
  m.m[0][3] = 7;
  m.m[3][1] = 9;
  float scale;
  // Rows 0..2 measure 5, 2 and 2 over their first three columns, and the expected scale is their
  // mean: (5 + 2 + 2) / 3 = 3. Counting the 7 in column 3 would make row 0 √74 and break that.
  compute_matrix_scale(m, &scale);
  EXPECT_FLOAT_EQ(scale, 3.0f);

  Matrix4fData unit;
  // Each axis row is divided by its own length: (3, 4, 0) / 5 = (0.6, 0.8, 0) and (0, 0, −2) / 2 =
  // (0, 0, −1). Column 3 and row 3 keep their 7 and 9.
  normalise_matrix_axes(m, &unit);
  EXPECT_FLOAT_EQ(unit.m[0][0], 0.6f);
  EXPECT_FLOAT_EQ(unit.m[0][1], 0.8f);
  EXPECT_FLOAT_EQ(unit.m[2][2], -1.0f);
  EXPECT_EQ(unit.m[0][3], 7.0f);
  EXPECT_EQ(unit.m[3][1], 9.0f);

  Matrix4fData zero_row = m;
  zero_row.m[0][0] = zero_row.m[0][1] = zero_row.m[0][2] = 0;
  // A zero-length axis row is replaced by (0, 0, 1) while the other rows are still normalised,
  // here with the output aliasing the input.
  normalise_matrix_axes(zero_row, &zero_row);  // in place
  EXPECT_EQ(zero_row.m[0][0], 0.0f);
  EXPECT_EQ(zero_row.m[0][1], 0.0f);
  EXPECT_EQ(zero_row.m[0][2], 1.0f);
  EXPECT_FLOAT_EQ(zero_row.m[1][1], 1.0f);

  Matrix4fData scaled;
  // Each axis row is multiplied by 0.5 in columns 0..2, so 4 becomes 2 and −2 becomes −1. Column
  // 3, row 3 and the corner stay as they were.
  scale_matrix_axes(m, 0.5f, &scaled);
  EXPECT_FLOAT_EQ(scaled.m[0][1], 2.0f);
  EXPECT_FLOAT_EQ(scaled.m[2][2], -1.0f);
  EXPECT_EQ(scaled.m[0][3], 7.0f);
  EXPECT_EQ(scaled.m[3][1], 9.0f);
  EXPECT_EQ(scaled.m[3][3], 1.0f);
}

}  // namespace
}  // namespace qv
