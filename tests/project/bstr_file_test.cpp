/*
 * Exercises the ".Bstr" stress-result reader on both of its file versions. A read needs the
 * ".prop" beside the result file: its counts must match the step's shell and solid counts, and its
 * reference values turn stored values into percentages. StressProject writes both files from
 * bstr_fixture and prop_fixture. The tests trace how file values land in BstrStep and
 * BstrExtraData, the percentage and code rules, step counting and listing (which for version 2
 * needs a ".set" file), and refusals, which must return -1 and leave every array null. The
 * per-version functions take a BinaryReader already past the 8-byte magic.
 */
#include "project/results/bstr_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "bstr_fixture.h"
#include "project/results/bstr_records.h"
#include "support/temp_folder.h"
#include "support/truncation_sweep.h"

namespace qv {
namespace {

using test::FixtureBuilder;
using test::TempFolder;
using test::bstr_fixture;
using test::large_refs;
using test::prop_fixture;
using test::shell_w;
using test::solid_w;
using test::StressStep;

// A result file "r.Bstr" and its "r.prop" in a fresh folder.
struct StressProject {
  TempFolder dir;
  std::string path;
  // `solids` and `shells` size the reference arrays of the property file, and a read is refused
  // when they differ from the step's counts.
  StressProject(const std::string& bstr, std::size_t solids, std::size_t shells) {
    dir.write("r.prop", prop_fixture(large_refs(solids), large_refs(solids), large_refs(shells),
                                     large_refs(shells)));
    // The result file is written after its ".prop", and only its path is kept.
    path = dir.write("r.Bstr", bstr);
  }
};

// Every array of a step and of its extra record is null.
void expect_released(const BstrStep& step, const BstrExtraData& extra, const char* what) {
  EXPECT_EQ(step.shell_codes, nullptr) << what;
  EXPECT_EQ(step.shell_percent_b, nullptr) << what;
  EXPECT_EQ(step.solid_codes, nullptr) << what;
  EXPECT_EQ(step.solid_values_a, nullptr) << what;
  EXPECT_EQ(step.solid_percent_b, nullptr) << what;
  EXPECT_EQ(extra.shell_extra, nullptr) << what;
  EXPECT_EQ(extra.solid_extra, nullptr) << what;
}

TEST(BstrFile, ReadsAVersion1StepIntoItsFields) {
  StressStep step0;
  StressStep step1;
  step1.id_a = 9;
  // Shell 2 comes first in the file: records land by element number.
  step1.shells = {{2, {1, 2, 3}, {4, 5, 6}}, {1}};
  // Solid 2 has codes p 7 and q 8.
  step1.solids = {{2, 7, 8}, {1}};
  StressProject project(bstr_fixture(1, {step0, step1}), 2, 2);
  // The first step has no elements; the second is the one read.
  BstrStep step;
  BstrExtraData extra;
  ASSERT_EQ(read_bstr_step(project.path, 1, step, &extra), 1);
  EXPECT_EQ(step.version, 0);
  EXPECT_EQ(step.step_id_a, 9u);
  // The fixture writes step id b as id a + 500: 9 gives 509.
  EXPECT_EQ(step.step_id_b, 509u);
  EXPECT_EQ(step.shell_count, 2);
  EXPECT_EQ(step.solid_count, 2);
  EXPECT_EQ(step.solid_count_b, 0);
  // Version 1 steps carry nine quantity flags, and the ninth is read as 1.
  EXPECT_EQ(step.quantity_flags[8], 1);
  const int e = 1;  // shell number 2
  // Slot 0 is the layer group stored last in the file (group 2).
  for (int slot = 0; slot < 3; ++slot) {
    // Two values per slot give six per shell; e.g. slot 0 of shell 2 reads group 2, so
    // shell_codes[6] is p = 1 + 2 = 3.
    const int g = 2 - slot;
    EXPECT_EQ(step.shell_codes[6 * e + 2 * slot], 1 + g) << slot;      // p
    EXPECT_EQ(step.shell_codes[6 * e + 2 * slot + 1], 4 + g) << slot;  // q
    EXPECT_EQ(step.shell_values_a[6 * e + 2 * slot + 1], shell_w(2, g, 1));
    EXPECT_EQ(step.shell_values_b[6 * e + 2 * slot], shell_w(2, g, 2));
    EXPECT_EQ(step.shell_values_b[6 * e + 2 * slot + 1], shell_w(2, g, 3));
    EXPECT_EQ(step.shell_value_c[3 * e + slot], shell_w(2, g, 4));
    EXPECT_EQ(step.shell_value_d[3 * e + slot], shell_w(2, g, 5));
    EXPECT_EQ(step.shell_value_e[3 * e + slot], shell_w(2, g, 6));
    EXPECT_EQ(extra.shell_extra[6 * e + 2 * slot], shell_w(2, g, 7));
    EXPECT_EQ(extra.shell_extra[6 * e + 2 * slot + 1], shell_w(2, g, 8));
  }
  // Two codes per solid, so indices 2 and 3 are solid 2's p and q.
  EXPECT_EQ(step.solid_codes[2], 7);
  EXPECT_EQ(step.solid_codes[3], 8);
  // Three values per solid: values_a start at w0 and values_b at w3, so index 5 is solid 2's w2
  // and index 3 is its w3.
  EXPECT_EQ(step.solid_values_a[5], solid_w(2, 2));
  EXPECT_EQ(step.solid_values_b[3], solid_w(2, 3));
  EXPECT_EQ(step.solid_value_c[1], solid_w(2, 6));
  EXPECT_EQ(step.solid_value_d[1], solid_w(2, 7));
  EXPECT_EQ(step.solid_value_e[0], solid_w(1, 8));
  // Nine extra values per solid, starting at w9: indices 9 and 17 are solid 2's w9 and w17.
  EXPECT_EQ(extra.solid_extra[9], solid_w(2, 9));
  EXPECT_EQ(extra.solid_extra[17], solid_w(2, 17));
  // Percentages of w0 and (code p of solid 2 is 7, at least 1) 100.
  EXPECT_FLOAT_EQ(step.solid_percent_a[0], solid_w(1, 0) * 100.0f / 1e9f);
  EXPECT_EQ(step.solid_percent_b[1], 100.0f);
  free_bstr_step(step);
  free_bstr_extra(extra);
  expect_released(step, extra, "after release");
}

TEST(BstrFile, ReadsAVersion2StepWithBothSolidForms) {
  StressStep s;
  // In version 2 each shell carries a single code per layer group, given here as {4,5,6}.
  s.shells = {{1, {4, 5, 6}}};
  // Two form-1 solids, numbered 2 and 1, with codes 4 and 5.
  s.solids = {{2, 4}, {1, 5}};
  s.form2_solids = {{1}};
  // Three trailing records follow the step.
  s.trailing = 3;
  // Three solids in the property file: two of form 1 plus one of form 2.
  StressProject project(bstr_fixture(2, {s, s}), 3, 1);
  int32_t count = 0;
  EXPECT_EQ(count_bstr_steps(project.path, count), 1);
  EXPECT_EQ(count, 2) << "trailing records are part of a step";

  BstrStep step;
  BstrExtraData extra;
  ASSERT_EQ(read_bstr_step(project.path, 1, step, &extra), 1);
  EXPECT_EQ(step.version, 1);
  // solid_count counts both forms, while solid_count_b counts form 2 alone.
  EXPECT_EQ(step.solid_count, 3);
  EXPECT_EQ(step.solid_count_b, 1);
  for (int slot = 0; slot < 3; ++slot) {
    const int g = 2 - slot;
    EXPECT_EQ(step.shell_codes[slot], 4 + g);
    // Version 2 takes values from other positions: values_a from w0, values_b from w3 and w4, c
    // from w7, d from w8, e from w5, and the extra pair from w2 and w2 times pi.
    EXPECT_EQ(step.shell_values_a[2 * slot], shell_w(1, g, 0));
    EXPECT_EQ(step.shell_values_b[2 * slot], shell_w(1, g, 3));
    EXPECT_EQ(step.shell_values_b[2 * slot + 1], shell_w(1, g, 4));
    EXPECT_EQ(step.shell_value_c[slot], shell_w(1, g, 7));
    EXPECT_EQ(step.shell_value_d[slot], shell_w(1, g, 8));
    EXPECT_EQ(step.shell_value_e[slot], shell_w(1, g, 5));
    EXPECT_EQ(extra.shell_extra[2 * slot], shell_w(1, g, 2));
    EXPECT_EQ(extra.shell_extra[2 * slot + 1], static_cast<float>(shell_w(1, g, 2) * 3.141592653589));
  }
  // Form 1: solid 2 holds code 4.
  EXPECT_EQ(step.solid_codes[1], 4);
  // A version 2 form-1 solid fills values_b from w12, c from w19, d from w20 and e from w15, and
  // its nine extras start at w3, so index 9 is solid 2's w3.
  EXPECT_EQ(step.solid_values_b[3], solid_w(2, 12));
  EXPECT_EQ(step.solid_value_c[1], solid_w(2, 19));
  EXPECT_EQ(step.solid_value_d[1], solid_w(2, 20));
  EXPECT_EQ(step.solid_value_e[1], solid_w(2, 15));
  EXPECT_EQ(extra.solid_extra[9], solid_w(2, 3));
  // Form 2 record 1 follows the two form-1 solids, with no code and no
  // percentages.
  EXPECT_EQ(step.solid_codes[2], 0);
  // The form-2 solid fills slot 2: values_a[6] is its w0, values_b[8] its w14, and extra[26] (9 *
  // 2 + 8) its w11.
  EXPECT_EQ(step.solid_values_a[6], solid_w(1, 0));
  EXPECT_EQ(step.solid_values_b[8], solid_w(1, 14));
  EXPECT_EQ(step.solid_value_c[2], 0.0f);
  EXPECT_EQ(step.solid_value_d[2], 0.0f);
  EXPECT_EQ(step.solid_value_e[2], solid_w(1, 15));
  EXPECT_EQ(step.solid_percent_a[2], 0.0f);
  EXPECT_EQ(step.solid_percent_b[2], 0.0f);
  EXPECT_EQ(extra.solid_extra[26], solid_w(1, 11));
  free_bstr_step(step);
  free_bstr_extra(extra);

  // Without an extra record the step reads the same.
  ASSERT_EQ(read_bstr_step(project.path, 0, step, nullptr), 1);
  EXPECT_EQ(step.solid_value_e[2], solid_w(1, 15));
  free_bstr_step(step);
}

TEST(BstrFile, PercentageRules) {
  struct Case {
    const char* what;
    int version;
    int32_t p, q;     // codes of the shell's layers and of the solid (c in p)
    float w0, wb;     // w0 and the rule-B value (w4/w6 or w7/w19)
    float ref_a, ref_b;
    float shell_a, shell_b, solid_a, solid_b;
  };
  // Traced from the rows: the ratio w0 / ref_a is capped at 100, and negative or NaN values give
  // 0; old q 1 or 11 and new c 1 force A to 100, old q 111 forces only the solid's A, and old p 2
  // or new c 2 and 3 force B; e.g. "half of the reference" gives 50 / 100 and 25 / 50, both 50.
  const std::vector<Case> cases = {
      {"half of the reference", 1, 0, 0, 50, 25, 100, 50, 50, 50, 50, 50},
      {"twice the reference", 2, 0, 0, 200, 200, 100, 100, 100, 100, 100, 100},
      {"negative values", 1, 0, 0, -5, -1, 100, 100, 0, 0, 0, 0},
      {"reference A 0", 2, 1, 0, 50, 50, 0, 100, 0, 50, 0, 50},
      {"negative references", 1, 1, 11, 50, 50, -1, -1, 0, 0, 0, 0},
      {"old codes q 1, p 1", 1, 1, 1, 10, 10, 100, 100, 100, 100, 100, 100},
      {"old code q 11", 1, 0, 11, 10, 10, 100, 100, 100, 10, 100, 10},
      {"old code q 111 forces solids only", 1, 0, 111, 10, 10, 100, 100, 10, 10, 100, 10},
      {"old code p 2", 1, 2, 0, 10, 10, 100, 100, 10, 100, 10, 100},
      {"new code c 1", 2, 1, 0, 10, 10, 100, 100, 100, 10, 100, 10},
      {"new code c 2", 2, 2, 0, 10, 10, 100, 100, 10, 100, 10, 100},
      {"new code c 3", 2, 3, 0, 10, 10, 100, 100, 10, 100, 10, 100},
      {"new code c 11 is not special", 2, 11, 0, 10, 10, 100, 100, 10, 10, 10, 10},
      {"not a number", 2, 0, 0, std::nanf(""), std::nanf(""), 100, 100, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    StressStep s;
    // The solid's rule-B value sits at w6 in version 1 and at w19 in version 2.
    const int b_at = c.version == 1 ? 4 : 7;  // the shell's rule-B value
    // Every other leading value is 1.0, so only w0 and the rule-B value vary between cases.
    std::vector<float> lead(9, 1.0f);
    lead[0] = c.w0;
    lead[b_at] = c.wb;
    // All three layer groups get the same codes and values, so every slot expects the same
    // percentages.
    s.shells = {{1, {c.p, c.p, c.p}, {c.q, c.q, c.q}, {lead, lead, lead}}};
    std::vector<float> solid(21, 1.0f);
    solid[0] = c.w0;
    solid[c.version == 1 ? 6 : 19] = c.wb;
    s.solids = {{1, c.p, c.q, solid}};
    // One element of each kind, each with a single reference pair.
    dir.write("r.prop", prop_fixture({c.ref_a}, {c.ref_b}, {c.ref_a}, {c.ref_b}));
    BstrStep step;
    ASSERT_EQ(read_bstr_step(dir.write("r.Bstr", bstr_fixture(c.version, {s})), 0, step, nullptr), 1)
        << c.what;
    for (int slot = 0; slot < 3; ++slot) {
      EXPECT_FLOAT_EQ(step.shell_percent_a[slot], c.shell_a) << c.what;
      EXPECT_FLOAT_EQ(step.shell_percent_b[slot], c.shell_b) << c.what;
    }
    EXPECT_FLOAT_EQ(step.solid_percent_a[0], c.solid_a) << c.what;
    EXPECT_FLOAT_EQ(step.solid_percent_b[0], c.solid_b) << c.what;
    free_bstr_step(step);
  }
  // With a zero reference, a positive value gives 100 and a negative one gives 0.
  EXPECT_EQ(percent_of_reference(1.0f, 0.0f), 100.0f);
  EXPECT_EQ(percent_of_reference(-1.0f, 0.0f), 0.0f);
}

TEST(BstrFile, StepCounts) {
  struct Case {
    const char* what;
    std::string bytes;
    int result;
    int32_t count;
  };
  // "BSO6.2" with every flag 0: 28 bytes a shell and 12 a solid.
  FixtureBuilder bare;
  // Version 1 header: magic, two values and nine flags.
  bare.magic("BSO6.2").i32s({0, 0}).i32s(0, 9);  // magic, header values, flags
  // Each step is ids k and k, one shell and one solid, then 28 + 12 zero bytes of data.
  for (int k = 0; k < 2; ++k) bare.i32s({k, k, 1, 1}).zeros(28 + 12);  // ids, H 1, L 1, data
  // "BSO6.2" with only F2 set: shells unchanged, solids 12 + 4 + 12.
  FixtureBuilder f2;
  // Only the second flag set, so a solid grows to 12 + 4 + 12 = 28 bytes.
  f2.magic("BSO6.2").i32s({0, 0}).i32s({0, 1, 0, 0, 0, 0, 0, 0, 0});
  // One step of 16 header bytes and 56 data bytes; dropping one byte leaves no complete step.
  f2.i32s({1, 1, 1, 1}).zeros(28 + 28);
  FixtureBuilder negative;
  negative.magic("BST8.0").i32s(1, 9).i32s({1, 1, 0, 0, 0, 0});  // an empty step
  // The sixth value of this step is negative, so counting stops after the first step.
  negative.i32s({2, 2, 0, 0, 0, -1});  // K negative
  negative.i32s({3, 3, 0, 0, 0, 0});
  FixtureBuilder huge;
  // Two counts of 0x7fffffff make the byte size of the step overflow, so not even this first step
  // is counted.
  huge.magic("BST8.0").i32s(1, 9).i32s({1, 1, 0, 0x7fffffff, 0x7fffffff, 0});
  StressStep one;
  one.solids = {{1}};
  const std::string v2 = bstr_fixture(2, {one, one});
  const std::vector<Case> cases = {
      {"every flag 0", bare.str(), 1, 2},
      {"every flag 0, last step one byte short", bare.str().substr(0, bare.size() - 1), 1, 1},
      {"only F2 set", f2.str(), 1, 1},
      {"only F2 set, one byte short", f2.str().substr(0, f2.size() - 1), 1, 0},
      {"two steps", v2, 1, 2},
      {"last step one byte short", v2.substr(0, v2.size() - 1), 1, 1},
      {"file header only", v2.substr(0, 44), 1, 0},
      {"short file header", v2.substr(0, 43), -1, 0},
      {"negative count ends the count", negative.str(), 1, 1},
      {"solid forms that overflow a count", huge.str(), 1, 0},
      {"other magic", test::magic8("BDS8.0") + v2.substr(8), -1, 0},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    // Preset to -5 so that refusals can be seen to set the count to 0.
    int32_t count = -5;
    EXPECT_EQ(count_bstr_steps(dir.write("a.Bstr", c.bytes), count), c.result) << c.what;
    EXPECT_EQ(count, c.count) << c.what;
  }
}

TEST(BstrFile, ListsTheCompleteSteps) {
  TempFolder dir;
  SetData settings = new_project_set_data();
  // The version 2 listing takes value_a and value_c from these settings flags, 4 and 6.
  settings.solver_flags[0] = 4;
  settings.solver_flags[1] = 5;
  settings.solver_flags[2] = 6;
  ASSERT_EQ(write_set_file(dir.file("r.set"), settings), 1);
  StressStep first;
  first.id_a = 3;
  first.solids = {{1}};
  StressStep last;
  last.id_a = 4;
  last.shells = {{1}};
  last.solids = {{1}, {2}};
  last.form2_solids = {{1}};
  const std::string v2 = bstr_fixture(2, {first, last, last});

  BstrListData list;
  int32_t solids = -1, form2 = -1, shells = -1, steps = -1;
  std::vector<uint32_t> ids_a, ids_b;
  auto list_file = [&](const std::string& bytes, const std::string& settings_name) {
    return list_bstr_steps(dir.write("r.Bstr", bytes), dir.file(settings_name), list, solids, form2,
                           shells, steps, ids_a, ids_b);
  };
  // The third step is cut short: two are listed.
  ASSERT_EQ(list_file(v2.substr(0, v2.size() - 4), "r.set"), 1);
  EXPECT_EQ(list.version, 2);
  EXPECT_EQ(list.value_a, 4);
  EXPECT_EQ(list.value_c, 6);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(ids_a, (std::vector<uint32_t>{3, 4}));
  EXPECT_EQ(ids_b, (std::vector<uint32_t>{503, 504}));
  // The solid, form-2 and shell counts equal those of `last`, not `first`.
  EXPECT_EQ(solids, 3);
  EXPECT_EQ(form2, 1);
  EXPECT_EQ(shells, 1);

  // A version 1 file is listed without a settings file, and value_c is then 0.
  ASSERT_EQ(list_file(bstr_fixture(1, {first, last}), "none.set"), 1) << "no settings needed";
  EXPECT_EQ(list.version, 1);
  EXPECT_EQ(list.value_a, 21);
  EXPECT_EQ(list.value_b, 22);
  EXPECT_EQ(list.value_c, 0);
  EXPECT_EQ(solids, 2);
  EXPECT_EQ(form2, 0);

  // Refusals leave the preset outputs.
  for (const auto& [what, bytes, settings_name] :
       std::vector<std::tuple<const char*, std::string, const char*>>{
           {"no settings", v2, "none.set"},
           {"no complete step", v2.substr(0, 60), "r.set"},
           {"other magic", test::magic8("BST7.0") + v2.substr(8), "r.set"}}) {
    EXPECT_EQ(list_file(bytes, settings_name), -1) << what;
    // value_b was 22 after the version 1 listing, so a value of 1 shows that each refusal resets
    // the outputs.
    EXPECT_EQ(list.version, 1) << what;
    EXPECT_EQ(list.value_b, 1) << what;
    EXPECT_EQ(steps, 0) << what;
    EXPECT_TRUE(ids_a.empty()) << what;
  }
  // A missing result file gives 0.
  EXPECT_EQ(list_bstr_steps(dir.file("none.Bstr"), dir.file("r.set"), list, solids, form2, shells,
                            steps, ids_a, ids_b),
            0);
}

TEST(BstrFile, ListsAtMost5000Steps) {
  FixtureBuilder b;
  b.magic("BSO6.2").i32s({0, 0}).i32s(1, 9);  // magic, header values, flags
  // Each step is only ids k and k with no shells and no solids, 16 bytes.
  for (int k = 0; k < 6000; ++k) b.i32s({k, k, 0, 0});  // steps without elements
  TempFolder dir;
  std::string path = dir.write("a.Bstr", b.str());
  BstrListData list;
  int32_t solids, form2, shells, steps;
  std::vector<uint32_t> ids_a, ids_b;
  // An empty settings path is accepted for a version 1 file.
  ASSERT_EQ(list_bstr_steps(path, "", list, solids, form2, shells, steps, ids_a, ids_b), 1);
  // Listing stops at 5000 steps, while counting still reaches all 6000.
  EXPECT_EQ(steps, 5000);
  EXPECT_EQ(ids_a.back(), 4999u);
  int32_t count = 0;
  EXPECT_EQ(count_bstr_steps(path, count), 1);
  EXPECT_EQ(count, 6000);
}

TEST(BstrFile, RefusedReads) {
  StressStep good;
  good.shells = {{1}};
  good.solids = {{1}, {2}};
  StressStep shells_only;
  shells_only.shells = {{1}};
  // Each variant copies `good` and changes one thing, so that single change is what gets refused.
  StressStep shell_number_past = good;
  shell_number_past.shells[0].number = 2;
  StressStep solid_number_zero = good;
  solid_number_zero.solids[1].number = 0;
  StressStep three_solids = good;
  three_solids.solids.push_back({3});
  StressStep two_shells = good;
  two_shells.shells.push_back({2});
  StressStep form2_past;
  form2_past.solids = {{1}};
  form2_past.form2_solids = {{2}};
  struct Case {
    const char* what;
    std::string bytes;
    int32_t k;
    bool prop = true;
  };
  const std::vector<Case> cases = {
      {"k equal to the step count", bstr_fixture(2, {good}), 1},
      {"shells only", bstr_fixture(1, {shells_only}), 0},
      {"no property file", bstr_fixture(2, {good}), 0, false},
      {"shell count differs from the property file", bstr_fixture(2, {two_shells}), 0},
      {"solid count differs from the property file", bstr_fixture(1, {three_solids}), 0},
      {"shell number past the shells", bstr_fixture(1, {shell_number_past}), 0},
      {"solid number 0", bstr_fixture(2, {solid_number_zero}), 0},
      {"form-2 number past the form-2 solids", bstr_fixture(2, {form2_past}), 0},
      {"old file without every quantity", bstr_fixture(1, {good}, {1, 1, 1, 1, 0, 1, 1, 1, 1}), 0},
      {"other magic", test::magic8("BSO6.0") + bstr_fixture(1, {good}).substr(8), 0},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    // The property file has two solids and one shell, matching `good`.
    if (c.prop) dir.write("r.prop", prop_fixture(large_refs(2), large_refs(2), large_refs(1), large_refs(1)));
    std::string path = dir.write("r.Bstr", c.bytes);
    BstrStep step;
    BstrExtraData extra;
    EXPECT_EQ(read_bstr_step(path, c.k, step, &extra), -1) << c.what;
    expect_released(step, extra, c.what);
  }
  TempFolder dir;
  BstrStep step;
  // Missing result files give 0, while wrong magics give -1 and a version of 0.
  EXPECT_EQ(read_bstr_step(dir.file("none.Bstr"), 0, step, nullptr), 0);
  int32_t version = 5;
  EXPECT_EQ(probe_bstr_version(dir.file("none.Bstr"), version), 0);
  EXPECT_EQ(probe_bstr_version(dir.write("a.Bstr", test::magic8("BDO6.2")), version), -1);
  EXPECT_EQ(version, 0);
  EXPECT_EQ(probe_bstr_version(dir.write("a.Bstr", test::magic8("BSO6.2")), version), 1);
  EXPECT_EQ(version, 1);
  EXPECT_EQ(probe_bstr_version(dir.write("a.Bstr", test::magic8("BST8.0")), version), 1);
  EXPECT_EQ(version, 2);
}

TEST(BstrFile, VersionFunctionsWorkOnAnOpenFile) {
  StressStep s;
  s.solids = {{1}};
  StressProject v1(bstr_fixture(1, {s, s, s}), 1, 0);
  StressProject v2(bstr_fixture(2, {s}), 1, 0);
  // Skips the 8-byte magic and returns the reader, so it can be passed straight to the per-version
  // functions.
  auto after_magic = [](BinaryReader& in) {
    in.skip(8);
    return &in;
  };
  int32_t count = 0;
  BinaryReader a(v1.path);
  EXPECT_EQ(count_bstr_steps_v1(*after_magic(a), count), 1);
  EXPECT_EQ(count, 3);
  BinaryReader b(v2.path);
  EXPECT_EQ(count_bstr_steps_v2(*after_magic(b), count), 1);
  EXPECT_EQ(count, 1);
  BstrStep step;
  BinaryReader c(v1.path);
  // The version 1 reader takes the ".prop" path directly; k 2 is the third of three steps.
  EXPECT_EQ(read_bstr_step_v1(*after_magic(c), v1.dir.file("r.prop"), 2, step, nullptr), 1);
  BinaryReader d(v2.path);
  EXPECT_EQ(read_bstr_step_v2(*after_magic(d), v2.dir.file("r.prop"), 0, step, nullptr), 1);
  free_bstr_step(step);
  BstrListData list;
  int32_t solids, form2, shells, steps;
  std::vector<uint32_t> ids_a, ids_b;
  BinaryReader e(v1.path);
  EXPECT_EQ(list_bstr_steps_v1(*after_magic(e), list, solids, form2, shells, steps, ids_a, ids_b), 1);
  EXPECT_EQ(steps, 3);
  // Version 2 listing needs a settings file, so a missing one is refused.
  BinaryReader f(v2.path);
  EXPECT_EQ(list_bstr_steps_v2(*after_magic(f), v2.dir.file("none.set"), list, solids, form2, shells,
                               steps, ids_a, ids_b),
            -1);
}

TEST(BstrFile, EveryTruncationIsRefused) {
  StressStep s;
  s.shells = {{1}};
  s.solids = {{1}};
  s.form2_solids = {{1}};
  s.trailing = 1;
  for (int version : {1, 2}) {
    // In version 2 the form-1 and form-2 solids both count, so the property file needs two solids
    // there and one in version 1.
    StressProject project("", version == 1 ? 1 : 2, 1);
    test::expect_every_prefix_refused(bstr_fixture(version, {s}), [&](const std::string& prefix) {
      // Beside its ".prop", so that only the result file is short.
      std::string path = project.dir.write("r.Bstr", test::read_bytes(prefix));
      BstrStep step;
      BstrExtraData extra;
      return read_bstr_step(path, 0, step, &extra);
    });
  }
}

}  // namespace
}  // namespace qv
