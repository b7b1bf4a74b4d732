#include "kernel/numeric/line_fits.h"

#include <cmath>

#include "kernel/core/constants.h"

namespace qv {
namespace {

// Below this share of n·Σx² the denominator is lost in rounding.
constexpr double kRelativeDenominatorLimit = 1e-12;

// Sums over the abscissa of a fit, shared by its one or two ordinates.
struct AbscissaSums {
  double n, sx, sxx, denominator;
};

// The abscissa sums of x[0..n) read through `x_of`; false when the fit is
// degenerate.
template <class XOf>
bool abscissa_sums(int n, XOf x_of, AbscissaSums* sums) {
  double sx = 0.0;
  double sxx = 0.0;
  for (int k = 0; k < n; ++k) {
    const double x = x_of(k);
    sx += x;
    sxx += x * x;
  }
  const double count = n;
  const double denominator = count * sxx - sx * sx;
  const double size = std::fabs(denominator);
  if (!(size >= kMinSquaredLength) || !(size > kRelativeDenominatorLimit * count * sxx)) return false;
  *sums = {count, sx, sxx, denominator};
  return true;
}

// Slope and intercept of y[0..n) (read through `y_of`) over the abscissa of
// `sums`.
template <class XOf, class YOf>
void solve(const AbscissaSums& sums, int n, XOf x_of, YOf y_of, double* slope, double* intercept) {
  double sy = 0.0;
  double sxy = 0.0;
  for (int k = 0; k < n; ++k) {
    const double y = y_of(k);
    sy += y;
    sxy += x_of(k) * y;
  }
  *slope = (sums.n * sxy - sums.sx * sy) / sums.denominator;
  *intercept = (sums.sxx * sy - sums.sx * sxy) / sums.denominator;
}

int fit_2d(int n, const double* x, const double* y, double* slope, double* intercept) {
  const auto x_of = [x](int k) { return x[k]; };
  AbscissaSums sums;
  if (n <= 0 || !abscissa_sums(n, x_of, &sums)) return -1;
  solve(sums, n, x_of, [y](int k) { return y[k]; }, slope, intercept);
  return 1;
}

}  // namespace

int fit_line_2d(int n, const double* x, const double* y, double* slope, double* intercept) {
  return fit_2d(n, x, y, slope, intercept);
}

int fit_line_2d_inverse(int n, const double* first, const double* second, double* slope, double* intercept) {
  return fit_2d(n, second, first, slope, intercept);
}

int fit_line_3d(int n, const Point3fData* points, double* a, double* c, double* b, double* d) {
  const auto z_of = [points](int k) { return double{points[k].z}; };
  AbscissaSums sums;
  if (n <= 0 || !abscissa_sums(n, z_of, &sums)) return -1;
  double slope_x, offset_x, slope_y, offset_y;
  solve(sums, n, z_of, [points](int k) { return double{points[k].x}; }, &slope_x, &offset_x);
  solve(sums, n, z_of, [points](int k) { return double{points[k].y}; }, &slope_y, &offset_y);
  *a = slope_x;
  *c = slope_y;
  *b = offset_x;
  *d = offset_y;
  return 1;
}

}  // namespace qv
