/*
 * Scans for the first bracketing interval and interpolates in it, else clamps to one end of the
 * table.
 */
#include "kernel/numeric/table_lookup.h"

namespace qv {

void interpolate_table(int n, const double* xs, const double* ys, const double* x, double* out) {
  if (n <= 0) {
    *out = 0.0;
    return;
  }
  if (n == 1) {
    *out = ys[0];
    return;
  }
  const double value = *x;
  int a = -1;
  double t = 0.0;
  for (int k = 0; k + 1 < n; ++k) {
    if (xs[k] <= value && value <= xs[k + 1]) {
      a = k;
      const double width = xs[k + 1] - xs[k];
      t = width > 0.0 ? (value - xs[k]) / width : 0.0;
      break;
    }
  }
  // With xs {0, 2, 4} and ys {10, 20, 40}, x = 3 gives a = 1, t = 0.5 and 30, while x = 5 falls
  // through to a = 1, t = 1 and 40.
  if (a < 0) {
    const bool beyond = value >= xs[0];
    a = beyond ? n - 2 : 0;
    t = beyond ? 1.0 : 0.0;
  }
  *out = ys[a] + (ys[a + 1] - ys[a]) * t;
}

}  // namespace qv
