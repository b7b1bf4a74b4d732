#include "project/model/density_floor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "project/model/material_laws.h"
#include "prop_fixture.h"
#include "sample_project/cube_project.h"
#include "support/geom_fixture.h"
#include "support/rename_fault.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using test::TempFolder;

// Materials of the fixture (shell mode in brackets): 0 law 3 [0], 1 law 1
// [1], 2 law 3 [2], 3 without density law [3], 4 law 3 with density and
// modulus bounds [0], 5 law 1 with a solid and a shell modulus bound [1],
// 6 without density law [0].
constexpr int32_t kM0 = 1 << 0, kM1 = 1 << 1, kM2 = 1 << 2, kM3 = 1 << 3, kM4 = 1 << 4, kM5 = 1 << 5,
                  kM6 = 1 << 6;

// The floor of the fixture: 0.001 x the largest density, in float32.
const float kFloor = 2e-6f * 0.001f;

// One element's values as the floor may change them.
struct Element {
  float young, density;
  int32_t b = 0, c = 0, d = 0, e = 0;
};

// A property record whose arrays the test owns (freed by free_prop_data).
struct Properties {
  PropData p;
  Properties(const std::vector<Element>& solids, const std::vector<Element>& shells) {
    p.solid_count = static_cast<int32_t>(solids.size());
    p.shell_count = static_cast<int32_t>(shells.size());
    fill(solids, p.solid_young, p.solid_density, p.solid_prop_b, p.solid_prop_c, p.solid_prop_d, p.solid_prop_e);
    fill(shells, p.shell_young, p.shell_density, p.shell_prop_b, p.shell_prop_c, p.shell_prop_d, p.shell_prop_e);
  }
  ~Properties() { free_prop_data(p); }
  Properties(const Properties&) = delete;
  Properties& operator=(const Properties&) = delete;

  Element solid(int j) const {
    return {p.solid_young[j], p.solid_density[j], p.solid_prop_b[j], p.solid_prop_c[j], p.solid_prop_d[j],
            p.solid_prop_e[j]};
  }
  Element shell(int i) const {
    return {p.shell_young[i], p.shell_density[i], p.shell_prop_b[i], p.shell_prop_c[i], p.shell_prop_d[i],
            p.shell_prop_e[i]};
  }

 private:
  static void fill(const std::vector<Element>& v, float*& young, float*& density, int32_t*& b, int32_t*& c,
                   int32_t*& d, int32_t*& e) {
    if (v.empty()) return;
    young = new float[v.size()];
    density = new float[v.size()];
    b = new int32_t[v.size()];
    c = new int32_t[v.size()];
    d = new int32_t[v.size()];
    e = new int32_t[v.size()];
    for (std::size_t k = 0; k < v.size(); ++k) {
      young[k] = v[k].young;
      density[k] = v[k].density;
      b[k] = v[k].b;
      c[k] = v[k].c;
      d[k] = v[k].d;
      e[k] = v[k].e;
    }
  }
};

void expect_element(const Element& got, const Element& want, const std::string& what) {
  EXPECT_EQ(got.young, want.young) << what;
  EXPECT_EQ(got.density, want.density) << what;
  EXPECT_EQ(got.b, want.b) << what;
  EXPECT_EQ(got.c, want.c) << what;
  EXPECT_EQ(got.d, want.d) << what;
  EXPECT_EQ(got.e, want.e) << what;
}

struct Materials {
  PropMaterialData m;
  Materials() {
    init_prop_materials(m);
    const int laws[7] = {3, 1, 3, 3, 3, 1, 0};
    const int modes[7] = {0, 1, 2, 3, 0, 1, 0};
    for (int k = 0; k < 7; ++k) {
      m.density_law_on[k] = k == 3 || k == 6 ? 0 : 1;
      m.law_type[k][0] = laws[k];
      m.shell_mode[k] = modes[k];
    }
    // Solid bounds of material 4; shell bounds of materials 0 and 1. Each
    // would show if the other kind's bounds were used.
    m.density_min_on[4] = 1;
    m.density_min[4] = 3e-9;
    m.young_min_on[4] = 1;
    m.young_min[4] = 0.5;
    m.shell_young_min_on[0] = 1;
    m.shell_young_min[0] = 0.25;
    m.shell_density_min_on[1] = 1;
    m.shell_density_min[1] = 5e-9;
    // Material 5: solids and shells both raised to the floor itself, each
    // kind to its own modulus bound.
    m.young_min_on[5] = 1;
    m.young_min[5] = 0.7;
    m.shell_young_min_on[5] = 1;
    m.shell_young_min[5] = 0.3;
  }
  ~Materials() { free_prop_materials(m); }
};

