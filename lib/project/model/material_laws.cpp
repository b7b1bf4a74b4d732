#include "project/model/material_laws.h"

#include <cmath>

namespace qv {
namespace {

// kg/mm3 to g/cm3.
inline constexpr double kDensityToGramsPerCm3 = 1e6;
// The smallest modulus (MPa) the power laws give.
inline constexpr double kYoungFloorMpa = 0.001;
// Yield stress in MPa of a material that never yields.
inline constexpr double kNoYieldMpa = 1e20;

double at_least_young_floor(double e) { return e < kYoungFloorMpa ? kYoungFloorMpa : e; }

// Young's modulus in MPa of d (g/cm3, not negative) by the power laws 1-5.
double young_power_law_mpa(double d, int law) {
  switch (law) {
    case 1:
      if (d == 0.0) return kYoungFloorMpa;
      if (d <= 0.27) return at_least_young_floor(33900.0 * std::pow(d, 2.2));
      if (d < 0.6) return 5307.0 * d + 469.0;
      return 10200.0 * std::pow(d, 2.01);
    case 2:
      if (d == 0.0) return kYoungFloorMpa;
      return at_least_young_floor(3790.0 * std::pow(0.01, 0.06) * std::pow(d, 3.0));
    case 3:
      if (d <= 0.2) return kYoungFloorMpa;
      return d < 1.8 ? 50.0 : 1200.0;
    case 4:
      if (d == 0.0) return kYoungFloorMpa;
      return at_least_young_floor(1890.0 * std::pow(d, 1.92));
    default:  // 5
      if (d == 0.0) return kYoungFloorMpa;
      return at_least_young_floor(10500.0 * std::pow(d, 2.57));
  }
}

// Yield stress in MPa of d (g/cm3) by the laws 1-5.
double yield_law_mpa(double d, int law) {
  switch (law) {
    case 1: return d < 0.317 ? 137.0 * std::pow(d, 1.88) : 114.0 * std::pow(d, 1.72);
    case 2: return 68.0 * std::pow(0.01, 0.06) * std::pow(d, 2.0);
    case 3: return d < 1.8 ? 1.67 : 16.3;
    case 4: return 284.0 * std::pow(d, 2.27);
    default: return 117.0 * std::pow(d, 1.93);  // 5
  }
}

bool has_table(int count, const double* table) { return count >= 1 && table != nullptr; }

}  // namespace

double compute_density_from_ct(double value, double slope, double intercept) {
  double mg_per_cm3 = value * slope + intercept;
  return mg_per_cm3 >= 0.0 ? mg_per_cm3 * 1e-9 : 0.0;
}

double compute_density_fixed_law(double value) {
  if (!(value > -1.0)) return 0.0;
  return (value + 1.4246) * 0.001 * 0.9451795841209829 * 1e-6;
}

double lookup_law_table(double x, int count, const double* table, double fallback) {
  if (!has_table(count, table)) return fallback;
  const double* last = table + 2 * (count - 1);
  if (count == 1 || x < table[0]) return table[1];
  if (x > last[0]) return last[1];
  for (const double* pair = table; pair < last; pair += 2) {
    double x0 = pair[0], y0 = pair[1], x1 = pair[2], y1 = pair[3];
    if (x0 <= x && x <= x1) {
      // Two pairs at one density would divide by zero: take the first.
      if (x1 == x0) return y0;
      return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
    }
  }
  // Only a table that is not ascending (or a NaN key) gets here.
  return last[1];
}

double compute_young_modulus(double density, int law, int table_count, const double* table, int min_on,
                             int max_on, double min_value, double max_value) {
  if (law < 0 || law > 5) return 0.0;
  // A negative density would make the power laws NaN, and a NaN modulus must
  // never reach the solver: both count as an empty element.
  double d = density > 0.0 ? density * kDensityToGramsPerCm3 : 0.0;
  if (law == 0) return lookup_law_table(d, table_count, table, kYoungFloorMpa) * kMpaToKgfPerMm2;
  double e = young_power_law_mpa(d, law) * kMpaToKgfPerMm2;
  if (min_on && e < min_value) e = min_value;
  if (max_on && e > max_value) e = max_value;
  return e;
}

double compute_poisson_ratio(double density, int law, int table_count, const double* table) {
  static constexpr double kFixed[12] = {0.0, 0.49, 0.45, 0.4, 0.35, 0.3, 0.25, 0.2, 0.15, 0.1, 0.05, 0.0};
  double d = density * kDensityToGramsPerCm3;
  if (law == 0) return lookup_law_table(d, table_count, table, 0.4);
  if (law >= 1 && law <= 11) return kFixed[law];
  if (law == 12) return d <= 0.2 ? 0.49 : d < 1.8 ? 0.15 : 0.22;
  return 0.0;
}

double compute_yield_stress(double density, int law, int table_count, const double* table, int no_yield) {
  if (law < 0 || law > 5) return 0.0;
  double d = density * kDensityToGramsPerCm3;
  if (law == 0)
    return has_table(table_count, table) ? lookup_law_table(d, table_count, table, 0.0) * kMpaToKgfPerMm2
                                         : kNoYieldStress;
  if (no_yield && d <= 0.2) return kNoYieldStress;
  if (law != 3 && d <= 0.01) d = 0.01;
  return yield_law_mpa(d, law) * kMpaToKgfPerMm2;
}

double compute_law_factor(double value, int law, int table_count, const double* table) {
  static constexpr double kFactors[11] = {0.0, 1.0, 0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1};
  if (law == 0) return has_table(table_count, table) ? value * lookup_law_table(value, table_count, table, 0.0)
                                                      : value;
  if (law >= 1 && law <= 10) return kFactors[law] * value;
  return 0.0;
}

double compute_law_parameter(double density, int law, int table_count, const double* table) {
  switch (law) {
    case 0: return lookup_law_table(density * kDensityToGramsPerCm3, table_count, table, 1e-20);
    case 1: return 0.1;
    case 2: return 0.05;
    case 3: return 1e-20;
    default: return 0.0;
  }
}

}  // namespace qv
