/*
 * Checks the density-driven material laws against values evaluated apart from them, each to within
 * one unit in the last place. Densities go in as kg/mm3 through kg_per_mm3, and moduli and
 * stresses come back in kgf/mm2, so kTable's 200 MPa reads back as 20.394324259558566. Law 0 of
 * the law functions looks its value up in a table of pairs, other law numbers pick fixed formulas
 * or ratios, and numbers past the known laws give 0.
 */
#include "project/model/material_laws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace qv {
namespace {

// Densities are given in g/cm3 and handed over in kg/mm3 as g / 1e6, which
// converts back to exactly g for every density used here (1.8e-6 written as
// a literal would come back as 1.7999999999999998 and miss the band edge).
double kg_per_mm3(double grams_per_cm3) { return grams_per_cm3 / 1e6; }

// Distance in units in the last place between two finite doubles of one sign.
int64_t ulps_apart(double a, double b) {
  // This test comes first so that +0 and -0, which are equal but have opposite sign bits, count as
  // zero apart.
  if (a == b) return 0;
  // Across signs the bit patterns do not follow the values, so the maximum is returned and any
  // one-ulp check fails.
  if (std::signbit(a) != std::signbit(b)) return std::numeric_limits<int64_t>::max();
  int64_t ia, ib;
  // Within one sign, the bit patterns read as integers step by one for each representable double,
  // so their difference is the ulp count: 1.0 and the next double up give 1.
  std::memcpy(&ia, &a, 8);
  std::memcpy(&ib, &b, 8);
  return ia > ib ? ia - ib : ib - ia;
}

struct LawCase {
  std::string name;
  std::function<double()> law;
  double expected;  // evaluated independently from the law's formula
};

// The table is passed with count 2, which counts pairs. Density 0.5 maps to 100 and 1.5 to 300, so
// 1.0 gives 200, and keys outside the table take the nearer end.
const double kTable[] = {0.5, 100.0, 1.5, 300.0};  // (g/cm3, MPa or factor) pairs

// Both clamps are off here: the two 0 switches and their 0.0 bounds.
double young(double g, int law, const double* table = nullptr, int count = 0) {
  return compute_young_modulus(kg_per_mm3(g), law, count, table, 0, 0, 0.0, 0.0);
}

// The floor 0.00010197162129779284 is 0.001 MPa in kgf/mm2. It answers law 1 at zero and just
// above it, law 3 at 0.2 and law 0 without a table, while laws 6 and -1 give 0.0. The yield case
// at 0.001 is evaluated at 0.01. Setting the last yield argument to 1 gives kNoYieldStress for law
// 3 at 0.2 but leaves law 5 at 0.5 as it was.
TEST(MaterialLaws, ValuesAtSampleDensitiesWithinOneUlp) {
  const std::vector<LawCase> cases = {
      {"young law 1 at 0", [] { return young(0.0, 1); }, 0.00010197162129779284},
      {"young law 1 below the 0.001 MPa floor", [] { return young(1e-4, 1); }, 0.00010197162129779284},
      {"young law 1 at 0.27", [] { return young(0.27, 1); }, 193.9453197595485},
      {"young law 1 at 0.4 (linear band)", [] { return young(0.4, 1); }, 264.29004807961945},
      {"young law 1 at 0.6", [] { return young(0.6, 1); }, 372.5319360559855},
      {"young law 2 at 1.0", [] { return young(1.0, 2); }, 293.1693299302623},
      {"young law 2 at 0.5", [] { return young(0.5, 2); }, 36.646166241282785},
      {"young law 3 at 0.2", [] { return young(0.2, 3); }, 0.00010197162129779284},
      {"young law 3 at 1.0", [] { return young(1.0, 3); }, 5.0985810648896415},
      {"young law 3 at 1.8", [] { return young(1.8, 3); }, 122.3659455573514},
      {"young law 4 at 1.2", [] { return young(1.2, 4); }, 273.507425148926},
      {"young law 5 at 0.5", [] { return young(0.5, 5); }, 180.3107146310125},
      {"young law 6", [] { return young(1.0, 6); }, 0.0},
      {"young law -1", [] { return young(1.0, -1); }, 0.0},
      {"young law 0 without table", [] { return young(1.0, 0); }, 0.00010197162129779284},
      {"young law 0 interpolated", [] { return young(1.0, 0, kTable, 2); }, 20.394324259558566},
      {"young law 0 below the table", [] { return young(0.1, 0, kTable, 2); }, 10.197162129779283},
      {"young law 0 above the table", [] { return young(2.0, 0, kTable, 2); }, 30.59148638933785},
      {"young law 0 one pair", [] { return young(2.0, 0, kTable, 1); }, 10.197162129779283},
      {"yield no-yield value", [] { return kNoYieldStress; }, 1.0197162129779284e19},
      {"yield law 1 at 0.2",
       [] { return compute_yield_stress(kg_per_mm3(0.2), 1, 0, nullptr, 0); }, 0.6778541877222106},
      {"yield law 1 at 0.317",
       [] { return compute_yield_stress(kg_per_mm3(0.317), 1, 0, nullptr, 0); }, 1.6114101941894918},
      {"yield law 1 at 0.001 uses 0.01",
       [] { return compute_yield_stress(kg_per_mm3(0.001), 1, 0, nullptr, 0); }, 0.0024277272416030403},
      {"yield law 2 at 0.5",
       [] { return compute_yield_stress(kg_per_mm3(0.5), 2, 0, nullptr, 0); }, 1.3150075484998573},
      {"yield law 3 at 1.0",
       [] { return compute_yield_stress(kg_per_mm3(1.0), 3, 0, nullptr, 0); }, 0.170292607567314},
      {"yield law 3 at 1.8",
       [] { return compute_yield_stress(kg_per_mm3(1.8), 3, 0, nullptr, 0); }, 1.6621374271540232},
      {"yield law 4 at 1.2",
       [] { return compute_yield_stress(kg_per_mm3(1.2), 4, 0, nullptr, 0); }, 43.80655418453237},
      {"yield law 5 at 0.5",
       [] { return compute_yield_stress(kg_per_mm3(0.5), 5, 0, nullptr, 0); }, 3.1309583798723035},
      {"yield law 3 at 0.2 without yield",
       [] { return compute_yield_stress(kg_per_mm3(0.2), 3, 0, nullptr, 1); }, 1.0197162129779284e19},
      {"yield law 5 above 0.2 without yield",
       [] { return compute_yield_stress(kg_per_mm3(0.5), 5, 0, nullptr, 1); }, 3.1309583798723035},
      {"yield law 0 with table",
       [] { return compute_yield_stress(kg_per_mm3(1.0), 0, 2, kTable, 0); }, 20.394324259558566},
      {"yield law 0 without table",
       [] { return compute_yield_stress(kg_per_mm3(1.0), 0, 0, nullptr, 0); }, 1.0197162129779284e19},
      {"yield law 6", [] { return compute_yield_stress(kg_per_mm3(1.0), 6, 0, nullptr, 0); }, 0.0},
      {"density from CT", [] { return compute_density_from_ct(1000.0, 0.8, 50.0); }, 8.5e-07},
      {"density from CT below 0", [] { return compute_density_from_ct(-100.0, 0.8, 50.0); }, 0.0},
      {"density fixed law", [] { return compute_density_fixed_law(1000.0); }, 9.465260869565216e-07},
      {"density fixed law at -1", [] { return compute_density_fixed_law(-1.0); }, 0.0},
  };
  // One ulp leaves room for a final rounding that differs from the independent evaluation. The
  // case name goes into the message because the loop sets no trace.
  for (const LawCase& c : cases) {
    double got = c.law();
    EXPECT_LE(ulps_apart(got, c.expected), 1) << c.name << ": got " << got << ", expected " << c.expected;
  }
}

// After the table come the lower and upper clamp switches, then their bounds. Law 3 at 1.0 gives
// about 5.0986, which the lower bound raises to 6.0 and the upper bound cuts to 4.0.
TEST(MaterialLaws, YoungClampsApplyToPowerLawsOnly) {
  const double law3 = 5.0985810648896415;  // law 3 at 1.0 g/cm3, kgf/mm2
  double d = kg_per_mm3(1.0);
  EXPECT_EQ(compute_young_modulus(d, 3, 0, nullptr, 1, 0, 6.0, 0.0), 6.0);
  EXPECT_EQ(compute_young_modulus(d, 3, 0, nullptr, 0, 1, 0.0, 4.0), 4.0);
  // The upper clamp is applied after the lower one.
  EXPECT_EQ(compute_young_modulus(d, 3, 0, nullptr, 1, 1, 6.0, 4.0), 4.0);
  // Switched-off clamps leave the value alone.
  EXPECT_EQ(compute_young_modulus(d, 3, 0, nullptr, 0, 0, 6.0, 4.0), young(1.0, 3));
  // The bounds 1.0 and 9.0 lie on either side of 5.0986, so the law's own value comes back.
  EXPECT_LE(ulps_apart(compute_young_modulus(d, 3, 0, nullptr, 1, 1, 1.0, 9.0), law3), 1);
  // Law 0 is never clamped.
  EXPECT_EQ(compute_young_modulus(d, 0, 2, kTable, 1, 1, 50.0, 60.0), young(1.0, 0, kTable, 2));
}

// Laws 1 to 5 must return their zero-density value, not NaN, for a negative or NaN density; for
// law 1 that value is the 0.001 MPa floor.
TEST(MaterialLaws, NegativeOrNanDensityGivesTheEmptyElementModulus) {
  for (int law = 1; law <= 5; ++law) {
    double at_zero = young(0.0, law);
    for (double density : {-1e-6, -1e-9, std::nan("")}) {
      double e = compute_young_modulus(density, law, 0, nullptr, 0, 0, 0.0, 0.0);
      EXPECT_FALSE(std::isnan(e)) << "law " << law;
      EXPECT_EQ(e, at_zero) << "law " << law;
    }
  }
}

// Without a table, law 0 gives 0.4 and law 1 gives 0.49, then each law gives 0.05 less, down to
// 0.0 at law 11; law 12 alone moves with density.
TEST(MaterialLaws, PoissonRatioByLaw) {
  const double expected[13] = {0.4, 0.49, 0.45, 0.4, 0.35, 0.3, 0.25, 0.2, 0.15, 0.1, 0.05, 0.0, 0.15};
  for (int law = 0; law <= 12; ++law)
    EXPECT_EQ(compute_poisson_ratio(kg_per_mm3(1.0), law, 0, nullptr), expected[law]) << "law " << law;
  EXPECT_EQ(compute_poisson_ratio(kg_per_mm3(0.2), 12, 0, nullptr), 0.49);
  EXPECT_EQ(compute_poisson_ratio(kg_per_mm3(1.8), 12, 0, nullptr), 0.22);
  EXPECT_EQ(compute_poisson_ratio(kg_per_mm3(1.0), 13, 0, nullptr), 0.0);
  EXPECT_EQ(compute_poisson_ratio(kg_per_mm3(1.0), -1, 0, nullptr), 0.0);
  // A density of 1.0 g/cm3 lies halfway between 0.5 and 1.5, so 0.3 is expected only up to
  // rounding, hence EXPECT_DOUBLE_EQ. The table is keyed in g/cm3, not kg/mm3.
  const double table[] = {0.5, 0.2, 1.5, 0.4};
  EXPECT_DOUBLE_EQ(compute_poisson_ratio(kg_per_mm3(1.0), 0, 2, table), 0.3);
}

TEST(MaterialLaws, LawFactorAndParameter) {
  const double factors[11] = {0.0, 1.0, 0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1};
  for (int law = 1; law <= 10; ++law) EXPECT_EQ(compute_law_factor(10.0, law, 0, nullptr), factors[law] * 10.0);
  EXPECT_EQ(compute_law_factor(10.0, 11, 0, nullptr), 0.0);
  EXPECT_EQ(compute_law_factor(10.0, 0, 0, nullptr), 10.0);
  // Law 0 is keyed by the value itself: 1.0 reads 200 from the table.
  EXPECT_EQ(compute_law_factor(1.0, 0, 2, kTable), 200.0);

  // Unlike the factor, the parameter keys its table by density in g/cm3: kg_per_mm3(1.0) reads 200
  // at 1.0, rather than 100 for a key below the table.
  const double parameters[4] = {1e-20, 0.1, 0.05, 1e-20};
  for (int law = 0; law <= 3; ++law)
    EXPECT_EQ(compute_law_parameter(kg_per_mm3(1.0), law, 0, nullptr), parameters[law]) << "law " << law;
  EXPECT_EQ(compute_law_parameter(kg_per_mm3(1.0), 4, 0, nullptr), 0.0);
  EXPECT_EQ(compute_law_parameter(kg_per_mm3(1.0), 0, 2, kTable), 200.0);
}

TEST(MaterialLaws, TableLookupTakesTheFirstIntervalThatHoldsTheKey) {
  // Three pairs with a step at 1.0: the key 1.0 lies in the first interval.
  const double step[] = {0.0, 0.0, 1.0, 10.0, 1.0, 20.0, 2.0, 30.0};
  // The pairs are (0,0), (1,10), (1,20) and (2,30). The key 1.0 ends the first interval, so the
  // answer is 10 and not 20.
  EXPECT_EQ(lookup_law_table(1.0, 4, step, -1.0), 10.0);
  EXPECT_EQ(lookup_law_table(0.5, 4, step, -1.0), 5.0);
  // The key 1.5 is not in the zero-width interval at 1.0, so it falls in the last interval,
  // halfway between 20 and 30.
  EXPECT_EQ(lookup_law_table(1.5, 4, step, -1.0), 25.0);
  EXPECT_EQ(lookup_law_table(0.0, 4, step, -1.0), 0.0);
  EXPECT_EQ(lookup_law_table(2.0, 4, step, -1.0), 30.0);
  // Two pairs at one density do not divide by zero.
  const double flat[] = {1.0, 7.0, 1.0, 9.0};
  EXPECT_EQ(lookup_law_table(1.0, 2, flat, -1.0), 7.0);
  // A count of 0 or a null table returns the fallback, which is the last argument.
  EXPECT_EQ(lookup_law_table(1.0, 0, step, -1.0), -1.0);
  EXPECT_EQ(lookup_law_table(1.0, 2, nullptr, -1.0), -1.0);
}

}  // namespace
}  // namespace qv