// Young's modulus stored for a raised element (float32, rounded once).
float law_young(int law, double density, int min_on = 0, double min_value = 0.0) {
  return static_cast<float>(compute_young_modulus(density, law, 0, nullptr, min_on, 0, min_value, 0.0));
}

// Eight tetrahedra and eleven shells covering every path of the floor.
// Tetrahedra 0, 1 and 6 share the face (1, 2, 3); 6 comes last so that its
// face lies in the second part of the kernel's sort, which puts it before the
// equal faces of 0 and 1.
struct FloorFixture {
  TempFolder folder;
  std::string set_path = folder.file("p.set");
  GeomData model{};
  Materials materials;
  SetData settings = new_project_set_data();

  const std::vector<Element> solids = {
      {100.0f, 2e-6f, 11, 12, 13, 14},  // 0 material 1 (bits 1 and 2): the largest values
      {0.01f, 1e-9f},                   // 1 material 0: raised
      {0.03f, kFloor},                  // 2 material 0: at the floor, kept
      {0.02f, 1e-9f},                   // 3 material 1: raised
      {1e5f, 1e-12f},                   // 4 material 3: no density law, kept
      {0.04f, 1e-9f},                   // 5 material 4: raised to its density_min
      {50.0f, 1e-6f, 21, 22, 23, 24},   // 6 material 2
      {0.06f, 1e-9f},                   // 7 material 5: raised to the floor
  };
  const std::vector<Element> shells = {
      {0.005f, 1e-9f},       // 0 mode 0: raised with its shell bounds
      {1.0f, 1e-9f},         // 1 mode 1 next to solid 0: takes its values
      {1.0f, 1e-9f},         // 2 mode 1 next to solid 3, lighter than the raise: raised
      {1.0f, 5e-10f},        // 3 mode 1 without a solid: raised
      {1.0f, 1e-9f, 1, 2, 3, 4},  // 4 mode 2 on the shared face: copies solid 6
      {2.0f, 1e-9f, 5, 6, 7, 8},  // 5 mode 2, face of a solid of another material: kept
      {9999.0f, 1e-12f},     // 6 mode 3: kept, and outside the survey
      {1.0f, 1e-6f},         // 7 mode 0 above the floor: kept
      {1.0f, 1e-12f},        // 8 no material bit 0-9: kept, outside the survey
      {1.0f, 1e-9f},         // 9 mode 1 next to solid 7, raised to the same density: takes its values
      {1.0f, 3e-13f},        // 10 mode 0 without density law: in the survey (its smallest), raised
  };
  Properties props{solids, shells};

  FloorFixture() {
    model.tetra_count = static_cast<int32_t>(solids.size());
    model.triangle_count = static_cast<int32_t>(shells.size());
    model.tetra_nodes = {3, 1, 2, 0, 1, 2, 3, 4, 14, 15, 16, 17, 6, 7, 8, 9, 10, 11, 12, 13, 18, 19, 20, 21,
                         1, 2, 3, 5, 22, 23, 24, 25};
    model.tetra_bits = {kM1 | kM2, kM0, kM0, kM1, kM3, kM4, kM2, kM5};
    model.tri_nodes = {40, 41, 42, 2, 0, 1, 8, 7, 6, 30, 31, 32, 3, 2, 1, 10, 11, 12, 50, 51, 52, 60, 61, 62,
                       70, 71, 72, 25, 23, 22, 80, 81, 82};
    model.tri_bits = {kM0, kM1, kM1, kM1, kM2, kM2, kM3, kM0, 1 << 12, kM5, kM6};
    settings.density_floor_on = 1;
    settings.solver_kind = 1;
    settings.solver_flags[2] = 1;
    settings.density_floor_ratio = 0.001;
    EXPECT_EQ(write_set_file(set_path, settings), 1);
  }

  int run() { return apply_density_floor_loaded(set_path, settings, model, materials.m, props.p); }

  SetData saved() const {
    SetData s{};
    EXPECT_EQ(read_set_file(set_path, s), 1);
    return s;
  }
};

