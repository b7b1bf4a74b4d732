/*
 * Checks the unit kernels. These are is_c_language, which reads XP_LANG; get_unit_name, which
 * fills a caller buffer for six unit categories; and the scalar and in-place array converters for
 * each category. Each conversion factor must equal the exact ratio of the unit sizes, rounded once
 * to double, as computed with Python fractions. A fixture saves XP_LANG before each test that
 * changes it and restores or unsets it afterwards, so later tests see the starting environment.
 */
#include "kernel/numeric/units.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <iomanip>
#include <optional>
#include <string>
#include <vector>

#include "support/python_oracle.h"

namespace qv {
namespace {

// Sets XP_LANG for one test (or unsets it) and puts the old value back.
class LanguageEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied into a string because later setenv calls may overwrite the storage that
    // getenv points into.
    if (const char* old = ::getenv("XP_LANG")) saved_ = old;
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("XP_LANG", saved_->c_str(), 1);
    } else {
      ::unsetenv("XP_LANG");
    }
  }
  static void set(const char* value) {
    if (value) {
      ::setenv("XP_LANG", value, 1);
    } else {
      ::unsetenv("XP_LANG");
    }
  }

 private:
  std::optional<std::string> saved_;
};

// The buffer is filled with 'x' first, so an unwritten buffer cannot pass as an empty name. The
// call must also return the buffer it was given.
std::string name_of(int category, int unit) {
  char buffer[kUnitNameSize];
  std::fill(buffer, buffer + kUnitNameSize, 'x');
  const char* result = get_unit_name(category, unit, buffer);
  EXPECT_EQ(result, buffer);
  return buffer;
}

TEST_F(LanguageEnvironment, OnlyExactlyCIsTheCLanguage) {
  struct Case {
    const char* value;
    int expected;
  };
  // Only the exact string "C" counts. Lowercase, a trailing space, empty and unset all give 0.
  const Case cases[] = {{nullptr, 0}, {"C", 1}, {"c", 0}, {"C ", 0}, {"", 0}, {"japanese", 0}, {"CC", 0}};
  for (const Case& c : cases) {
    set(c.value);
    EXPECT_EQ(is_c_language(), c.expected) << (c.value ? c.value : "(unset)");
  }
}

TEST_F(LanguageEnvironment, MomentNamesFollowTheLanguage) {
  set("C");
  // Under the C language, moment names join their parts with a space. Otherwise they use the
  // escaped multibyte separator.
  EXPECT_EQ(name_of(kUnitMoment, 0), "kgf mm");
  EXPECT_EQ(name_of(kUnitMoment, 1), "N mm");
  for (const char* other : {static_cast<const char*>(nullptr), "c", "C "}) {
    set(other);
    EXPECT_EQ(name_of(kUnitMoment, 0), "kgf\xE3\x83\xBBmm");
    EXPECT_EQ(name_of(kUnitMoment, 1), "N\xE3\x83\xBBmm");
  }
}

TEST_F(LanguageEnvironment, UnitNamesAndTheEmptyName) {
  set(nullptr);
  // The rows follow the category numbers 0 to 5, in the same order as kCategories.
  const std::vector<std::vector<std::string>> tables = {
      {"kg/mm3", "kg/cm3", "kg/m3", "g/mm3", "g/cm3", "g/m3", "mg/mm3", "mg/cm3", "mg/m3"},
      {"kgf/mm2", "kgf/cm2", "kgf/m2", "Pa(N/m2)", "MPa(N/mm2)", "GPa"},
      {"kgf", "N"},
      {"kgf\xE3\x83\xBBmm", "N\xE3\x83\xBBmm"},
      {"s", "ms"},
      {"mm/s", "mm/ms"},
  };
  for (int category = 0; category < 6; ++category) {
    const auto& names = tables[category];
    for (int unit = 0; unit < static_cast<int>(names.size()); ++unit)
      EXPECT_EQ(name_of(category, unit), names[unit]) << category << "/" << unit;
    // Both one past the last unit and -1 must give an empty name, in every category.
    EXPECT_EQ(name_of(category, static_cast<int>(names.size())), "") << category;
    EXPECT_EQ(name_of(category, -1), "") << category;
  }
  EXPECT_EQ(name_of(6, 0), "");
  EXPECT_EQ(name_of(-1, 0), "");
}

using Converter = double (*)(int, const double*, int);
using ArrayConverter = void (*)(int, int, float*, int);
// Pairs each category's scalar and array converters with its unit count, so the tests can loop
// over all six categories.
struct Category {
  Converter scalar;
  ArrayConverter array;
  int count;
};
const Category kCategories[6] = {
    {convert_density, convert_density_array, 9}, {convert_stress, convert_stress_array, 6},
    {convert_force, convert_force_array, 2},     {convert_moment, convert_moment_array, 2},
    {convert_time, convert_time_array, 2},       {convert_velocity, convert_velocity_array, 2},
};

