/*
 * Implements the 2-D helpers declared in the header with four stateless templates, one per
 * operation. The thin wrappers at the bottom instantiate each template for the float, double and
 * float-in/double-out signatures. Each template reads its inputs once, and only the rotation
 * writes back into an input array.
 */
#include "kernel/numeric/geometry_2d.h"

#include <cmath>

#include "kernel/core/constants.h"

namespace qv {
namespace {

// Every variant widens its inputs, computes in double and stores the result
// in its own output type.

template <class In, class Out>
void distance(const In* a, const In* b, Out* out) {
  const double dx = double{b[0]} - double{a[0]};
  const double dy = double{b[1]} - double{a[1]};
  const double squared = dx * dx + dy * dy;
  *out = static_cast<Out>(squared < kMinSquaredLength ? 0.0 : std::sqrt(squared));
}

template <class In, class Out>
int unit_direction(const In* a, const In* b, Out* out) {
  // The fallback (0, 1) is written before the test, so a refused direction still leaves a defined
  // vector in out.
  out[0] = 0;
  out[1] = 1;
  const double dx = double{b[0]} - double{a[0]};
  const double dy = double{b[1]} - double{a[1]};
  const double squared = dx * dx + dy * dy;
  // The negated comparison also refuses a NaN length, since NaN >= limit is false. For example, a
  // = (0, 0) and b = (3, 4) give squared 25 and length 5, so out = (0.6, 0.8).
  if (!(squared >= kMinDirectionLimit)) return -1;
  const double length = std::sqrt(squared);
  out[0] = static_cast<Out>(dx / length);
  out[1] = static_cast<Out>(dy / length);
  return 1;
}

template <class In, class Point>
void rotate(const In* angle, const In* centre, Point* point) {
  const double theta = double{*angle} * kDegreesToRadians;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  const double cx = centre[0];
  const double cy = centre[1];
  // Both offsets are taken before point[0] is overwritten, because the new y still needs the old
  // x. For example, 90 degrees about (0, 0) turns (1, 0) into about (0, 1); the result is inexact
  // only because cos(pi/2) rounds.
  const double dx = double{point[0]} - cx;
  const double dy = double{point[1]} - cy;
  point[0] = static_cast<Point>(cx + (c * dx - s * dy));
  point[1] = static_cast<Point>(cy + (s * dx + c * dy));
}

template <class In, class Out>
void line_distance(const In* a, const In* b, const In* point, Out* out) {
  // The offset is the vertical residual y - a·x - b. Dividing it by sqrt(a² + 1) turns it into the
  // perpendicular distance. For example, a = 1, b = 0 and the point (0, 1) give 1/sqrt(2) ≈ 0.707.
  const double slope = *a;
  const double offset = double{point[1]} - slope * double{point[0]} - double{*b};
  *out = static_cast<Out>(std::fabs(offset) / std::sqrt(slope * slope + 1.0));
}

}  // namespace

void compute_distance_2d(const float* a, const float* b, float* out) { distance(a, b, out); }
void compute_distance_2d_d(const double* a, const double* b, double* out) { distance(a, b, out); }
void compute_distance_2d_fd(const float* a, const float* b, double* out) { distance(a, b, out); }

int compute_unit_direction_2d(const float* a, const float* b, float* out) { return unit_direction(a, b, out); }
int compute_unit_direction_2d_d(const double* a, const double* b, double* out) {
  return unit_direction(a, b, out);
}
int compute_unit_direction_2d_fd(const float* a, const float* b, double* out) {
  return unit_direction(a, b, out);
}

void rotate_point_2d(const float* angle, const float* centre, float* point) { rotate(angle, centre, point); }
void rotate_point_2d_d(const double* angle, const double* centre, double* point) { rotate(angle, centre, point); }
void rotate_point_2d_fd(const float* angle, const float* centre, double* point) { rotate(angle, centre, point); }

void compute_line_distance_2d(const float* a, const float* b, const float* point, float* out) {
  line_distance(a, b, point, out);
}
void compute_line_distance_2d_d(const double* a, const double* b, const double* point, double* out) {
  line_distance(a, b, point, out);
}
void compute_line_distance_2d_fd(const float* a, const float* b, const float* point, double* out) {
  line_distance(a, b, point, out);
}

}  // namespace qv