TEST(DensityFloor, RaisesSolidsAndShellsOfEveryMode) {
  FloorFixture f;
  ASSERT_EQ(f.run(), 1);

  const float law3_empty = law_young(3, kFloor);  // 0.001 MPa
  const float shell_raise = 5e-9f;
  const float shell_raise_young = law_young(1, 5e-9);
  std::vector<Element> solids = f.solids;
  solids[1] = {law3_empty, kFloor};
  solids[3] = {law_young(1, kFloor), kFloor};
  solids[5] = {0.5f, 3e-9f};  // density_min, then young_min
  solids[7] = {0.7f, kFloor};
  std::vector<Element> shells = f.shells;
  shells[0] = {0.25f, kFloor};
  shells[1] = {100.0f, 2e-6f};
  shells[2] = {shell_raise_young, shell_raise};
  shells[3] = {shell_raise_young, shell_raise};
  shells[4] = {50.0f, 1e-6f, 21, 22, 23, 24};
  shells[9] = {0.7f, kFloor};  // solid 7's values, not its own raise to 0.3
  shells[10] = {law_young(0, kFloor), kFloor};
  for (std::size_t j = 0; j < solids.size(); ++j)
    expect_element(f.props.solid(j), solids[j], "solid " + std::to_string(j));
  for (std::size_t i = 0; i < shells.size(); ++i)
    expect_element(f.props.shell(i), shells[i], "shell " + std::to_string(i));

  SetData s = f.saved();
  EXPECT_EQ(s.density_floor_done, 1);
  EXPECT_EQ(s.floor_result_ints[0], 4);
  EXPECT_EQ(s.floor_result_ints[1], 7);
  EXPECT_EQ(s.floor_result_a[0], double{3e-13f});
  EXPECT_EQ(s.floor_result_a[1], double{2e-6f});
  EXPECT_EQ(s.floor_result_b[0], double{kFloor});
  EXPECT_EQ(s.floor_result_b[1], double{2e-6f});
  EXPECT_EQ(s.floor_result_c[0], double{law3_empty});
  EXPECT_EQ(s.floor_result_c[1], 100.0);
  EXPECT_EQ(std::memcmp(&s, &f.settings, sizeof s), 0) << "the caller's settings are those written";
}

TEST(DensityFloor, SecondRunRecordsNoChange) {
  FloorFixture f;
  ASSERT_EQ(f.run(), 1);
  std::vector<Element> solids, shells;
  for (std::size_t j = 0; j < f.solids.size(); ++j) solids.push_back(f.props.solid(j));
  for (std::size_t i = 0; i < f.shells.size(); ++i) shells.push_back(f.props.shell(i));

  ASSERT_EQ(f.run(), 1);
  for (std::size_t j = 0; j < f.solids.size(); ++j)
    expect_element(f.props.solid(j), solids[j], "solid " + std::to_string(j));
  for (std::size_t i = 0; i < f.shells.size(); ++i)
    expect_element(f.props.shell(i), shells[i], "shell " + std::to_string(i));
  SetData s = f.saved();
  EXPECT_EQ(s.density_floor_done, 0);
  EXPECT_EQ(s.floor_result_ints[0], 0);
  EXPECT_EQ(s.floor_result_ints[1], 0);
  // With nothing changed the smallest new values stay at the survey's largest.
  EXPECT_EQ(s.floor_result_b[0], double{2e-6f});
  EXPECT_EQ(s.floor_result_c[0], 100.0);
}

TEST(DensityFloor, FailedSettingsRewriteLeavesPropertiesUnchanged) {
  FloorFixture f;
  std::string before = test::read_bytes(f.set_path);
  SetData settings_before = f.settings;
  {
    test::RenameFault fault(".set");
    EXPECT_EQ(f.run(), -1);
  }
  for (std::size_t j = 0; j < f.solids.size(); ++j)
    expect_element(f.props.solid(j), f.solids[j], "solid " + std::to_string(j));
  for (std::size_t i = 0; i < f.shells.size(); ++i)
    expect_element(f.props.shell(i), f.shells[i], "shell " + std::to_string(i));
  EXPECT_EQ(test::read_bytes(f.set_path), before);
  EXPECT_EQ(std::memcmp(&settings_before, &f.settings, sizeof settings_before), 0);
}

