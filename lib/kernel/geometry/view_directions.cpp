/*
 * Turns polar and azimuth angles into a unit direction relative to a turned view, and turns a
 * vector back into those angles. A traits struct lets one template body per direction serve both
 * float and double. view_direction starts from +z and applies three rotations in turn.
 * spherical_angles undoes the view turn and reads both angles off the result with the vector-angle
 * function.
 */
#include "kernel/geometry/view_directions.h"

#include "kernel/geometry/point_rotations.h"
#include "kernel/geometry/vector_angles.h"

namespace qv {

namespace {

// A polar angle (degrees) at or below this leaves the azimuth 0.
constexpr double kMinPolarAngle = 1e-20;

// The float and double members of each step, so one body serves both twins.
struct FloatSteps {
  using Point = Point3fData;
  using Scalar = float;
  // Each member points at the free function of that precision, so Steps::rotate_y is fixed at
  // compile time with no runtime dispatch.
  static constexpr auto rotate_y = rotate_points_y;
  static constexpr auto rotate_z = rotate_points_z;
  static constexpr auto rotate_xy = rotate_points_xy;
  static constexpr auto rotate_yx = rotate_points_yx;
  static constexpr auto vector_angle = compute_vector_angle;
};

struct DoubleSteps {
  using Point = Point3dData;
  using Scalar = double;
  static constexpr auto rotate_y = rotate_points_y_d;
  static constexpr auto rotate_z = rotate_points_z_d;
  static constexpr auto rotate_xy = rotate_points_xy_d;
  static constexpr auto rotate_yx = rotate_points_yx_d;
  static constexpr auto vector_angle = compute_vector_angle_d;
};

template <class Steps, class P = typename Steps::Point, class S = typename Steps::Scalar>
void view_direction(const S* view_angles, const S* direction_angles, P* out) {
  const P origin{0, 0, 0};
  P d{0, 0, 1};
  // Input and output are the same point, so each turn starts from the value stored by the one
  // before.
  Steps::rotate_y(1, &d, origin, direction_angles[0], &d);
  Steps::rotate_z(1, &d, origin, direction_angles[1], &d);
  // The view angles are negated here, reversing the Ry(ay)·Rx(ax) turn that spherical_angles
  // applies.
  Steps::rotate_xy(1, &d, origin, -view_angles[0], -view_angles[1], &d);
  *out = d;
}

template <class Steps, class P = typename Steps::Point, class S = typename Steps::Scalar>
void spherical_angles(const S* view_angles, const P& v, S* out) {
  out[0] = out[1] = 0;
  P w;
  Steps::rotate_yx(1, &v, {0, 0, 0}, view_angles[0], view_angles[1], &w);
  S polar, azimuth = 0;
  // A vector too short to normalise returns with both outputs still at the zeros set above.
  if (Steps::vector_angle(w, {0, 0, 1}, &polar) != 1) return;
  // A direction along +z has no azimuth, so the azimuth stays 0. For example, w = (0, 0, 5) gives
  // out = (0, 0).
  if (polar > kMinPolarAngle) {
    Steps::vector_angle({w.x, w.y, 0}, {1, 0, 0}, &azimuth);  // 0 when (w.x, w.y) is too short
    // vector_angle only gives 0..180, so the sign of y picks the half-plane. For example, w = (1,
    // -1, 0) gives 45, which becomes -45.
    if (w.y < 0) azimuth = -azimuth;
  }
  out[0] = polar;
  out[1] = azimuth;
}

}  // namespace

void compute_view_direction(const float* view_angles, const float* direction_angles, Point3fData* out) {
  view_direction<FloatSteps>(view_angles, direction_angles, out);
}

void compute_view_direction_d(const double* view_angles, const double* direction_angles, Point3dData* out) {
  view_direction<DoubleSteps>(view_angles, direction_angles, out);
}

void compute_spherical_angles(const float* view_angles, const Point3fData& v, float* out) {
  spherical_angles<FloatSteps>(view_angles, v, out);
}

void compute_spherical_angles_d(const double* view_angles, const Point3dData& v, double* out) {
  spherical_angles<DoubleSteps>(view_angles, v, out);
}

}  // namespace qv
