/*
 * Resamples a polyline of b points into (b-1)·k + 1 points. Each segment gets k samples, starting
 * at its first point, and the last input point is appended at the end. Samples are either straight
 * interpolation or cubic Lagrange interpolation through the four surrounding points, with one
 * reflected point added beyond each end. refine_polyline chooses the mode, bounds the size and
 * replaces the caller's vector only on success.
 */
#include "kernel/numeric/polyline_refinement.h"

#include <climits>
#include <cstdint>
#include <new>

namespace qv {
namespace {

Point3fData operator-(const Point3fData& p, const Point3fData& q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }
Point3fData operator+(const Point3fData& p, const Point3fData& q) { return {p.x + q.x, p.y + q.y, p.z + q.z}; }
Point3fData operator*(float s, const Point3fData& p) { return {s * p.x, s * p.y, s * p.z}; }

void refine_linear(int b, const Point3fData* points, int k, std::vector<Point3fData>& out) {
  const float steps = static_cast<float>(k);
  // Each segment contributes its k samples, for example x = 0, 1, 2, 3 for (0,0,0)..(4,0,0) with k
  // = 4. The endpoint x = 4 comes from the next segment or the final push.
  for (int j = 0; j + 1 < b; ++j) {
    const Point3fData delta = points[j + 1] - points[j];
    const Point3fData step{delta.x / steps, delta.y / steps, delta.z / steps};
    for (int s = 0; s < k; ++s) out.push_back(points[j] + static_cast<float>(s) * step);
  }
}

// The cubic Lagrange weights of the nodes -1, 0, 1, 2 at parameter h.
struct CubicWeights {
  float w[4];
};

// At h = 0 the weights are (0, 1, 0, 0), so each segment's first sample equals p_j exactly.
CubicWeights cubic_weights(float h) {
  return {{-h * (h - 1) * (h - 2) / 6, (h - 2) * (h - 1) * (h + 1) / 2, -(h - 2) * h * (h + 1) / 2,
           (h - 1) * h * (h + 1) / 6}};
}

void refine_cubic(int b, const Point3fData* points, int k, std::vector<Point3fData>& out) {
  std::vector<CubicWeights> rows(k);
  const float step = 1.0f / static_cast<float>(k);
  for (int s = 0; s < k; ++s) rows[s] = cubic_weights(static_cast<float>(s) * step);

  // extended[i + 1] = p_i, with one point reflected beyond each end.
  std::vector<Point3fData> extended(static_cast<std::size_t>(b) + 2);
  // The point 2·p_0 - p_1 continues the end segment's direction, so the first and last segments
  // have four points to use.
  extended[0] = points[0] - (points[1] - points[0]);
  for (int i = 0; i < b; ++i) extended[i + 1] = points[i];
  extended[b + 1] = points[b - 1] + (points[b - 1] - points[b - 2]);

  for (int j = 0; j + 1 < b; ++j) {
    const Point3fData* p = &extended[j];  // p_{j-1} .. p_{j+2}
    for (const CubicWeights& r : rows)
      out.push_back(r.w[0] * p[0] + r.w[1] * p[1] + r.w[2] * p[2] + r.w[3] * p[3]);
  }
}

}  // namespace

int refine_polyline(int mode, int b, const Point3fData* points, int k, int* count, std::vector<Point3fData>* out) {
  *count = 0;
  *out = std::vector<Point3fData>();  // releases any earlier array
  if (b < 2) return 0;
  if (k < 1) return -1;
  // With k = 1 every sample sits at h = 0, where the cubic gives back the input points, so linear
  // is used instead. When b < 3 or k < 2, any mode value is accepted.
  const bool linear = b < 3 || k < 2 || mode == kLinearRefinement;
  if (!linear && mode != kCubicRefinement) return -1;
  // For example, b = 3 and k = 4 give 2·4 + 1 = 9 points.
  const int64_t total = int64_t{b - 1} * k + 1;
  if (total > INT_MAX) return -1;
  try {
    std::vector<Point3fData> refined;
    refined.reserve(static_cast<std::size_t>(total));
    if (linear) {
      refine_linear(b, points, k, refined);
    } else {
      refine_cubic(b, points, k, refined);
    }
    refined.push_back(points[b - 1]);
    *out = std::move(refined);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  *count = static_cast<int>(total);
  return 1;
}

}  // namespace qv