TEST(DensityFloor, DoesNothingButClearTheDoneFlagWhenSwitchedOffOrNotNeeded) {
  struct Case {
    std::string name;
    std::function<void(FloorFixture&)> change;
  };
  const std::vector<Case> cases = {
      {"solver kind 0", [](FloorFixture& f) { f.settings.solver_kind = 0; }},
      {"floor off", [](FloorFixture& f) { f.settings.density_floor_on = 0; }},
      {"solver flag 2 off", [](FloorFixture& f) { f.settings.solver_flags[2] = 0; }},
      {"no element below the floor", [](FloorFixture& f) { f.settings.density_floor_ratio = 1e-7; }},
      {"no element treated",
       [](FloorFixture& f) {
         for (int32_t& bits : f.model.tetra_bits) bits = kM3;
         for (int32_t& bits : f.model.tri_bits) bits = kM3;
       }},
  };
  for (const Case& c : cases) {
    FloorFixture f;
    f.settings.density_floor_done = 1;
    f.settings.floor_result_ints[0] = 77;
    c.change(f);
    ASSERT_EQ(f.run(), 1) << c.name;
    SetData s = f.saved();
    EXPECT_EQ(s.density_floor_done, 0) << c.name;
    EXPECT_EQ(s.floor_result_ints[0], 77) << c.name;
    for (std::size_t j = 0; j < f.solids.size(); ++j) expect_element(f.props.solid(j), f.solids[j], c.name);
    for (std::size_t i = 0; i < f.shells.size(); ++i) expect_element(f.props.shell(i), f.shells[i], c.name);
  }
}

TEST(DensityFloor, RefusesCountsThatDisagreeWithTheArrays) {
  struct Case {
    std::string name;
    std::function<void(FloorFixture&)> change;
  };
  const std::vector<Case> cases = {
      {"solid count", [](FloorFixture& f) { f.model.tetra_count = 6; }},
      {"shell count", [](FloorFixture& f) { f.model.triangle_count = 10; }},
      {"count_c", [](FloorFixture& f) { f.model.count_c = 1; }},
      {"tetra nodes", [](FloorFixture& f) { f.model.tetra_nodes.resize(20); }},
      {"tetra bits", [](FloorFixture& f) { f.model.tetra_bits.pop_back(); }},
      {"triangle nodes", [](FloorFixture& f) { f.model.tri_nodes.resize(3); }},
      {"triangle bits", [](FloorFixture& f) { f.model.tri_bits.pop_back(); }},
  };
  for (const Case& c : cases) {
    FloorFixture f;
    c.change(f);
    EXPECT_EQ(f.run(), -1) << c.name;
    for (std::size_t j = 0; j < f.solids.size(); ++j) expect_element(f.props.solid(j), f.solids[j], c.name);
  }
  FloorFixture f;
  delete[] f.props.p.shell_density;
  f.props.p.shell_density = nullptr;
  EXPECT_EQ(f.run(), -1) << "a shell array missing";
}

TEST(DensityFloor, NegativeDensitiesNeverGiveNan) {
  FloorFixture f;
  Properties negative({{1.0f, -2e-6f}, {1.0f, -1e-6f}}, {});
  f.model.tetra_count = 2;
  f.model.triangle_count = 0;
  f.model.tetra_nodes.resize(8);
  f.model.tetra_bits = {kM1, kM1};
  f.model.tri_nodes.clear();
  f.model.tri_bits.clear();
  ASSERT_EQ(apply_density_floor_loaded(f.set_path, f.settings, f.model, f.materials.m, negative.p), 1);
  for (int j = 0; j < 2; ++j) {
    Element e = negative.solid(j);
    EXPECT_FALSE(std::isnan(e.young));
    EXPECT_GE(e.density, 0.0f);
  }
}

TEST(RaiseDensity, BoundsAndResultCodes) {
  Materials mat;
  double young = -1.0, density = -1.0;
  // At the floor nothing is raised and the outputs stay untouched.
  EXPECT_EQ(raise_solid_density(mat.m, 0, 2e-9, 2e-9, young, density), -1);
  EXPECT_EQ(young, -1.0);
  EXPECT_EQ(raise_solid_density(mat.m, 10, 1e-9, 2e-9, young, density), -1);
  EXPECT_EQ(raise_shell_density(mat.m, -1, 1e-9, 2e-9, young, density), -1);

  ASSERT_EQ(raise_solid_density(mat.m, 0, 1e-9, 2e-9, young, density), 1);
  EXPECT_EQ(density, 2e-9);
  // Material 4 bounds its solids by density_min, and density_max after it.
  ASSERT_EQ(raise_solid_density(mat.m, 4, 1e-9, 2e-9, young, density), 1);
  EXPECT_EQ(density, 3e-9);
  EXPECT_EQ(young, 0.5);
  mat.m.density_max_on[4] = 1;
  mat.m.density_max[4] = 2.5e-9;
  ASSERT_EQ(raise_solid_density(mat.m, 4, 1e-9, 2e-9, young, density), 1);
  EXPECT_EQ(density, 2.5e-9);
  // Its shells have bounds of their own, none of them on.
  ASSERT_EQ(raise_shell_density(mat.m, 4, 1e-9, 2e-9, young, density), 1);
  EXPECT_EQ(density, 2e-9);
  EXPECT_EQ(young, compute_young_modulus(2e-9, 3, 0, nullptr, 0, 0, 0.0, 0.0));
}

