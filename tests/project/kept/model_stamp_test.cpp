// What identifies a project's model: a rebuild, a replaced component or a
// new mesh changes it; the status marks of a finished mesh or analysis and
// the results themselves never do.
#include "project/kept/model_stamp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <functional>

#include "kept_fixture.h"
#include "platform/files/binary_io.h"
#include "platform/files/file_group.h"
#include "support/truncation_sweep.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::AnalysedProject;

TEST(ModelStamp, WhatChangesTheModelAndWhatDoesNot) {
  struct Case {
    const char* what;
    std::function<void(const AnalysedProject&)> change;
    bool changes_model;
  };
  const Case cases[] = {
      {"the header marked solved", [](const AnalysedProject& p) { ASSERT_EQ(mark_project_solved(p.sys), 1); }, false},
      {"the header marked meshed", [](const AnalysedProject& p) { ASSERT_EQ(mark_project_meshed(p.sys), 1); }, false},
      {"the partial-result flag set",
       [](const AnalysedProject& p) { ASSERT_TRUE(write_partial_result_flag(p.file(".set"), 1)); }, false},
      {"the density floor's note of what it raised, written with the solver input",
       [](const AnalysedProject& p) {
         SetData set = p.settings();
         set.density_floor_done = 1;
         set.floor_result_ints[0] = 12;
         set.floor_result_ints[1] = 3;
         for (double* pair : {set.floor_result_a, set.floor_result_b, set.floor_result_c}) {
           pair[0] = 1e-9;
           pair[1] = 2e-6;
         }
         ASSERT_EQ(write_set_file(p.file(".set"), set), 1);
       },
       false},
      {"the density floor's ratio changed",
       [](const AnalysedProject& p) {
         SetData set = p.settings();
         set.density_floor_ratio += 0.25;
         ASSERT_EQ(write_set_file(p.file(".set"), set), 1);
       },
       true},
      {"results and a log written",
       [](const AnalysedProject& p) {
         for (const char* extension : {".Bdsp", ".Bstr", ".log", ".rst", ".sol", ".shl"})
           p.folder.write(p.stem + extension, "result");
       },
       false},
      {"a component rewritten with the same bytes",
       [](const AnalysedProject& p) {
         fs::remove(p.file(".ctm"));
         p.folder.write(p.stem + ".ctm", ".ctm");
       },
       true},
      {"the mesh made anew", [](const AnalysedProject& p) { p.folder.write(p.stem + ".geom", "other mesh"); }, true},
      {"a component added", [](const AnalysedProject& p) { p.folder.write(p.stem + ".roi", "regions"); }, true},
      {"a component removed", [](const AnalysedProject& p) { fs::remove(p.file(".prop")); }, true},
      {"a setting changed",
       [](const AnalysedProject& p) {
         SetData set = p.settings();
         set.keep_restart = 1;
         ASSERT_EQ(write_set_file(p.file(".set"), set), 1);
       },
       true},
      {"the header's version changed",
       [](const AnalysedProject& p) {
         SysData sys = p.header();
         std::memcpy(sys.magic, "SYS9.0", 6);
         ASSERT_EQ(write_sys_file(p.sys, sys), 1);
       },
       true},
      {"the settings gone", [](const AnalysedProject& p) { fs::remove(p.file(".set")); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AnalysedProject p;
    const ModelStamp before = model_stamp(p.sys);
    c.change(p);
    EXPECT_EQ(model_stamp(p.sys) != before, c.changes_model);
  }
}

// Another program may have spelled a component in another case: the stamp
// finds it, through a folder listing as well as without one.
TEST(ModelStamp, ComponentsAreFoundWithoutRegardToCase) {
  const AnalysedProject p;
  const ModelStamp stamp = model_stamp(p.sys);
  fs::rename(p.file(".geom"), p.folder.file("P.GEOM"));
  fs::rename(p.file(".set"), p.folder.file("p.SET"));
  EXPECT_EQ(model_stamp(p.sys), stamp);
  const FolderNames listing(p.folder.path());
  EXPECT_EQ(model_stamp(p.sys, &listing), stamp);
}

TEST(ModelStamp, ReadsBackWhatWasWrittenAndRefusesDamage) {
  const AnalysedProject p;
  fs::remove(p.file(".prop"));
  const ModelStamp stamp = model_stamp(p.sys);
  ASSERT_FALSE(stamp.files[5]);  // ".prop" absent
  test::TempFolder dir;
  ASSERT_TRUE(write_binary_file(dir.file("s"), [&](BinaryWriter& out) { write_model_stamp(out, stamp); }));
  const auto read = [](const std::string& path) {
    BinaryReader in(path);
    ModelStamp back;
    return read_model_stamp(in, back) && in.ok() && in.remaining() == 0 ? 1 : -1;
  };
  {
    BinaryReader in(dir.file("s"));
    ModelStamp back;
    ASSERT_TRUE(read_model_stamp(in, back));
    EXPECT_EQ(back, stamp);
  }
  const std::string good = test::read_bytes(dir.file("s"));
  test::expect_every_prefix_refused(good, read);
  // A presence flag of 2, and an absent identity that is not all zeros.
  const std::size_t absent_prop = 5 * 36;
  for (const auto& [at, value] : {std::pair<std::size_t, char>{0, 2}, {absent_prop + 4, 1}}) {
    std::string damaged = good;
    damaged[at] = value;
    EXPECT_EQ(read(dir.write("s", damaged)), -1) << at;
  }
}

}  // namespace
}  // namespace qv
