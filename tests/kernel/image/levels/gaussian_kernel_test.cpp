/*
 * Checks the weight grid that make_gaussian_kernel fills. For radius r it writes a (2r + 1) x (2r
 * + 1) row-major grid, centred on the middle entry, whose weights sum to 1, and each weight is
 * proportional to exp(-(dx² + dy²) / (2 sigma²)). Sigma is passed through a pointer. Success
 * returns 1. A negative radius or a null sigma returns -1 and leaves the buffer as it was.
 */
#include "kernel/image/levels/gaussian_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace qv {
namespace {

// With sigma = 1/sqrt(2) the weights fall by e per unit of squared
// distance: the 3 x 3 smoothing weights 0.331911, 0.122103, 0.044919.
TEST(GaussianKernel, SumsToOneWithTheCentreAtOne) {
  // Worked numbers: the centre weight is 1 / (1 + 4e^-1 + 4e^-2) = 1 / 3.0128 = 0.331911.
  const double sigma = std::sqrt(0.5);
  std::vector<double> kernel(9, -1);
  ASSERT_EQ(make_gaussian_kernel(1, &sigma, kernel.data()), 1);
  EXPECT_NEAR(kernel[4], 0.331911, 1e-6);
  for (int i : {1, 3, 5, 7}) EXPECT_NEAR(kernel[i], 0.122103, 1e-6);
  for (int i : {0, 2, 6, 8}) EXPECT_NEAR(kernel[i], 0.044919, 1e-6);

  const double wide = 2.8;
  std::vector<double> big(81, -1);
  // Radius 4 gives a 9 x 9 grid, so the centre entry (0, 0) is at index 4 + 9 * 4 = 40.
  ASSERT_EQ(make_gaussian_kernel(4, &wide, big.data()), 1);
  EXPECT_NEAR(std::accumulate(big.begin(), big.end(), 0.0), 1.0, 1e-12);
  // Entry (dx, dy) = (3, -1) at (4 + 3) + 9 (4 - 1).
  EXPECT_NEAR(big[7 + 27] / big[40], std::exp(-10 / (2 * 2.8 * 2.8)), 1e-12);
  EXPECT_EQ(big[7 + 27], big[1 + 45]);  // (-3, 1), the point mirror
}

TEST(GaussianKernel, RadiusZeroAndDegenerateSigmas) {
  const double sigma = 1.5, zero = 0;
  double one = -1;
  ASSERT_EQ(make_gaussian_kernel(0, &sigma, &one), 1);
  EXPECT_EQ(one, 1.0);
  std::vector<double> kernel(9, -1);
  // A zero sigma puts all the weight on the centre, the same result that radius 0 gives above.
  ASSERT_EQ(make_gaussian_kernel(1, &zero, kernel.data()), 1);
  EXPECT_EQ(kernel, (std::vector<double>{0, 0, 0, 0, 1, 0, 0, 0, 0}));
  kernel.assign(9, -1);
  EXPECT_EQ(make_gaussian_kernel(-1, &sigma, kernel.data()), -1);
  EXPECT_EQ(make_gaussian_kernel(1, nullptr, kernel.data()), -1);
  EXPECT_EQ(kernel, std::vector<double>(9, -1));
}

}  // namespace
}  // namespace qv