// The factors against the exact ratios of the unit sizes, rounded once to
// double by Python's Fraction arithmetic.
TEST(Units, EveryFactorIsTheDoubleNearestTheExactRatio) {
  // Each list gives unit sizes in a common base. The factor from source to target is size[source]
  // / size[target], emitted with source outer and target inner to match the loops below. For
  // example, g/cm3 to kg/m3 is 10^-6 / 10^-9 = 1000. The force list serves moments too, since kgf
  // mm and N mm differ by the same ratio.
  const std::vector<double> exact = test::run_python_oracle(R"(
import sys
from fractions import Fraction as F
kgf = F(980665, 100000)  # newtons
mm3 = {'mm3': F(1), 'cm3': F(1000), 'm3': F(10**9)}
mass = {'kg': F(1), 'g': F(1, 1000), 'mg': F(1, 10**6)}
density = [mass[m] / mm3[v] for m in ('kg', 'g', 'mg') for v in ('mm3', 'cm3', 'm3')]
stress = [kgf, kgf / 100, kgf / 10**6, F(1, 10**6), 1, 1000]  # N/mm2
force = [kgf, 1]
time = [1, F(1, 1000)]
velocity = [1, 1000]  # mm/s per mm/s, mm/ms
out = []
for sizes in (density, stress, force, force, time, velocity):
    out += [repr(float(F(a) / F(b))) for a in sizes for b in sizes]
open(sys.argv[2], 'w').write(' '.join(out))
)",
                                                           "");
  std::size_t at = 0;
  for (int category = 0; category < 6; ++category) {
    const Category& c = kCategories[category];
    for (int source = 0; source < c.count; ++source) {
      for (int target = 0; target < c.count; ++target) {
        ASSERT_LT(at, exact.size());
        const double one = 1.0;
        // Converting 1.0 yields the bare factor.
        const double factor = c.scalar(source, &one, target);
        // Exact equality demands single rounding. Seventeen digits are enough to tell any two
        // doubles apart.
        EXPECT_EQ(factor, exact[at]) << std::setprecision(17) << factor << " for " << category << ": " << source
                                     << " -> " << target;
        ++at;
      }
    }
  }
  EXPECT_EQ(at, exact.size());
}

TEST(Units, DocumentedConversions) {
  const double one = 1.0, g = 9.80665;
  EXPECT_EQ(convert_density(4, &one, 2), 1000.0);  // g/cm3 -> kg/m3
  EXPECT_EQ(convert_density(0, &one, 8), 1e15);    // kg/mm3 -> mg/m3
  // Both units equal 1/1000 kg/mm3.
  EXPECT_EQ(convert_density(1, &one, 3), 1.0);     // kg/cm3 and g/mm3 are one size
  // 9.80665 MPa is 9.80665 N/mm2, which is one kgf/mm2. The comparison is near rather than exact,
  // because the division rounds.
  EXPECT_NEAR(convert_stress(4, &g, 0), 1.0, 1e-15);  // MPa -> kgf/mm2
  EXPECT_EQ(convert_stress(0, &one, 3), 9806650.0);   // kgf/mm2 -> Pa
  EXPECT_EQ(convert_stress(3, &one, 1), 0.000010197162129779282);
  EXPECT_EQ(convert_force(0, &one, 1), 9.80665);
  EXPECT_EQ(convert_moment(1, &one, 0), 0.10197162129779283);
  EXPECT_EQ(convert_time(0, &one, 1), 1000.0);
  EXPECT_EQ(convert_velocity(0, &one, 1), 0.001);
}

TEST(Units, UnitsOutsideTheTableLeaveValuesUnchanged) {
  const double value = 12.5;
  for (const Category& c : kCategories) {
    // The pairs cover a source below the range, a target one past the end, and both out of range.
    // Every case must leave both the scalar and the array values untouched.
    for (const auto& [source, target] : {std::pair{-1, 0}, std::pair{0, c.count}, std::pair{c.count, c.count}}) {
      EXPECT_EQ(c.scalar(source, &value, target), value);
      float values[2] = {3.5f, -1.25f};
      c.array(2, source, values, target);
      EXPECT_EQ(values[0], 3.5f);
      EXPECT_EQ(values[1], -1.25f);
    }
  }
}

TEST(Units, ArraysAreScaledInPlaceWithOneRounding) {
  float values[3] = {1.0f, 0.1f, -3.0f};
  convert_stress_array(3, 0, values, 3);  // kgf/mm2 -> Pa
  EXPECT_EQ(values[0], static_cast<float>(9806650.0));
  // The float is widened, multiplied in double and rounded to float only once.
  EXPECT_EQ(values[1], static_cast<float>(double{0.1f} * 9806650.0));
  EXPECT_EQ(values[2], static_cast<float>(-3.0 * 9806650.0));

  float times[2] = {0.1f, 7.0f};
  convert_time_array(2, 1, times, 1);  // ms -> ms: unchanged, bit for bit
  EXPECT_EQ(times[0], 0.1f);
  // Counts of zero and below must leave the array alone.
  convert_time_array(0, 0, times, 1);
  convert_time_array(-2, 0, times, 1);
  EXPECT_EQ(times[1], 7.0f);
  convert_time_array(1, 0, times, 1);  // only the first of n = 1 moves
  EXPECT_EQ(times[0], static_cast<float>(double{0.1f} * 1000.0));
  EXPECT_EQ(times[1], 7.0f);
}

}  // namespace
}  // namespace qv
