// Bone material laws: density from a CT value, and Young's modulus, Poisson
// ratio, yield stress and two further law values from density, each by a
// numbered law or by a user table.
//
// Units: densities are held in kg/mm3, Young's modulus and stresses in
// kgf/mm2. The laws work in g/cm3 (density x 1e6) and MPa and convert their
// results to kgf/mm2 (x kMpaToKgfPerMm2). Everything is computed in double.
//
// A law table is `count` (density in g/cm3, value) pairs, ascending in
// density, stored as 2 x count doubles. A count below 1 or a null table means
// "no table".
#pragma once

namespace qv {

// MPa to kgf/mm2.
inline constexpr double kMpaToKgfPerMm2 = 0.10197162129779283;
// The yield stress of a material that never yields: 1e20 MPa in kgf/mm2.
inline constexpr double kNoYieldStress = 1e20 * kMpaToKgfPerMm2;

// Density in kg/mm3 from a CT value and the calibration line (mg/cm3):
// (value x slope + intercept) x 1e-9 when the line gives at least 0, else 0.
double compute_density_from_ct(double value, double slope, double intercept);

// Density in kg/mm3 from a CT value by the built-in calibration:
// (value + 1.4246) x 0.001 / 1.058 x 1e-6 for value > -1, else 0.
double compute_density_fixed_law(double value);

// The table's value at `x`: its only value for one pair, the first value
// below the first key, the last above the last key, otherwise linear
// interpolation in the first pair interval that holds x. `fallback` when
// there is no table.
double lookup_law_table(double x, int count, const double* table, double fallback);

// Young's modulus in kgf/mm2 of `density` (kg/mm3) by `law` 0-5 (0: the
// table, in MPa). For laws 1-5 the result is raised to at least `min_value`
// when `min_on`, then lowered to at most `max_value` when `max_on`; law 0 is
// not clamped; other laws give 0. A negative (or NaN) density counts as 0.
double compute_young_modulus(double density, int law, int table_count, const double* table, int min_on,
                             int max_on, double min_value, double max_value);

// Poisson ratio of `density` by `law`: 0 the table (0.4 without one); 1-11
// fixed values 0.49 down to 0; 12 by density bands; other laws 0.
double compute_poisson_ratio(double density, int law, int table_count, const double* table);

// Yield stress in kgf/mm2 of `density` by `law` 0-5 (0: the table, in MPa,
// or kNoYieldStress without one); other laws 0. With `no_yield` set, laws
// 1-5 give kNoYieldStress at or below 0.2 g/cm3.
double compute_yield_stress(double density, int law, int table_count, const double* table, int no_yield);

// `value` scaled by `law`: 0 by the table's value at `value` itself (value
// unchanged without a table); 1-10 by 1.0 down to 0.1; other laws 0.
double compute_law_factor(double value, int law, int table_count, const double* table);

// Law parameter of `density` by `law`: 0 the table (1e-20 without one); 1
// 0.1; 2 0.05; 3 1e-20; other laws 0.
double compute_law_parameter(double density, int law, int table_count, const double* table);

}  // namespace qv
