// Display names and conversions of the units in which material and load
// values are shown. Six categories, each a fixed list of units numbered
// from 0:
//   0 density   kg/mm3 kg/cm3 kg/m3 g/mm3 g/cm3 g/m3 mg/mm3 mg/cm3 mg/m3
//   1 stress    kgf/mm2 kgf/cm2 kgf/m2 Pa(N/m2) MPa(N/mm2) GPa
//   2 force     kgf N
//   3 moment    kgf mm, N mm (kgf・mm, N・mm outside the "C" language)
//   4 time      s ms
//   5 velocity  mm/s mm/ms
// A value v in unit A becomes v·(size of A / size of B) in unit B; each
// factor is one double constant, the double nearest the exact ratio
// (1 kgf = 9.80665 N).
#pragma once

namespace qv {

inline constexpr int kUnitDensity = 0;
inline constexpr int kUnitStress = 1;
inline constexpr int kUnitForce = 2;
inline constexpr int kUnitMoment = 3;
inline constexpr int kUnitTime = 4;
inline constexpr int kUnitVelocity = 5;

// Bytes of a unit-name buffer, terminating zero included.
inline constexpr int kUnitNameSize = 16;

// Copies the UTF-8 name of unit `unit` of `category` into buffer (at least
// kUnitNameSize bytes) and returns buffer. The moment names follow
// is_c_language(). A category or unit outside the tables gives "".
char* get_unit_name(int category, int unit, char* buffer);

// *value converted from unit `source` to unit `target` of the category, in
// double. A unit outside the category's table returns *value unchanged.
double convert_density(int source, const double* value, int target);
double convert_stress(int source, const double* value, int target);
double convert_force(int source, const double* value, int target);
double convert_moment(int source, const double* value, int target);
double convert_time(int source, const double* value, int target);
double convert_velocity(int source, const double* value, int target);

// Multiplies values[n] in place by the factor from `source` to `target`
// (each product rounded once to float). Equal units, a unit outside the
// table or n <= 0 leave the array unchanged.
void convert_density_array(int n, int source, float* values, int target);
void convert_stress_array(int n, int source, float* values, int target);
void convert_force_array(int n, int source, float* values, int target);
void convert_moment_array(int n, int source, float* values, int target);
void convert_time_array(int n, int source, float* values, int target);
void convert_velocity_array(int n, int source, float* values, int target);

// 1 when the environment variable XP_LANG is exactly "C", else 0 (an unset
// variable counts as "japanese").
int is_c_language();

}  // namespace qv
