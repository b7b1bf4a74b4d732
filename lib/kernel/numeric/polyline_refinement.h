// Refinement of a 3-D polyline by inserting points along each segment,
// linearly or on the cubic Lagrange curve through the neighbouring points.
#pragma once

#include <vector>

#include "kernel/core/records.h"

namespace qv {

inline constexpr int kCubicRefinement = 0;
inline constexpr int kLinearRefinement = 1;

// Refines points[b] into (b - 1)·k + 1 points: each segment j gives k
// samples (the first its start point p_j), then the last input point ends
// the polyline. Linear samples are p_j + s·((p_{j+1} - p_j)/k); cubic ones
// weigh p_{j-1}..p_{j+2} (extended by reflection at both ends) with the
// Lagrange weights of nodes -1, 0, 1, 2 at h = s/k. Fewer than three points
// or k = 1 refine linearly whatever the mode says. All in float.
// *count and *out receive the result (0 and empty unless 1 is returned).
// 1 done; 0 when b < 2; -1 when k < 1, the mode is neither cubic nor linear,
// the count exceeds an int, or memory fails.
int refine_polyline(int mode, int b, const Point3fData* points, int k, int* count, std::vector<Point3fData>* out);

}  // namespace qv
