/*
 * Each category has a fixed name list and a factor source. Density uses powers of ten indexed by
 * exponent differences, stress a 6×6 table, and force, moment, time and velocity 2×2 tables, with
 * moment sharing the force factors. The public scalar and array converters wrap convert and
 * convert_array, which both get one factor through unit_factor and multiply by it. A unit outside
 * the table leaves values unchanged. Names go through unit_names, which reads XP_LANG on each call
 * for the moment category.
 */
#include "kernel/numeric/units.h"

#include <cstdlib>
#include <iterator>
#include <span>
#include <string_view>

namespace qv {
namespace {

constexpr std::string_view kDensityNames[] = {"kg/mm3", "kg/cm3", "kg/m3", "g/mm3", "g/cm3",
                                              "g/m3",   "mg/mm3", "mg/cm3", "mg/m3"};
constexpr std::string_view kStressNames[] = {"kgf/mm2", "kgf/cm2", "kgf/m2", "Pa(N/m2)", "MPa(N/mm2)", "GPa"};
constexpr std::string_view kForceNames[] = {"kgf", "N"};
constexpr std::string_view kMomentNamesC[] = {"kgf mm", "N mm"};
// U+30FB KATAKANA MIDDLE DOT between the two units.
constexpr std::string_view kMomentNamesJapanese[] = {"kgf\u30FBmm", "N\u30FBmm"};
constexpr std::string_view kTimeNames[] = {"s", "ms"};
constexpr std::string_view kVelocityNames[] = {"mm/s", "mm/ms"};

// Checked at compile time, so that every name plus its terminating zero fits the kUnitNameSize
// buffer get_unit_name writes into.
constexpr bool all_fit(std::span<const std::string_view> names) {
  for (std::string_view name : names)
    if (name.size() >= kUnitNameSize) return false;
  return true;
}
static_assert(all_fit(kDensityNames) && all_fit(kStressNames) && all_fit(kForceNames) &&
              all_fit(kMomentNamesC) && all_fit(kMomentNamesJapanese) && all_fit(kTimeNames) &&
              all_fit(kVelocityNames));

// Density units are powers of ten of kg/mm3; the factor between two is the
// power of ten of the exponents' difference, -15..15.
constexpr int kDensityExponents[] = {0, -3, -9, -3, -6, -12, -6, -9, -15};
constexpr double kPowersOfTen[] = {1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5,
                                   1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,  1e3,  1e4,  1e5,  1e6,
                                   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13, 1e14, 1e15};
// Keeps exponents and names in step, since unit_factor bounds density units by the exponent table
// while get_unit_name bounds them by the name table.
static_assert(std::size(kDensityExponents) == std::size(kDensityNames));

// kStressFactors[source][target]: kgf-based to N-based units carry 9.80665,
// N-based to kgf-based 1/9.80665 = 0.10197162129779283 (each times a power
// of ten, written as the double nearest the exact ratio).
constexpr double kStressFactors[6][6] = {
    {1.0, 100.0, 1000000.0, 9806650.0, 9.80665, 0.00980665},
    {0.01, 1.0, 10000.0, 98066.5, 0.0980665, 9.80665e-05},
    {1e-06, 0.0001, 1.0, 9.80665, 9.80665e-06, 9.80665e-09},
    {1.0197162129779283e-07, 1.0197162129779282e-05, 0.10197162129779283, 1.0, 1e-06, 1e-09},
    {0.10197162129779283, 10.197162129779283, 101971.62129779282, 1000000.0, 1.0, 0.001},
    {101.97162129779282, 10197.162129779283, 101971621.29779282, 1000000000.0, 1000.0, 1.0},
};
constexpr double kForceFactors[2][2] = {{1.0, 9.80665}, {0.10197162129779283, 1.0}};
constexpr double kTimeFactors[2][2] = {{1.0, 1000.0}, {0.001, 1.0}};
constexpr double kVelocityFactors[2][2] = {{1.0, 0.001}, {1000.0, 1.0}};

// A negative unit fails the first test before the cast to size_t could wrap it into a huge index.
bool in_table(int unit, std::size_t count) { return unit >= 0 && static_cast<std::size_t>(unit) < count; }

// The factor from `source` to `target` of `category`; false when either
// unit lies outside the category's table.
bool unit_factor(int category, int source, int target, double* factor) {
  switch (category) {
    case kUnitDensity:
      // kg/cm3 (1, exponent -3) to g/cm3 (4, exponent -6) gives -3 - (-6) + 15 = 18, a factor of
      // 1e3. Equal units land on index 15, which is 1e0.
      if (!in_table(source, std::size(kDensityExponents)) || !in_table(target, std::size(kDensityExponents)))
        return false;
      *factor = kPowersOfTen[kDensityExponents[source] - kDensityExponents[target] + 15];
      return true;
    case kUnitStress:
      if (!in_table(source, 6) || !in_table(target, 6)) return false;
      *factor = kStressFactors[source][target];
      return true;
    case kUnitForce:
    case kUnitMoment:
    case kUnitTime:
    case kUnitVelocity: {
      // Force and moment both take kForceFactors, so 1 kgf mm becomes 9.80665 N mm.
      const auto& table = category == kUnitTime       ? kTimeFactors
                          : category == kUnitVelocity ? kVelocityFactors
                                                      : kForceFactors;
      if (!in_table(source, 2) || !in_table(target, 2)) return false;
      *factor = table[source][target];
      return true;
    }
    default:
      return false;
  }
}

// An unknown category gives an empty span, which the bounds check in get_unit_name turns into the
// empty name.
std::span<const std::string_view> unit_names(int category) {
  switch (category) {
    case kUnitDensity: return kDensityNames;
    case kUnitStress: return kStressNames;
    case kUnitForce: return kForceNames;
    // Chosen anew on every call, so the moment names follow XP_LANG as it reads at that moment.
    case kUnitMoment: return is_c_language() ? kMomentNamesC : kMomentNamesJapanese;
    case kUnitTime: return kTimeNames;
    case kUnitVelocity: return kVelocityNames;
    default: return {};
  }
}

double convert(int category, int source, const double* value, int target) {
  double factor;
  return unit_factor(category, source, target, &factor) ? *value * factor : *value;
}

void convert_array(int category, int n, int source, float* values, int target) {
  double factor;
  // Equal units return before the loop, as does a unit outside the table, so those floats never
  // pass through double.
  if (n <= 0 || source == target || !unit_factor(category, source, target, &factor)) return;
  // Each float widens to double, is multiplied and narrows once; 1.5 kgf to N gives 14.709975
  // before the rounding to float.
  for (int k = 0; k < n; ++k) values[k] = static_cast<float>(double{values[k]} * factor);
}

}  // namespace

char* get_unit_name(int category, int unit, char* buffer) {
  const std::span<const std::string_view> names = unit_names(category);
  // A unit past the list, or any unit of an unknown category, gives the empty view, so buffer gets
  // only the terminating zero.
  const std::string_view name = in_table(unit, names.size()) ? names[unit] : std::string_view();
  // string_view::copy writes no terminator, hence the explicit zero after it.
  name.copy(buffer, name.size());
  buffer[name.size()] = '\0';
  return buffer;
}

double convert_density(int source, const double* value, int target) {
  return convert(kUnitDensity, source, value, target);
}
double convert_stress(int source, const double* value, int target) {
  return convert(kUnitStress, source, value, target);
}
double convert_force(int source, const double* value, int target) { return convert(kUnitForce, source, value, target); }
double convert_moment(int source, const double* value, int target) {
  return convert(kUnitMoment, source, value, target);
}
double convert_time(int source, const double* value, int target) { return convert(kUnitTime, source, value, target); }
double convert_velocity(int source, const double* value, int target) {
  return convert(kUnitVelocity, source, value, target);
}

void convert_density_array(int n, int source, float* values, int target) {
  convert_array(kUnitDensity, n, source, values, target);
}
void convert_stress_array(int n, int source, float* values, int target) {
  convert_array(kUnitStress, n, source, values, target);
}
void convert_force_array(int n, int source, float* values, int target) {
  convert_array(kUnitForce, n, source, values, target);
}
void convert_moment_array(int n, int source, float* values, int target) {
  convert_array(kUnitMoment, n, source, values, target);
}
void convert_time_array(int n, int source, float* values, int target) {
  convert_array(kUnitTime, n, source, values, target);
}
void convert_velocity_array(int n, int source, float* values, int target) {
  convert_array(kUnitVelocity, n, source, values, target);
}

int is_c_language() {
  const char* value = std::getenv("XP_LANG");
  // Only the exact string C counts. An unset variable reads as "japanese", so every other setting
  // picks the moment names with the katakana middle dot.
  return std::string_view(value ? value : "japanese") == "C" ? 1 : 0;
}

}  // namespace qv
