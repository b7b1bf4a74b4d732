/*
 * Tests least-squares straight-line fits: y = a·x + b, an inverse form that takes the second array
 * as abscissa, and a 3-D fit of x and of y each against z. On success each fit returns 1 and
 * writes its coefficients. When the abscissas are fewer than two or all equal, even equal only
 * within rounding, it returns -1 and leaves the outputs untouched. Exact lines check the
 * coefficients and their output order, and noisy random samples are compared with numpy.polyfit
 * through a Python oracle.
 */
#include "kernel/numeric/line_fits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/python_oracle.h"

namespace qv {
namespace {

TEST(LineFits, ExactLines) {
  const double x[3] = {0, 1, 2};
  const double y[3] = {1, 3, 5};
  double a = 0, b = 0;
  // The points lie exactly on y = 2x + 1, so the fit recovers that line to rounding.
  ASSERT_EQ(fit_line_2d(3, x, y, &a, &b), 1);
  EXPECT_NEAR(a, 2, 1e-12);
  EXPECT_NEAR(b, 1, 1e-12);
  // The inverse fit reads the second array as x: x = 0.5·y - 0.5.
  ASSERT_EQ(fit_line_2d_inverse(3, x, y, &a, &b), 1);
  EXPECT_NEAR(a, 0.5, 1e-12);
  EXPECT_NEAR(b, -0.5, 1e-12);

  const Point3fData points[3] = {{1, 2, 0}, {3, 5, 1}, {5, 8, 2}};
  double out[4] = {0, 0, 0, 0};
  // The points (1, 2, 0), (3, 5, 1) and (5, 8, 2) lie on x = 2z + 1 and y = 3z + 2.
  ASSERT_EQ(fit_line_3d(3, points, &out[0], &out[1], &out[2], &out[3]), 1);
  // Written in the order a, c, b, d: x = 2z + 1, y = 3z + 2.
  EXPECT_NEAR(out[0], 2, 1e-12);
  EXPECT_NEAR(out[1], 3, 1e-12);
  EXPECT_NEAR(out[2], 1, 1e-12);
  EXPECT_NEAR(out[3], 2, 1e-12);
}

TEST(LineFits, DegenerateAbscissasLeaveTheOutputsUntouched) {
  struct Case {
    const char* name;
    std::vector<double> x;
  };
  const Case cases[] = {
      {"no samples", {}},
      {"one sample", {4}},
      {"equal x", {2, 2, 2}},
      {"all zero", {0, 0, 0, 0}},
      // Rounding leaves D = 2.2e-16 and 2.9e-11, both above 1e-20.
      {"equal x within rounding", {0.3, 0.3, 0.3}},
      {"larger equal x within rounding", {123.456, 123.456, 123.456}},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.x.size());
    // Giving y one more element than x keeps y non-empty, so y.data() points at an element even
    // when there are no samples.
    const std::vector<double> y(c.x.size() + 1, 1.0);
    double a = 7, b = 8;
    EXPECT_EQ(fit_line_2d(n, c.x.data(), y.data(), &a, &b), -1) << c.name;
    // The arguments are swapped so that the degenerate array is still the abscissa.
    EXPECT_EQ(fit_line_2d_inverse(n, y.data(), c.x.data(), &a, &b), -1) << c.name;
    EXPECT_EQ(a, 7) << c.name;
    EXPECT_EQ(b, 8) << c.name;

    std::vector<Point3fData> points;
    // x and y are fixed and z comes from the case. z is the 3-D fit's abscissa, so these clouds
    // are degenerate in the same way.
    for (double z : c.x) points.push_back({1, 2, static_cast<float>(z)});
    double out[4] = {7, 7, 7, 7};
    EXPECT_EQ(fit_line_3d(n, points.data(), &out[0], &out[1], &out[2], &out[3]), -1) << c.name;
    for (double v : out) EXPECT_EQ(v, 7) << c.name;
  }
}

// numpy.polyfit(x, y, 1) solves the same least-squares problem by a
// different route (an SVD of the Vandermonde matrix).
TEST(LineFits, AgreeWithNumpyPolyfit) {
  std::mt19937 random(20);
  std::uniform_real_distribution<double> uniform(-1, 1);
  struct Sample {
    std::vector<double> x, y;
  };
  std::vector<Sample> table;
  std::vector<std::vector<Point3fData>> clouds;
  std::string input;
  for (int set = 0; set < 40; ++set) {
    // n runs from 2 to 18 across the sets. Each sample's x steps by spread (1 to 101) plus noise
    // of up to ±20.
    const int n = 2 + set % 17;
    const double slope = 10 * uniform(random), offset = 100 * uniform(random);
    const double spread = 1 + 50 * (uniform(random) + 1);
    Sample s;
    for (int k = 0; k < n; ++k) {
      const double x = 20 * uniform(random) + spread * k;
      s.x.push_back(x);
      s.y.push_back(slope * x + offset + uniform(random));
    }
    // Each block is n, then the abscissas, then the ordinates. The oracle returns a slope and then
    // an intercept for each block.
    input += std::to_string(n) + ' ';
    test::append_numbers(input, s.x);
    test::append_numbers(input, s.y);
    table.push_back(std::move(s));

    // A 3-D cloud along z, fitted as x over z and y over z.
    std::vector<Point3fData> cloud;
    std::vector<double> z, x, y;
    for (int k = 0; k < n; ++k) {
      const float pz = static_cast<float>(5 * k + uniform(random));
      cloud.push_back({static_cast<float>(0.3 * pz + uniform(random)),
                       static_cast<float>(-2 * pz + 40 + uniform(random)), pz});
      // The oracle gets the float-rounded coordinates read back from the cloud, which are the same
      // values fit_line_3d sees.
      z.push_back(cloud.back().z);
      x.push_back(cloud.back().x);
      y.push_back(cloud.back().y);
    }
    for (const auto* ordinate : {&x, &y}) {
      input += std::to_string(n) + ' ';
      test::append_numbers(input, z);
      test::append_numbers(input, *ordinate);
    }
    clouds.push_back(std::move(cloud));
  }
  const std::vector<double> expected = test::run_python_oracle(R"(
import sys, numpy
words = open(sys.argv[1]).read().split()
out, at = [], 0
while at < len(words):
    n = int(words[at]); at += 1
    x = numpy.array(words[at:at + n], dtype=float); at += n
    y = numpy.array(words[at:at + n], dtype=float); at += n
    out += [repr(float(v)) for v in numpy.polyfit(x, y, 1)]
open(sys.argv[2], 'w').write(' '.join(out))
)",
                                                               input);
  // Each set yields six values: slope and intercept of y over x, then of the cloud's x over z,
  // then of its y over z.
  ASSERT_EQ(expected.size(), table.size() * 6);
  for (std::size_t set = 0; set < table.size(); ++set) {
    const Sample& s = table[set];
    const int n = static_cast<int>(s.x.size());
    const double* fit2 = &expected[set * 6];
    double a, b;
    ASSERT_EQ(fit_line_2d(n, s.x.data(), s.y.data(), &a, &b), 1);
    // The tolerance 1e-9·(1 + |v|) gives large coefficients a proportional bound and values near
    // zero an absolute one.
    EXPECT_NEAR(a, fit2[0], 1e-9 * (1 + std::fabs(fit2[0]))) << set;
    EXPECT_NEAR(b, fit2[1], 1e-9 * (1 + std::fabs(fit2[1]))) << set;
    // With y as the first array and x as the second, the inverse fit solves the same y-over-x
    // problem, so its slope must match polyfit's.
    ASSERT_EQ(fit_line_2d_inverse(n, s.y.data(), s.x.data(), &a, &b), 1);
    EXPECT_NEAR(a, fit2[0], 1e-9 * (1 + std::fabs(fit2[0]))) << set;

    const double* fit3 = &expected[set * 6 + 2];
    double out[4];
    ASSERT_EQ(fit_line_3d(n, clouds[set].data(), &out[0], &out[1], &out[2], &out[3]), 1);
    // polyfit's order is x slope, x intercept, y slope, y intercept, while fit_line_3d writes x
    // slope, y slope, x intercept, y intercept.
    const double order[4] = {fit3[0], fit3[2], fit3[1], fit3[3]};  // a, c, b, d
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(out[k], order[k], 1e-9 * (1 + std::fabs(order[k]))) << set;
  }
}

}  // namespace
}  // namespace qv