TEST(ElementMaterialIndex, LowestOfTheFirstTenBits) {
  EXPECT_EQ(element_material_index(0), -1);
  EXPECT_EQ(element_material_index(1 << 10), -1);
  EXPECT_EQ(element_material_index(0b1100), 2);
  EXPECT_EQ(element_material_index((1 << 9) | (1 << 20)), 9);
  EXPECT_EQ(element_material_index(-1), 0);
}

TEST(DensityFloorProject, SwitchedOffOnlyClearsTheFlagAndNeedsNoOtherFile) {
  TempFolder folder;
  SetData settings = new_project_set_data();
  settings.solver_kind = 0;
  settings.density_floor_on = 1;
  settings.density_floor_done = 1;
  ASSERT_EQ(write_set_file(folder.file("p.set"), settings), 1);
  PropData props;
  EXPECT_EQ(apply_density_floor(folder.file("p.sys"), props), 1);
  SetData saved{};
  ASSERT_EQ(read_set_file(folder.file("p.set"), saved), 1);
  EXPECT_EQ(saved.density_floor_done, 0);
}

TEST(DensityFloorProject, MissingFilesFail) {
  TempFolder folder;
  PropData props;
  EXPECT_EQ(apply_density_floor(folder.file("p.sys"), props), -1) << "no .set";
  SetData settings = new_project_set_data();
  settings.solver_kind = 1;
  settings.density_floor_on = 1;
  settings.solver_flags[2] = 1;
  ASSERT_EQ(write_set_file(folder.file("p.set"), settings), 1);
  EXPECT_EQ(apply_density_floor(folder.file("p.sys"), props), -1) << "no .geom";
}

// A project on disk: the fixture model (tetrahedra of materials 6 and 0 with
// no common face, one shell of material 7), a ".prop" whose material section
// treats all three, and settings with the floor on.
TEST(DensityFloorProject, ReadsTheProjectFilesAndChangesOnlyTheSettings) {
  TempFolder folder;
  test::GeomFixture geom;
  ASSERT_EQ(element_material_index(geom_item_value(test::kTagTetraBits, 0)), 6);
  ASSERT_EQ(element_material_index(geom_item_value(test::kTagTetraBits, 1)), 0);
  ASSERT_EQ(element_material_index(geom_item_value(test::kTagTriBits, 0)), 7);
  std::string geom_path = folder.write("p.geom", geom.build());

  PropData props = test::make_prop(test::PropShape{.s = 2, .count_c = 7, .h = 1, .tables = {}});
  props.solid_young[0] = 100.0f;
  props.solid_density[0] = 2e-6f;
  props.solid_young[1] = 1.0f;
  props.solid_density[1] = 1e-9f;
  props.shell_young[0] = 1.0f;
  props.shell_density[0] = 1e-9f;
  Materials materials;
  materials.m.density_law_on[6] = 1;
  materials.m.density_law_on[0] = 1;
  materials.m.law_type[0][0] = 3;
  materials.m.shell_mode[7] = 0;  // law 0 without a table
  std::string prop_path = folder.file("p.prop");
  ASSERT_EQ(write_prop_file(prop_path, props, materials.m), 1);

  SetData settings = new_project_set_data();
  settings.density_floor_on = 1;
  settings.solver_kind = 1;
  settings.solver_flags[2] = 1;
  settings.density_floor_ratio = 0.001;
  ASSERT_EQ(write_set_file(folder.file("p.set"), settings), 1);
  std::string geom_bytes = test::read_bytes(geom_path), prop_bytes = test::read_bytes(prop_path);

  ASSERT_EQ(apply_density_floor(folder.file("p.sys"), props), 1);
  EXPECT_EQ(props.solid_density[0], 2e-6f);
  EXPECT_EQ(props.solid_density[1], kFloor);
  EXPECT_EQ(props.solid_young[1], law_young(3, kFloor));
  EXPECT_EQ(props.shell_density[0], kFloor);
  EXPECT_EQ(props.shell_young[0], law_young(0, kFloor));
  SetData saved{};
  ASSERT_EQ(read_set_file(folder.file("p.set"), saved), 1);
  EXPECT_EQ(saved.density_floor_done, 1);
  EXPECT_EQ(saved.floor_result_ints[0], 1);
  EXPECT_EQ(saved.floor_result_ints[1], 1);
  EXPECT_EQ(test::read_bytes(geom_path), geom_bytes);
  EXPECT_EQ(test::read_bytes(prop_path), prop_bytes);

  // Properties of another model are refused and left alone.
  PropData other = test::make_prop(test::PropShape{.s = 3, .count_c = 7, .h = 1, .tables = {}});
  float density = other.solid_density[2];
  EXPECT_EQ(apply_density_floor(folder.file("p.sys"), other), -1);
  EXPECT_EQ(other.solid_density[2], density);
  free_prop_data(other);
  free_prop_data(props);
}

