// The generated sample project of a first run and its synthetic results:
// the library reads them as the programs and the suite's other programs do.
#include "sample_project/cube_project.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "project/results/bdsp_file.h"
#include "project/results/bstr_file.h"
#include "project/solver/analysis_records.h"
#include "project/solver/exe_file_reader.h"
#include "project/sys_file.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

// Before the project is written its .sys file does not exist and the project is not ready; after
// write_cube_project it is. The shape's first value is the number of cells along each edge of the
// cube.
TEST(SampleProject, LoadsAndWritesTheSolverInputUntilItHasResults) {
  test::TempFolder folder;
  const sample::CubeProjectShape shape{3, false};
  const std::string sys = folder.file("cube.sys");
  EXPECT_FALSE(sample::cube_project_ready(sys));
  ASSERT_TRUE(sample::write_cube_project(folder.file("cube"), shape));
  EXPECT_TRUE(sample::cube_project_ready(sys));

  CQvfilesData records;
  ASSERT_EQ(records.Load(sys), 1);
  // A shape of 3 gives 3×3×3 = 27 cells with six tetrahedra each (162) and (3+1)^3 = 64 nodes.
  EXPECT_EQ(records.GetGeomData()->tetra_count, 6 * 27);
  EXPECT_EQ(records.GetGeomData()->node_count, 64);
  EXPECT_EQ(records.GetSetData()->ready_flag, 1);
  // The solver input is only checked by reading it back with read_exe_file; free_exe_data then
  // releases what that read filled in.
  ASSERT_EQ(records.WriteSolverInput(folder.file("EXEC.BINP"), sys, 0), 1);
  ExeData exe;
  ASSERT_EQ(read_exe_file(folder.file("EXEC.BINP"), exe), 1);
  free_exe_data(exe);

  // Setting the header's COMP_BDSP status marks the project as having displacement results, and
  // that alone makes cube_project_ready report false.
  SysData header{};
  ASSERT_EQ(read_sys_file(sys, header), 1);
  header.status[COMP_BDSP] = 1;
  ASSERT_EQ(write_sys_file(sys, header), 1);
  EXPECT_FALSE(sample::cube_project_ready(sys)) << "a project with results is not laid out again as ready";
}

TEST(SampleProject, LaidOutAgainWithoutTheResultsOfItsAnalysis) {
  test::TempFolder folder;
  const sample::CubeProjectShape shape{2, false};
  ASSERT_TRUE(sample::write_cube_project(folder.file("cube"), shape));
  // Files with the six result extensions are planted beside the project, along with one file of
  // another extension that must survive the second write.
  for (const char* ext : {".Bdsp", ".BSTR", ".log", ".rst", ".sol", ".shl"}) folder.write(std::string("cube") + ext, "old");
  folder.write("cube.notes", "the user's");
  ASSERT_TRUE(sample::write_cube_project(folder.file("cube"), shape));
  for (const char* ext : {".Bdsp", ".BSTR", ".log", ".rst", ".sol", ".shl"})
    EXPECT_FALSE(std::filesystem::exists(folder.file(std::string("cube") + ext))) << ext;
  EXPECT_TRUE(std::filesystem::exists(folder.file("cube.notes")));
  EXPECT_TRUE(sample::cube_project_ready(folder.file("cube.sys")));
}

TEST(SampleProject, SyntheticResultsReadAsOneStep) {
  test::TempFolder folder;
  const sample::CubeProjectShape shape{2, false};
  ASSERT_TRUE(sample::write_cube_project(folder.file("cube"), shape));
  ASSERT_TRUE(sample::write_synthetic_results(folder.file("cube"), shape));

  // A shape of 2 has 3^3 = 27 nodes. The values are kept three per node, so index 3 * 26 + 2 is
  // the third value of the last node (-0.002), and index 2 is the same value for node 0 (0.0).
  int32_t steps = 0;
  ASSERT_EQ(count_bdsp_steps(folder.file("cube.Bdsp"), steps), 1);
  EXPECT_EQ(steps, 1);
  BdspStep displacement;
  ASSERT_EQ(read_bdsp_step(folder.file("cube.Bdsp"), 0, displacement), 1);
  ASSERT_EQ(displacement.count[0], 27);
  EXPECT_EQ(displacement.node_values[3 * 26 + 2], -0.002f) << "the top corner is pressed down most";
  EXPECT_EQ(displacement.node_values[2], 0.0f);
  free_bdsp_step(displacement);

  // Stress is counted per solid: 2×2×2 cells with six tetrahedra each gives 48.
  ASSERT_EQ(count_bstr_steps(folder.file("cube.Bstr"), steps), 1);
  EXPECT_EQ(steps, 1);
  BstrStep stress;
  ASSERT_EQ(read_bstr_step(folder.file("cube.Bstr"), 0, stress, nullptr), 1);
  EXPECT_EQ(stress.solid_count, 48);
  free_bstr_step(stress);
}

}  // namespace
}  // namespace qv
