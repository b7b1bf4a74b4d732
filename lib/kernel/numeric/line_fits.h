// Least-squares straight lines: y = a·x + b through 2-D samples, and the
// line x = a·z + b, y = c·z + d through 3-D points, parametrised by z.
//
// A fit is refused (-1, outputs untouched) when its denominator
// D = n·Σx² - (Σx)² is below 1e-20 in size, or not above 1e-12·n·Σx²:
// then the x values coincide within rounding and the slope would be noise.
// Sums are formed in double.
#pragma once

#include "kernel/core/records.h"

namespace qv {

// Fits y = (*slope)·x + (*intercept) through x[n], y[n]. 1, or -1 when
// degenerate (n < 2 or all x equal).
int fit_line_2d(int n, const double* x, const double* y, double* slope, double* intercept);

// The same fit with the roles exchanged: first = (*slope)·second + (*intercept).
int fit_line_2d_inverse(int n, const double* first, const double* second, double* slope, double* intercept);

// Fits x = a·z + b and y = c·z + d through points[n]; the outputs come in
// the order a, c, b, d. 1, or -1 when the points do not spread in z.
int fit_line_3d(int n, const Point3fData* points, double* a, double* c, double* b, double* d);

}  // namespace qv
