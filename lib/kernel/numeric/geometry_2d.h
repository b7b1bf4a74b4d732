// 2-D point geometry: distance, unit direction, rotation about a centre and
// the distance of a point from a line y = a·x + b.
//
// A 2-D point is two consecutive numbers (x, y). Name suffixes: none = float
// in and out, _d = double in and out, _fd = float in and double out. Float
// variants compute in double and round only the stored result.
#pragma once

namespace qv {

// |b - a| into *out, or 0 when |b - a|^2 < 1e-20.
void compute_distance_2d(const float* a, const float* b, float* out);
void compute_distance_2d_d(const double* a, const double* b, double* out);
void compute_distance_2d_fd(const float* a, const float* b, double* out);

// out[2] = (b - a) / |b - a| and 1; -1 with out = (0, 1) when
// |b - a|^2 < 1e-10.
int compute_unit_direction_2d(const float* a, const float* b, float* out);
int compute_unit_direction_2d_d(const double* a, const double* b, double* out);
int compute_unit_direction_2d_fd(const float* a, const float* b, double* out);

// Rotates point[2] in place about centre[2] by *angle degrees, counter-
// clockwise (from +x toward +y) for a positive angle. The _fd variant takes
// a float angle and centre and rotates a double point.
void rotate_point_2d(const float* angle, const float* centre, float* point);
void rotate_point_2d_d(const double* angle, const double* centre, double* point);
void rotate_point_2d_fd(const float* angle, const float* centre, double* point);

// Distance of point[2] from the line y = (*a)·x + (*b):
// |y - a·x - b| / sqrt(a^2 + 1).
void compute_line_distance_2d(const float* a, const float* b, const float* point, float* out);
void compute_line_distance_2d_d(const double* a, const double* b, const double* point, double* out);
void compute_line_distance_2d_fd(const float* a, const float* b, const float* point, double* out);

}  // namespace qv