// The floor on a project reads only the parts of the model it needs: it
// gives the properties and settings that the floor on the whole model read
// into memory gives, with shells that look up their solids (the tetrahedra's
// nodes read) and without.
TEST(DensityFloorProject, ReadsAsMuchOfTheModelAsTheFloorNeeds) {
  for (bool shells_from_solids : {false, true}) {
    SCOPED_TRACE(shells_from_solids ? "shells from solids" : "shells above the floor");
    TempFolder folder;
    ASSERT_TRUE(sample::write_cube_project(folder.file("cube"), {4, shells_from_solids}));
    const std::string sys = folder.file("cube.sys"), set_path = folder.file("cube.set");
    PropData from_project{}, from_memory{};
    ASSERT_EQ(read_prop_file(folder.file("cube.prop"), from_project), 1);
    ASSERT_EQ(read_prop_file(folder.file("cube.prop"), from_memory), 1);
    SetData settings{};
    ASSERT_EQ(read_set_file(set_path, settings), 1);
    const std::string set_before = test::read_bytes(set_path);

    ASSERT_EQ(apply_density_floor(sys, from_project), 1);
    const std::string set_from_project = test::read_bytes(set_path);
    folder.write("cube.set", set_before);
    GeomData model{};
    Materials materials;
    ASSERT_EQ(read_geom_file(folder.file("cube.geom"), 1, model), 1);
    ASSERT_EQ(read_prop_materials(folder.file("cube.prop"), materials.m), 1);
    ASSERT_EQ(apply_density_floor_loaded(set_path, settings, model, materials.m, from_memory), 1);

    EXPECT_EQ(test::read_bytes(set_path), set_from_project);
    EXPECT_GT(settings.floor_result_ints[0], 0);
    EXPECT_EQ(settings.floor_result_ints[1] > 0, shells_from_solids) << "only those shells lie below the floor";
    const int32_t t = from_project.shell_count;
    for (auto member : {&PropData::shell_young, &PropData::shell_density})
      EXPECT_EQ(std::memcmp(from_project.*member, from_memory.*member, sizeof(float) * t), 0);
    for (auto member : {&PropData::shell_prop_b, &PropData::shell_prop_c, &PropData::shell_prop_d,
                        &PropData::shell_prop_e})
      EXPECT_EQ(std::memcmp(from_project.*member, from_memory.*member, sizeof(int32_t) * t), 0);
    const std::size_t solid_bytes = sizeof(float) * from_project.solid_count;
    EXPECT_EQ(std::memcmp(from_project.solid_young, from_memory.solid_young, solid_bytes), 0);
    EXPECT_EQ(std::memcmp(from_project.solid_density, from_memory.solid_density, solid_bytes), 0);
    if (shells_from_solids) {
      // Shells on solids of their own material take the solid's values.
      int taken = 0;
      for (int32_t i = 0; i < t; ++i) taken += from_project.shell_density[i] > 2e-9f;
      EXPECT_GT(taken, 0);
    }
    free_geom_data(model);
    free_prop_data(from_project);
    free_prop_data(from_memory);
  }
}

}  // namespace
}  // namespace qv
