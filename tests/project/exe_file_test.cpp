// The solver input: byte-exact output for a hand-built project, the reader
// against an independent decoder, refusals that leave no file, truncation.
#include <gtest/gtest.h>

#include <functional>

#include "exe_checker.h"
#include "exe_expected.h"
#include "project/solver/analysis_records.h"
#include "project/solver/exe_file_reader.h"
#include "project/solver/exe_file_writer.h"
#include "support/truncation_sweep.h"

namespace qv::test {
namespace {

// A named variant of the mini project; the name becomes the test-name suffix through the lambda at
// the end of INSTANTIATE_TEST_SUITE_P.
struct ByteCase {
  const char* name;
  MiniVariant variant;
};

class ExeBytes : public ::testing::TestWithParam<ByteCase> {};

// Builds the project from the variant's switches and writes the solver input. It then compares the
// file byte for byte with expected_exe_file, decodes it both with the independent checker and with
// read_exe_file, and requires the two decodes to agree.
TEST_P(ExeBytes, WriterGivesTheStatedBytesAndTheReaderAgreesWithTheChecker) {
  const MiniVariant& v = GetParam().variant;
  TempFolder dir;
  MiniModel model;
  model.with_triangles = v.triangles;
  model.with_sets = v.sets;
  model.with_surfaces = v.surfaces;
  const std::string project = write_mini_project(dir, model, mini_settings(v.solver_kind));
  const std::string out = dir.file("EXEC.BINP");
  // mini_settings always sets an iteration limit of 30, so only a different limit needs the
  // override entry point; the "override15" case takes that branch and expects 15 in the settings
  // section.
  const int result = v.iteration_limit == 30 ? make_exe_file(project, out)
                                             : make_exe_file_override(project, v.iteration_limit, out);
  ASSERT_EQ(result, 1);
  const std::string bytes = read_bytes(out);
  ASSERT_EQ(bytes, expected_exe_file(v));

  // The two decodes come from different sources: check_decode_exe works on the bytes in memory and
  // throws on failure, while read_exe_file opens the path and returns 1 on success.
  ExeData checked, read;
  ASSERT_NO_THROW(check_decode_exe(bytes, checked));
  ASSERT_EQ(read_exe_file(out, read), 1);
  expect_same_exe(checked, read);
  // Triangle nodes must be present exactly when the triangle count is nonzero; the no_triangles
  // variant checks the empty side.
  EXPECT_EQ(read.triangle_count == 0, read.tri_nodes.empty());
  EXPECT_EQ(read.surface_flag, v.surfaces ? 1 : 0);
  free_exe_data(read);
  // free_exe_data must leave the vectors empty, not just release them.
  EXPECT_TRUE(read.coords.empty() && read.loads.empty());
}

// The brace order follows MiniVariant: solver_kind, iteration_limit, triangles, sets, surfaces.
// The last case turns all three optional sections off together, which also drops the shell, set
// and surface parts of the material and load sections.
INSTANTIATE_TEST_SUITE_P(
    Variants, ExeBytes,
    ::testing::Values(ByteCase{"kind0", {0, 30, true, true, true}},
                      ByteCase{"kind1", {1, 30, true, true, true}},
                      ByteCase{"override15", {0, 15, true, true, true}},
                      ByteCase{"no_triangles_sets_or_surfaces", {0, 30, false, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// Writing the same loaded records twice must give identical files, both equal to the default
// variant ({} means kind 0, limit 30, all sections on). So a write must not change the records in
// any way that alters the next output.
TEST(ExeWriter, SecondWriteOfLoadedRecordsGivesTheSameBytes) {
  TempFolder dir;
  const std::string project = write_mini_project(dir);
  CQvfilesData records;
  ASSERT_EQ(records.Load(project), 1);
  ASSERT_EQ(records.WriteSolverInput(dir.file("a.binp"), project, 0), 1);
  ASSERT_EQ(records.WriteSolverInput(dir.file("b.binp"), project, 0), 1);
  EXPECT_EQ(read_bytes(dir.file("a.binp")), read_bytes(dir.file("b.binp")));
  EXPECT_EQ(read_bytes(dir.file("a.binp")), expected_exe_file({}));
}

// Each row gives material bits, whether the element is a triangle, and the expected group number
// and first-family flag. For example, bit 21 gives group 1 for a tetrahedron but 0 for a triangle,
// and bit 29 gives group 9. The hex bits streamed on failure identify the row.
TEST(ExeWriter, GroupNumberAndFlagFromMaterialBits) {
  struct Case {
    int32_t bits;
    bool triangle;
    int32_t group, flag;
  } cases[] = {
      {0x400, false, 0, 0},       // bit 10: k = 0 of the second family
      {0x800, false, 1, 0},       // bit 11
      {0x2, false, 1, 1},         // bit 1
      {0, false, 0, 0},           // no bit
      {0x1, false, 0, 1},         // bit 0
      {0x6, false, 0, 1},         // two bits
      {1 << 29, false, 9, 0},     // bit 29: third family, k 9
      {1 << 21, true, 0, 0},      // third family does not count for triangles
      {1 << 21, false, 1, 0},
      {1 << 19, true, 9, 0},
      {1 << 30, false, 0, 0},     // bits 30 and 31 give 0
      {INT32_MIN, false, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exe_group_number(c.bits, c.triangle), c.group) << std::hex << c.bits;
    EXPECT_EQ(exe_first_family_flag(c.bits), c.flag) << std::hex << c.bits;
  }
}

// Pair 0 gets second 1 and first 2, and pair 1's second {0,1,4} is new, so it gets 3. Pair 1's
// first list equals pair 0's second, so it reuses 1 instead of becoming a fourth surface, giving
// pair numbers {1,2,3,1} and only three distinct surfaces.
TEST(ExeWriter, FirstListEqualToAnEarlierSecondListTakesItsNumber) {
  TempFolder dir;
  MiniModel model;
  model.pair_first = {{0, 1, 2}, {1, 2, 3}};  // pair 1's first = pair 0's second
  model.pair_first_counts = {1, 1};
  model.pair_second = {{1, 2, 3}, {0, 1, 4}};
  model.pair_second_counts = {1, 1};
  const std::string project = write_mini_project(dir, model);

  ASSERT_EQ(make_exe_file(project, dir.file("EXEC.BINP")), 1);
  ExeData d;
  ASSERT_EQ(read_exe_file(dir.file("EXEC.BINP"), d), 1);
  ASSERT_EQ(d.surfaces.size(), 3u);
  EXPECT_EQ(d.pair_numbers, (std::vector<int32_t>{1, 2, 3, 1}));
  EXPECT_EQ(d.surfaces[2].number, 3);
  EXPECT_EQ(d.surfaces[2].triangles, (std::vector<int32_t>{0, 1, 4}));
  ExeData checked;
  ASSERT_NO_THROW(check_decode_exe(read_bytes(dir.file("EXEC.BINP")), checked));
  expect_same_exe(checked, d);
}

// Refusals: each leaves no "EXEC.BINP", and the project's ".set" (whose
// density_floor_done the floor would clear) unchanged.
struct Refusal {
  // Each edit hook may be empty; an empty hook leaves the default mini project unchanged.
  const char* name;
  std::function<void(MiniModel&)> model;
  std::function<void(ForcData&)> loads;
  std::function<void(CondData&)> constraints;
  // Number of extra value tables, each tied to group 9, appended to the ".prop" after the project
  // is written.
  int prop_extra_tables = 0;
};

class ExeRefusal : public ::testing::TestWithParam<Refusal> {};

// density_floor_done is set to 1 beforehand, so an unchanged ".set" shows the refused write did
// not clear it. The folder must hold exactly the six project files afterwards.
TEST_P(ExeRefusal, GivesMinusOneAndLeavesNoFile) {
  const Refusal& r = GetParam();
  TempFolder dir;
  MiniModel model;
  if (r.model) r.model(model);
  SetData set = mini_settings(0);
  set.density_floor_done = 1;
  // The wrappers let an empty std::function stand for no edit, since write_mini_project calls its
  // edit arguments unconditionally.
  const std::string project = write_mini_project(
      dir, model, set, [&](ForcData& f) { if (r.loads) r.loads(f); },
      [&](CondData& c) { if (r.constraints) r.constraints(c); });
  if (r.prop_extra_tables > 0) {
    PropShape shape = model.prop_shape();
    for (int k = 0; k < r.prop_extra_tables; ++k) shape.tables.push_back({9, "X", {1.0, 1.0}});
    // Overwrites the ".prop" that write_mini_project just produced.
    dir.write("mini.prop", prop_file_bytes(shape));
  }
  const std::string set_before = read_bytes(dir.file("mini.set"));
  EXPECT_EQ(make_exe_file(project, dir.file("EXEC.BINP")), -1);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"mini.cond", "mini.forc", "mini.geom", "mini.prop",
                                                   "mini.set", "mini.sys"}));
  EXPECT_EQ(read_bytes(dir.file("mini.set")), set_before);
}

// The cases are: node group 0 emptied, though table 0 goes with it; tables naming a node group the
// project lacks; case kinds 4 and -1, outside the 0 to 3 the fixture uses; mode 2 for a kind-0
// case, whose shown modes are 0 and 1; and curve references 11 and -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExeRefusal,
    ::testing::Values(
        Refusal{"table_group_of_size_0", [](MiniModel& m) { m.groups = {{}, {4, 14, 2, 12, 3, 13}}; }, nullptr,
                nullptr},
        Refusal{"table_without_node_group", nullptr, nullptr, nullptr, 2},
        Refusal{"unknown_load_kind", nullptr, [](ForcData& f) { f.case_kind[4] = 4; }, nullptr},
        Refusal{"negative_load_kind", nullptr, [](ForcData& f) { f.case_kind[4] = -1; }, nullptr},
        Refusal{"kind0_mode_2", nullptr, [](ForcData& f) { f.case_options[0][2] = 2; }, nullptr},
        Refusal{"curve_reference_11", nullptr, nullptr, [](CondData& c) { c.curve_refs[0][1] = 11; }},
        Refusal{"curve_reference_negative", nullptr, nullptr, [](CondData& c) { c.curve_refs[3][0] = -1; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Case 2 is kind 1, whose records take the curve's times and values but not its references. A
// reference of 99 there is therefore accepted, and the output stays the default bytes.
TEST(ExeWriter, CurveReferencesOfCasesThatDoNotUseThemAreNotChecked) {
  TempFolder dir;
  const std::string project = write_mini_project(dir, {}, mini_settings(0), [](ForcData&) {},
                                                 [](CondData& c) { c.curve_refs[2][0] = 99; });
  EXPECT_EQ(make_exe_file(project, dir.file("EXEC.BINP")), 1);
  EXPECT_EQ(read_bytes(dir.file("EXEC.BINP")), expected_exe_file({}));
}

TEST(ExeWriter, FailedDensityFloorLeavesNoFileAndKeepsAnOlderOne) {
  TempFolder dir;
  const std::string project = write_mini_project(dir);
  CQvfilesData records;
  ASSERT_EQ(records.Load(project), 1);
  dir.write("EXEC.BINP", std::string("older"));
  // With the ".set" gone the density floor fails. The write must return -1, leave the older
  // "EXEC.BINP" untouched, and create nothing else.
  ASSERT_EQ(std::remove(dir.file("mini.set").c_str()), 0);  // the floor reads the ".set" from disk
  EXPECT_EQ(records.WriteSolverInput(dir.file("EXEC.BINP"), project, 0), -1);
  EXPECT_EQ(read_bytes(dir.file("EXEC.BINP")), "older");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"EXEC.BINP", "mini.cond", "mini.forc", "mini.geom",
                                                   "mini.prop", "mini.sys"}));
}

// The floor runs between the settings and the material section: the raised
// density reaches the file, the ".set" records it, and a second write of the
// same records raises nothing more and gives the same bytes.
TEST(ExeWriter, DensityFloorReachesTheMaterialSectionOnce) {
  TempFolder dir;
  MiniModel model;
  SetData set = mini_settings(1);
  set.density_floor_on = 1;
  set.density_floor_ratio = 0.001;
  const std::string project = write_mini_project(dir, model, set);
  PropData prop = make_prop(model.prop_shape());
  prop.solid_density[0] = 2e-6f;  // material 1 (bit 1)
  prop.solid_density[1] = 1e-9f;  // material 3 (lowest of bits 3 and 23): below the floor
  PropMaterialData materials;
  init_prop_materials(materials);
  materials.density_law_on[1] = materials.density_law_on[3] = 1;
  materials.law_type[3][0] = 3;  // 0.001 MPa below 0.2 g/cm3
  for (int m = 0; m < 10; ++m) materials.shell_mode[m] = 3;
  ASSERT_EQ(write_prop_file(dir.file("mini.prop"), prop, materials), 1);
  free_prop_data(prop);

  CQvfilesData records;
  ASSERT_EQ(records.Load(project), 1);
  ASSERT_EQ(records.WriteSolverInput(dir.file("a.binp"), project, 0), 1);
  SetData after{};
  ASSERT_EQ(read_set_file(dir.file("mini.set"), after), 1);
  EXPECT_EQ(after.density_floor_done, 1);
  ExeData d;
  ASSERT_EQ(read_exe_file(dir.file("a.binp"), d), 1);
  // The floor is built in float from material 1's density times the float ratio, so the bit
  // comparison matches the writer's rounding exactly; material 3's 1e-9 lies below it and is
  // raised.
  const float floor = 2e-6f * static_cast<float>(0.001);
  EXPECT_EQ(bits_of(d.solid_arrays[5]), bits_of(std::vector<float>{2e-6f, floor}));  // solid_density
  EXPECT_EQ(bits_of(d.solid_arrays[0][1]), bits_of(static_cast<float>(0.001 * 0.10197162129779283)));

  // The second write finds the density already at the floor and raises nothing, so it records
  // density_floor_done as 0 yet gives the same bytes.
  ASSERT_EQ(records.WriteSolverInput(dir.file("b.binp"), project, 0), 1);
  EXPECT_EQ(read_bytes(dir.file("a.binp")), read_bytes(dir.file("b.binp")));
  ASSERT_EQ(read_set_file(dir.file("mini.set"), after), 1);
  EXPECT_EQ(after.density_floor_done, 0);
}

TEST(ExeWriter, OutputThatCannotBeCreatedFails) {
  TempFolder dir;
  const std::string project = write_mini_project(dir);
  // A missing parent folder makes the output impossible to create, which must give -1.
  EXPECT_EQ(make_exe_file(project, dir.file("no_such_folder/EXEC.BINP")), -1);
}

// Every proper prefix of a valid file must be refused, and the data must stay empty after each
// attempt. A changed magic gives -1, while a missing file gives 0, so "absent" and "bad" are kept
// apart.
TEST(ExeReader, RefusesEveryTruncationAndAnotherMagic) {
  TempFolder dir;
  const std::string project = write_mini_project(dir);
  ASSERT_EQ(make_exe_file(project, dir.file("EXEC.BINP")), 1);
  std::string bytes = read_bytes(dir.file("EXEC.BINP"));
  expect_every_prefix_refused(bytes, [](const std::string& path) {
    ExeData d;
    const int result = read_exe_file(path, d);
    EXPECT_TRUE(d.coords.empty() && d.loads.empty() && d.tables.empty());
    return result;
  });
  // Index 3 is the '1' of "EXE100".
  bytes[3] = '2';
  ExeData d;
  EXPECT_EQ(read_exe_file(dir.write("other.binp", bytes), d), -1);
  EXPECT_EQ(read_exe_file(dir.file("missing.binp"), d), 0);
}

TEST(ExeReader, RefusesCountsLargerThanTheFile) {
  FixtureBuilder b;
  b.magic("EXE100").i32(0);
  // The first of the seven mesh counts claims about two billion nodes. The reader must refuse this
  // from the file size instead of trying to read or allocate that much.
  b.i32s({0x7fffffff, 1, 0, 0, 0, 0, 0});  // node count far beyond the file
  TempFolder dir;
  ExeData d;
  EXPECT_EQ(read_exe_file(dir.write("big.binp", b.str()), d), -1);
}

}  // namespace
}  // namespace qv::test
