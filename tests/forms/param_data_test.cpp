// The solver-parameter form's rows and rules without a window: building the
// material rows from a project, storing them back, the edits' value rules,
// the texts numbers are shown with, and the arc-length start mapping.
#include "forms/param_data.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "forms/param_rules.h"
#include "param_fixture.h"

namespace qv {
namespace {

using test::ParamFixture;

// build_material_rows returns 1 on success and makes one row per material that has elements. The
// bone row comes first, and its solid and shell ranges are half-open [first, end).
TEST(MaterialRows, BuildsOneRowPerMaterialWithElements) {
  ParamFixture f;
  ParamData rows;
  ASSERT_EQ(build_material_rows(f.set(), f.geom(), f.prop(), rows), 1);
  ASSERT_EQ(rows.Count(), 2);

  const MaterialRowData& bone = *rows.Get(0);
  EXPECT_EQ(material_name_text(bone), "骨材料3");
  EXPECT_EQ(bone.kind, kBoneMaterial);
  EXPECT_EQ(bone.index, 2);
  EXPECT_EQ(bone.yield_criterion, 2);
  EXPECT_EQ(bone.crush_strain, 3000.0f);  // element value 0: the settings' default
  EXPECT_EQ(bone.compressive_release, 1.5f);
  EXPECT_EQ(bone.tensile_release, 1.0f);  // element value 0: 1
  EXPECT_EQ(bone.first_solid, 0);
  EXPECT_EQ(bone.end_solid, 3);
  // Equal first and end mark an empty shell range: this bone material has no shells.
  EXPECT_EQ(bone.first_shell, bone.end_shell);

  const MaterialRowData& other = *rows.Get(1);
  EXPECT_EQ(material_name_text(other), "他材料1");
  EXPECT_EQ(other.yield_criterion, 0);
  EXPECT_EQ(other.crush_strain, 4500.5f);
  EXPECT_EQ(other.compressive_release, 1.0f);
  EXPECT_EQ(other.tensile_release, 2.25f);
  EXPECT_EQ(other.first_solid, 3);  // the solid cursor goes on from the bone rows
  EXPECT_EQ(other.end_solid, 3);
  EXPECT_EQ(other.first_shell, 0);
  EXPECT_EQ(other.end_shell, 2);

  // Indexes outside 0..Count()-1 return null instead of a row.
  EXPECT_EQ(rows.Get(2), nullptr);
  EXPECT_EQ(rows.Get(-1), nullptr);
}

// Materials take the elements of each family one after another, bone
// materials first; a material with both families shows its shell's values.
TEST(MaterialRows, CursorsRunAcrossKindsAndShellValuesWin) {
  ParamFixture f;
  // All counts are cleared, so only the counts set below give materials elements.
  std::memset(f.geom().material_counts, 0, sizeof f.geom().material_counts);
  // Row [0] holds bone solid counts, [1] bone shells, [2] other solids and [3] other shells. Each
  // material's name shows its index plus one: index 4 becomes "骨材料5".
  f.geom().material_counts[0][0] = 1;  // bone 0: solid 0
  f.geom().material_counts[0][4] = 2;  // bone 4: solids 1-2, shell 0
  f.geom().material_counts[1][4] = 1;
  f.geom().material_counts[2][3] = 1;  // other 3: solid 3, shells 1-2
  f.geom().material_counts[3][3] = 2;
  ParamData rows;
  ASSERT_EQ(build_material_rows(f.set(), f.geom(), f.prop(), rows), 1);
  ASSERT_EQ(rows.Count(), 3);
  struct Expected {
    std::string name;
    int32_t first_solid, end_solid, first_shell, end_shell;
    float crush_strain;
  } expected[] = {{"骨材料1", 0, 1, 0, 0, 3000.0f}, {"骨材料5", 1, 3, 0, 1, 4500.5f}, {"他材料4", 3, 4, 1, 3, 4501.5f}};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    const MaterialRowData& row = *rows.Get(r);
    EXPECT_EQ(material_name_text(row), expected[r].name);
    EXPECT_EQ(row.first_solid, expected[r].first_solid);
    EXPECT_EQ(row.end_solid, expected[r].end_solid);
    EXPECT_EQ(row.first_shell, expected[r].first_shell);
    EXPECT_EQ(row.end_shell, expected[r].end_shell);
    EXPECT_EQ(row.crush_strain, expected[r].crush_strain);
  }
  EXPECT_EQ(rows.Get(1)->yield_criterion, 0);  // the shell's criterion, not the solid's 2
}

// Counts that do not fit the properties give -1 and no rows, never a read
// past an array.
TEST(MaterialRows, CountsThatDoNotFitThePropertiesAreRefused) {
  // Each case spoils a fresh fixture in one way. Two counts of INT32_MAX must be refused like any
  // other overrun.
  struct Case {
    const char* name;
    std::function<void(ParamFixture&)> spoil;
  } cases[] = {
      {"more solids than the record", [](ParamFixture& f) { f.geom().material_counts[0][2] = 5; }},
      {"solids past the end over two materials", [](ParamFixture& f) { f.geom().material_counts[2][1] = 2; }},
      {"more shells than the record", [](ParamFixture& f) { f.geom().material_counts[3][0] = 4; }},
      {"negative count", [](ParamFixture& f) { f.geom().material_counts[1][0] = -1; }},
      {"huge counts", [](ParamFixture& f) {
         f.geom().material_counts[0][0] = std::numeric_limits<int32_t>::max();
         f.geom().material_counts[0][1] = std::numeric_limits<int32_t>::max();
       }},
      {"missing shell array", [](ParamFixture& f) { release_items(f.prop().shell_crush_strain); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParamFixture f;
    c.spoil(f);
    ParamData rows;
    // A stale row is added first, so a refusal is seen to leave the list empty, not merely
    // unextended.
    rows.Add(MaterialRowData{});
    EXPECT_EQ(build_material_rows(f.set(), f.geom(), f.prop(), rows), -1);
    EXPECT_EQ(rows.Count(), 0);
  }
}

TEST(MaterialRows, StoreWritesEachRowIntoItsRangesOnly) {
  ParamFixture f;
  ParamData rows;
  ASSERT_EQ(build_material_rows(f.set(), f.geom(), f.prop(), rows), 1);
  *rows.Get(0) = {kBoneMaterial, 2, 1, 3500, 1.25f, 1.75f, 0, 0, 3, 0, 0};
  *rows.Get(1) = {kOtherMaterial, 0, 2, 6000, 2, 3, 0, 3, 3, 0, 2};
  // The two rows are replaced first. Row 0 covers solids [0,3) with criterion 1, and row 1 covers
  // shells [0,2) with criterion 2 and an empty solid range [3,3).
  ASSERT_EQ(store_material_rows(rows, f.prop()), 1);

  const PropData& p = f.prop();
  for (int e = 0; e < 3; ++e) {
    EXPECT_EQ(p.solid_yield_criterion[e], 1);
    EXPECT_EQ(p.solid_crush_strain[e], 3500.0f);
    EXPECT_EQ(p.solid_compressive_release[e], 1.25f);
    EXPECT_EQ(p.solid_tensile_release[e], 1.75f);
  }
  for (int e = 0; e < 2; ++e) {
    EXPECT_EQ(p.shell_yield_criterion[e], 2);
    EXPECT_EQ(p.shell_crush_strain[e], 6000.0f);
    EXPECT_EQ(p.shell_compressive_release[e], 2.0f);
    EXPECT_EQ(p.shell_tensile_release[e], 3.0f);
  }
  // The elements of no material keep their values.
  EXPECT_EQ(p.solid_yield_criterion[3], 2);
  // Solid 3 and shell 2 lie outside both rows and keep the fixture's values.
  EXPECT_EQ(p.solid_compressive_release[3], 4.5f);
  EXPECT_EQ(p.shell_crush_strain[2], 4502.5f);
}

TEST(MaterialRows, StoreRefusesRangesOutsideTheRecordAndWritesNothing) {
  ParamFixture f;
  ParamData rows;
  // Every row is checked before any is written. The first row fits, yet solid 0 stays 0 because
  // the second row's shells [2,4) pass the record's last shell.
  rows.Add({kBoneMaterial, 0, 1, 9999, 9, 9, 0, 0, 2, 0, 0});  // fits
  rows.Add({kOtherMaterial, 0, 1, 9999, 9, 9, 0, 0, 0, 2, 4});  // shell 3 does not exist
  EXPECT_EQ(store_material_rows(rows, f.prop()), -1);
  EXPECT_EQ(f.prop().solid_crush_strain[0], 0.0f);
  EXPECT_EQ(f.prop().shell_crush_strain[2], 4502.5f);
}

// crush_strain_text shows 0 and negative strains as 3000 and a float32 at full double precision.
// release_text uses two decimals and shows 0.5 and NaN as "1.00". yield_criterion_text names 0 to
// 2 and gives an empty text outside that range.
TEST(GridTexts, NumbersShowInTheirFormats) {
  struct Case {
    std::string shown, expected;
  } cases[] = {
      {crush_strain_text(3000), "3000"},
      {crush_strain_text(4500.5f), "4500.5"},
      {crush_strain_text(0.1f), "0.100000001490116"},  // a float32 shown whole
      {crush_strain_text(1e20f), "1.00000002004088E20"},
      {crush_strain_text(0), "3000"},
      {crush_strain_text(-5), "3000"},
      {general_float_text(1e-6), "1E-6"},
      {general_float_text(-2.5), "-2.5"},
      {release_text(1), "1.00"},
      {release_text(2.256f), "2.26"},
      {release_text(0.5f), "1.00"},
      {release_text(std::numeric_limits<float>::quiet_NaN()), "1.00"},
      {yield_criterion_text(0), "Auto"},
      {yield_criterion_text(1), "Von-Mises"},
      {yield_criterion_text(2), "Drucker-Prager"},
      {yield_criterion_text(3), ""},
      {yield_criterion_text(-1), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown, c.expected);
}

// Numbers are read and shown with a '.' whatever the user's locale.
TEST(EditNumbers, ParseInTheCLocale) {
  // setlocale returns static storage that the next call may overwrite, so the name is copied
  // before switching.
  const char* saved = std::setlocale(LC_ALL, nullptr);
  std::string restore = saved ? saved : "C";
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // may be missing; the C locale then stays

  struct Case {
    const char* text;
    std::optional<double> number;
  } cases[] = {
      {"1.5", 1.5},  {" 2.25 ", 2.25}, {"+3", 3},        {"-0.5", -0.5},       {"1e3", 1000},
      {".5", 0.5},   {"5.", 5},        {"", {}},         {"  ", {}},           {"abc", {}},
      {"1,5", {}},   {"1.5x", {}},     {"--5", {}},      {"+-5", {}},          {"inf", {}},
      {"nan", {}},   {"0x10", {}},     {"1e999", {}},    {"1 2", {}},
  };
  // Accepted texts may have surrounding spaces, a sign, an exponent or a bare leading or trailing
  // dot. A comma, trailing text, a doubled sign, inf, nan, hex, an overflow like 1e999 or an inner
  // space give no number.
  for (const Case& c : cases) EXPECT_EQ(parse_number(c.text), c.number) << c.text;
  EXPECT_EQ(fixed2_text(1234.5), "1234.50");
  EXPECT_FALSE(parse_float32("1e39").has_value());  // finite double, no float32

  struct IntCase {
    const char* text;
    std::optional<int32_t> number;
  } ints[] = {{"7", 7},        {" -12 ", -12},  {"+3", 3},         {"2147483647", 2147483647},
              {"2147483648", {}}, {"7.0", {}},  {"1e2", {}},       {"", {}},
              {".5", {}},      {"x", {}}};
  // parse_int32 takes up to 2147483647 and refuses one more, as well as any decimal point or
  // exponent.
  for (const IntCase& c : ints) EXPECT_EQ(parse_int32(c.text), c.number) << c.text;
  // The saved locale is put back so later tests keep parsing in the original locale.
  std::setlocale(LC_ALL, restore.c_str());
}

// Texts that more keys at their end can still make a number, and those
// that no key can.
TEST(EditNumbers, UnfinishedTextsCanStillBecomeNumbers) {
  // Each of these is a prefix that more keys can still finish: a lone sign, a dot, or an exponent
  // marker with or without its sign.
  for (const char* text : {"", " ", "-", "+", ".", "-.", " +.", "1e", "1E", "1e-", "2.5E+", ".5e", "5.e-"})
    EXPECT_TRUE(is_unfinished_number(text)) << '"' << text << '"';
  // False covers both complete numbers such as "1" and "1e5" and texts no key can finish, such as
  // a second exponent, a trailing space or a letter.
  for (const char* text : {"1", "1.", ".5", "1e5", "e", ".e", "-e", "1e5e", "1e--", "--", "+-", "1.5.", "1e5.",
                           "1 ", "1e ", "- ", "1x", "inf", "0x", "1,"})
    EXPECT_FALSE(is_unfinished_number(text)) << '"' << text << '"';
}

TEST(EditRules, RowValuesAlphaFactorsAndIterations) {
  struct RowCase {
    const char* text;
    float minimum;
    float value;
    const char* shown;
  } rows[] = {{"2500", 3000, 3000, "3000.00"}, {"abc", 3000, 3000, "3000.00"}, {"5000", 3000, 5000, "5000"},
              {"3000", 3000, 3000, "3000"},    {"0.5", 1, 1, "1.00"},         {"1.25", 1, 1.25f, "1.25"},
              {"", 1, 1, "1.00"}};
  // A text below the minimum or not a number becomes the minimum, shown with two decimals ("2500"
  // gives "3000.00"). A valid value keeps the text as typed, so "3000" at the minimum stays
  // "3000".
  for (const RowCase& c : rows) {
    EditValue v = row_edit_value(c.text, c.minimum);
    EXPECT_EQ(v.value, c.value) << c.text;
    EXPECT_EQ(v.text, c.shown) << c.text;
  }

  struct AlphaCase {
    const char* text;
    float value;
    const char* shown;
  } alphas[] = {{"0", 0, "0"}, {"0.3", 0.3f, "0.3"}, {"1", 1, "1"}, {"1.01", 0.07f, "0.07"},
                {"-0.1", 0.07f, "0.07"}, {"x", 0.07f, "0.07"}};
  // Alpha keeps values from 0 to 1 as typed; anything above 1, below 0 or not a number becomes
  // 0.07.
  for (const AlphaCase& c : alphas) {
    EditValue v = alpha_edit_value(c.text);
    EXPECT_EQ(v.value, c.value) << c.text;
    EXPECT_EQ(v.text, c.shown) << c.text;
  }

  struct FactorCase {
    const char* text;
    const char* shown;
  } factors[] = {{"2", "1.00"}, {"-1", "0.01"}, {"0", "0.01"}, {"0.004", "0.00"},
                 {"0.5", "0.50"}, {"abc", "1.00"}, {"0.123", "0.12"}};
  // Factors above 1 or not numbers show "1.00", and 0 or negatives show "0.01". A small positive
  // like 0.004 is only rounded to "0.00", not raised.
  for (const FactorCase& c : factors) EXPECT_EQ(factor_edit_value(c.text).text, c.shown) << c.text;

  struct IterationCase {
    const char* text;
    int32_t value;
  } iterations[] = {{"12", 12}, {"7.9", 7}, {"-3", 7}, {"0", 7}, {"0.9", 7}, {"abc", 7}, {"1e20", 2147483647}};
  // Below 1 or not a number gives 7, and 1e20 is clamped to 2147483647.
  for (const IterationCase& c : iterations) EXPECT_EQ(iteration_edit_value(c.text), c.value) << c.text;
}

// Section j's division count goes to slot j, starting at 1, so step_count is one more than the
// number of divisions. Slot 0 is set to 50 to show the mapping ignores it.
CondData sections(std::vector<int32_t> divisions) {
  CondData cond{};
  cond.step_count = static_cast<int32_t>(divisions.size()) + 1;
  for (std::size_t j = 0; j < divisions.size(); ++j) cond.step_divisions[j + 1] = divisions[j];
  cond.step_divisions[0] = 50;  // section 0 is never counted
  return cond;
}

// Start steps map to a section and a division and back; a step past the
// listed divisions lands on the last one.
TEST(ArcStart, StepsMapToSectionsAndDivisionsAndBack) {
  struct Case {
    std::vector<int32_t> divisions;
    int32_t step;
    int section, division_index;
    int32_t stored;
  } cases[] = {
      {{3, 4}, 0, 0, 0, 0},  {{3, 4}, 1, 1, 0, 1},  {{3, 4}, 3, 1, 2, 3},  {{3, 4}, 4, 2, 0, 4},
      {{3, 4}, 5, 2, 1, 5},  {{3, 4}, 7, 2, 3, 7},  {{3, 4}, 8, 2, 3, 7},  {{3, 4}, 1000, 2, 3, 7},
      {{3, 4}, -2, 0, 0, 0}, {{}, 3, 0, 0, 0},      {{3, 0, 2}, 4, 3, 0, 4}, {{3, 0, 2}, 3, 1, 2, 3},
      {{2, -5, 1}, 3, 3, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << c.step << " over " << c.divisions.size() << " sections");
    CondData cond = sections(c.divisions);
    ArcStartSelection s = locate_arc_start(cond, c.step);
    EXPECT_EQ(s.section, c.section);
    EXPECT_EQ(s.division_index, c.division_index);
    // The form's lists: with "---" the division list is empty (index -1).
    int shown_division = s.section > 0 ? s.division_index : -1;
    EXPECT_EQ(arc_start_step_of(cond, s.section, shown_division), c.stored);
  }
  CondData bad = sections({3, 4});
  bad.step_count = 40;  // never indexes past the arrays
  // A step_count of 40 still lists only 10 sections here, and section 11 reports 0 divisions.
  EXPECT_EQ(listed_section_count(bad), 10);
  EXPECT_EQ(section_division_count(bad, 11), 0);
}

// The settings fields the analysis page stores.
auto stored_fields(const SetData& s) {
  // Collects every field the page writes, so one comparison shows whether any of them changed.
  return std::make_tuple(s.solution_method, s.preconditioner, s.unbalanced_force_factor, s.iteration_limit,
                         s.arc_length, s.arc_start_step, s.yield_alpha);
}

SolverPageInput page_input() {
  // Every field is valid. Solver index 2 maps to solution method 3, and the arc start step stored
  // from section 2, division 1 depends on the fixture's divisions.
  SolverPageInput in;
  in.solver_index = 2;
  in.preconditioner_index = 3;
  in.deceleration = "0.50";
  in.iterations = "12";
  in.arc_length = "0.25";
  in.alpha = "0.3";
  in.section_index = 2;
  in.division_index = 1;
  return in;
}

TEST(SolverPage, StoresEveryField) {
  ParamFixture f;
  ASSERT_EQ(store_solver_page(page_input(), f.cond(), f.set()), SolverField::kNone);
  EXPECT_EQ(f.set().solution_method, 3);
  EXPECT_EQ(f.set().preconditioner, 3);
  EXPECT_EQ(f.set().unbalanced_force_factor, 0.5);
  EXPECT_EQ(f.set().iteration_limit, 12);
  EXPECT_EQ(f.set().arc_length, 0.25);
  EXPECT_EQ(f.set().arc_start_step, 5);
  EXPECT_EQ(f.set().yield_alpha, double{0.3f});  // rounded to float32

  SolverPageInput in = page_input();
  in.solver_index = 1;
  // "0.00" parses to 0 and is stored as 0.01; an arc length of "7" is stored as 1.0.
  in.deceleration = "0.00";  // a tiny factor shown with two decimals
  in.arc_length = "7";
  ASSERT_EQ(store_solver_page(in, f.cond(), f.set()), SolverField::kNone);
  EXPECT_EQ(f.set().solution_method, 1);
  EXPECT_EQ(f.set().unbalanced_force_factor, 0.01);
  EXPECT_EQ(f.set().arc_length, 1.0);

  in.solver_index = -1;  // lists with nothing selected keep the settings
  in.preconditioner_index = -1;
  ASSERT_EQ(store_solver_page(in, f.cond(), f.set()), SolverField::kNone);
  EXPECT_EQ(f.set().solution_method, 1);
  EXPECT_EQ(f.set().preconditioner, 3);
}

// One field that is not a number stores nothing at all.
TEST(SolverPage, AFieldThatIsNotANumberStoresNothing) {
  // Each case spoils one field. The call returns that field and leaves every stored field as it
  // was, even those that were valid.
  struct Case {
    std::function<void(SolverPageInput&)> spoil;
    SolverField field;
  } cases[] = {
      {[](SolverPageInput& in) { in.deceleration = "x"; }, SolverField::kDeceleration},
      {[](SolverPageInput& in) { in.iterations = "7.5"; }, SolverField::kIterations},
      {[](SolverPageInput& in) { in.arc_length = ""; }, SolverField::kArcLength},
      {[](SolverPageInput& in) { in.alpha = "0,3"; }, SolverField::kAlpha},
  };
  for (const Case& c : cases) {
    ParamFixture f;
    auto before = stored_fields(f.set());
    SolverPageInput in = page_input();
    c.spoil(in);
    EXPECT_EQ(store_solver_page(in, f.cond(), f.set()), c.field);
    EXPECT_EQ(stored_fields(f.set()), before);
  }
}

TEST(SolverPage, ShownSettingsAreBroughtIntoRange) {
  ParamFixture f;
  f.set().unbalanced_force_factor = 0;
  f.set().arc_length = std::numeric_limits<double>::quiet_NaN();
  f.set().iteration_limit = -4;
  // correct_solver_settings turns a factor of 0 into 1.0, a NaN arc length into 1.0 and an
  // iteration limit of -4 into 7.
  correct_solver_settings(f.set());
  EXPECT_EQ(f.set().unbalanced_force_factor, 1.0);
  EXPECT_EQ(f.set().arc_length, 1.0);
  EXPECT_EQ(f.set().iteration_limit, 7);

  f.set().unbalanced_force_factor = 0.3;
  f.set().arc_length = 1;
  f.set().iteration_limit = 1;
  // Values already in range, including an iteration limit of 1, are left alone.
  correct_solver_settings(f.set());
  EXPECT_EQ(f.set().unbalanced_force_factor, 0.3);
  EXPECT_EQ(f.set().arc_length, 1.0);
  EXPECT_EQ(f.set().iteration_limit, 1);

  // solver_index_of maps the stored method back to its list index: 3 to 2, and 1 to 1.
  EXPECT_EQ(solver_index_of(3), 2);
  EXPECT_EQ(solver_index_of(1), 1);
}

}  // namespace
}  // namespace qv
