// Loading a project's five analysis records together and refusing records
// that do not belong together.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "exe_fixture.h"
#include "project/solver/analysis_records.h"

namespace qv::test {
namespace {

TEST(CQvfilesData, LoadsTheMiniProject) {
  TempFolder dir;
  const std::string project = write_mini_project(dir);
  CQvfilesData records;
  // A fresh object reports not loaded and gives null component pointers before any Load.
  EXPECT_FALSE(records.IsLoaded());
  EXPECT_EQ(records.GetGeomData(), nullptr);
  // Load returns 1 on success; the refusal cases below expect -1.
  ASSERT_EQ(records.Load(project), 1);
  ASSERT_TRUE(records.IsLoaded());
  EXPECT_EQ(records.GetSetData()->iteration_limit, 30);
  EXPECT_EQ(records.GetGeomData()->tetra_count, 2);
  EXPECT_EQ(records.GetGeomData()->coords[0], mini_coord(2, 0, 0));  // coordinate set 2
  EXPECT_EQ(records.GetPropData()->solid_count, 2);
  EXPECT_EQ(records.GetCondData()->curve_count[0], 2);
  // A second load starts from scratch (the sanitizer build checks nothing leaks).
  ASSERT_EQ(records.Load(project), 1);
  // Release returns the object to the unloaded state, after which component getters give null
  // again.
  records.Release();
  EXPECT_FALSE(records.IsLoaded());
  EXPECT_EQ(records.GetPropData(), nullptr);
}

// Projects that do not load: a component missing or refused, or properties
// that do not fit the model.
struct LoadFailure {
  // Used by the name generator of INSTANTIATE_TEST_SUITE_P as the case's suffix, so each name must
  // be a valid, unique test name.
  const char* name;
  // Alters the files of an already written project before Load runs.
  std::function<void(const TempFolder&, const MiniModel&)> spoil;
};

class CQvfilesDataRefusal : public ::testing::TestWithParam<LoadFailure> {};

TEST_P(CQvfilesDataRefusal, LeavesTheRecordsNotLoaded) {
  TempFolder dir;
  MiniModel model;
  const std::string project = write_mini_project(dir, model);
  // The project is first written whole, so each case breaks only the one component that `spoil`
  // touches.
  GetParam().spoil(dir, model);
  CQvfilesData records;
  EXPECT_EQ(records.Load(project), -1);
  EXPECT_FALSE(records.IsLoaded());
  // After a refused Load the getters still return records, unlike after Release, but those records
  // are empty.
  ASSERT_NE(records.GetGeomData(), nullptr);
  // Either no nodes or no coordinates is accepted as an empty geometry.
  EXPECT_EQ(records.GetGeomData()->node_count == 0 || records.GetGeomData()->coords.empty(), true);
  EXPECT_EQ(records.GetPropData()->solid_young, nullptr);
  EXPECT_EQ(records.GetCondData()->curve_refs[0], nullptr);
  // Writing solver input is refused with -1 while the records are not loaded.
  EXPECT_EQ(records.WriteSolverInput(dir.file("EXEC.BINP"), project, 0), -1);
}

// File-local helper; the qualified std::remove avoids calling itself, and a missing file is not
// reported.
void remove(const TempFolder& dir, const char* name) { std::remove(dir.file(name).c_str()); }

// Rewrites the ".prop" with the shape changed by `edit`.
std::function<void(const TempFolder&, const MiniModel&)> prop_with(std::function<void(PropShape&)> edit) {
  // `edit` is captured by value, so the returned function stays usable after prop_with returns.
  return [edit](const TempFolder& dir, const MiniModel& model) {
    // Starts from the model's own valid shape, so only the field changed by `edit` differs from a
    // file that loads.
    PropShape shape = model.prop_shape();
    edit(shape);
    dir.write("mini.prop", prop_file_bytes(shape));
  };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CQvfilesDataRefusal,
    ::testing::Values(
        LoadFailure{"no_set", [](const TempFolder& d, const MiniModel&) { remove(d, "mini.set"); }},
        LoadFailure{"no_geom", [](const TempFolder& d, const MiniModel&) { remove(d, "mini.geom"); }},
        LoadFailure{"no_prop", [](const TempFolder& d, const MiniModel&) { remove(d, "mini.prop"); }},
        LoadFailure{"no_forc", [](const TempFolder& d, const MiniModel&) { remove(d, "mini.forc"); }},
        LoadFailure{"no_cond", [](const TempFolder& d, const MiniModel&) { remove(d, "mini.cond"); }},
        LoadFailure{"mesh_only_geom",
                    [](const TempFolder& d, const MiniModel& m) {
                      std::string geom = m.geom_file();
                      // Overwrites one byte in place, so the geometry file keeps its length and
                      // only the flag changes.
                      geom[8] = 0;  // model flag 0
                      d.write("mini.geom", geom);
                    }},
        LoadFailure{"one_solid_more", prop_with([](PropShape& p) { p.s = 3; })},
        LoadFailure{"shell_count", prop_with([](PropShape& p) { p.h = 0; })},
        LoadFailure{"count_c", prop_with([](PropShape& p) { p.count_c = 8; })},
        LoadFailure{"set_a_count", prop_with([](PropShape& p) { p.a = 1; })},
        LoadFailure{"set_b_count", prop_with([](PropShape& p) { p.b = 2; })},
        LoadFailure{"surface_pairs", prop_with([](PropShape& p) { p.c = 1; })},
        LoadFailure{"more_tables_than_node_groups", prop_with([](PropShape& p) {
                      // Two empty tables with ids 6 and 7 are appended, so the tables outnumber
                      // the node groups.
                      p.tables.push_back({6, "", {}});
                      p.tables.push_back({7, "", {}});
                    })}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls the free loader directly to check that outputs it filled before failing are emptied again.
TEST(LoadAnalysisComponents, ReleasesWhatItReadOnFailure) {
  TempFolder dir;
  MiniModel model;
  const std::string project = write_mini_project(dir, model);
  PropShape shape = model.prop_shape();
  // One solid more than the model has, so the property file does not fit the geometry.
  shape.s = 3;
  dir.write("mini.prop", prop_file_bytes(shape));
  SetData set{};
  GeomData geom{};
  PropData prop{};
  ForcData forc;
  // The force record is set up through init_forc_data rather than value-initialized before it is
  // handed to the loader.
  init_forc_data(forc);
  CondData cond{};
  EXPECT_EQ(load_analysis_components(project, set, geom, prop, forc, cond), -1);
  EXPECT_TRUE(geom.coords.empty());
  EXPECT_EQ(prop.solid_young, nullptr);
  EXPECT_EQ(forc.point_nodes[0], nullptr);
  EXPECT_EQ(cond.curve_times[0], nullptr);
}

}  // namespace
}  // namespace qv::test
