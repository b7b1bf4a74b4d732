// Linear interpolation in a 1-D lookup table.
#pragma once

namespace qv {

// The value at *x of the table xs[n] -> ys[n] (xs ascending): the first
// interval with xs[a] <= x <= xs[a+1] is interpolated linearly; past the
// last abscissa the last ordinate, before the first (or at an x that
// compares with nothing) the first. An interval of two equal abscissas
// gives its first ordinate. One entry gives ys[0]; none (n <= 0) gives 0.
void interpolate_table(int n, const double* xs, const double* ys, const double* x, double* out);

}  // namespace qv
