// The normalised Gaussian kernel of the smoothing filters.
#pragma once

#include <cstdint>

namespace qv {

// kernel[(2r + 1)^2], row-major, entry (dx, dy) at
// (r + dx) + (2r + 1)(r + dy): exp(-(dx^2 + dy^2) / (2 sigma^2)) with the
// centre 1, then every entry times 1 / (sum of the entries), so that the
// kernel sums to 1. 1; -1 for a negative radius or a null sigma (kernel
// untouched).
int make_gaussian_kernel(int32_t radius, const double* sigma, double* kernel);

}  // namespace qv
