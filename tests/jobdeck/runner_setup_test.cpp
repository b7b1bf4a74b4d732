/*
 * Checks that set_up_runner_paths derives every folder and tool path from the program folder and
 * the preferences file, and that delete_old_child_logs removes only numbered child logs. Each test
 * builds its own RunnerFixture installation, so every path holds blanks and non-ASCII characters.
 */
#include "jobdeck/runner_setup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runner_fixture.h"

namespace jobdeck::test {
namespace {

// The root is two levels above the program folder (root/bin/jobdeck). Folders come back ending in
// "/" and file paths do not. solver_path starts out as the second solver, femcalc2.
TEST(RunnerSetup, PathsFollowFromTheProgramFolderAndThePreferences) {
  RunnerFixture f;
  RunnerState s = f.state();
  EXPECT_EQ(s.program_folder, f.program_folder + "/");
  EXPECT_EQ(s.root_folder, f.root + "/");
  EXPECT_EQ(s.language_file_path, f.root + "/avsenv");
  EXPECT_EQ(s.installation_info_path, f.root + "/");
  EXPECT_EQ(s.work_folder, f.work + "/");
  EXPECT_EQ(s.mesher_path, f.program_folder + "/gridcast");
  EXPECT_EQ(s.converter_path, f.program_folder + "/jobprep");
  EXPECT_EQ(s.solver1_path, f.program_folder + "/femcalc");
  EXPECT_EQ(s.solver_path, f.program_folder + "/femcalc2");
  EXPECT_EQ(s.solver_input_path, f.work + "/EXEC.BINP");
  EXPECT_EQ(s.restart_copy_path, f.work + "/EXEC.RST1");
  EXPECT_EQ(s.result_rst_path, f.work + "/qv_tmp.RST");
  EXPECT_EQ(s.fidap_file_path, f.work + "/qv_tmp.FDNEUT");
  EXPECT_EQ(s.replay_script_path, f.work + "/replay.med");
  EXPECT_EQ(s.complete_sound_path, f.program_folder + "/wavcomplet.w");
}

TEST(RunnerSetup, WorkFolderEndsInOneSeparatorWhateverThePreferencesSay) {
  struct Case {
    const char* what;
    std::string pref;  // "" writes no file
    std::string expected;
  };
  RunnerFixture probe;
  const Case cases[] = {
      {"no preferences file", "", probe.root + "/temp_batch/"},
      {"folder with a trailing separator", "BATCHTEMP_DIR\n/data/batch/\n", "/data/batch/"},
      {"folder without one, CR LF lines", "BATCHTEMP_DIR\r\n/data/batch\r\n", "/data/batch/"},
      {"key missing: the preferences' default", "TEMP_DIR\n/x\n", "/opt/qvscope_se/temp_batch/"},
  };
  for (const Case& c : cases) {
    // An empty pref writes no pref.ini, which produces the root-relative "temp_batch" fallback.
    RunnerFixture f("C", c.pref);
    std::string expected = c.expected;
    if (c.pref.empty()) expected = f.root + "/temp_batch/";
    EXPECT_EQ(f.state().work_folder, expected) << c.what;
  }
}

TEST(RunnerSetup, OldChildLogsAreDeletedAndNothingElse) {
  TempFolder dir;
  // Only the first three names are deleted: a three-digit numeric suffix after solv_log or
  // mesh_log, with the prefix matched case-insensitively. Four digits, two digits, letters and
  // other names stay.
  for (const char* name : {"solv_log.000", "MESH_LOG.999", "mesh_log.042", "solv_log.1000", "solv_log.01",
                           "solv_log.abc", "solver.log", "keep.txt"})
    dir.write(name, "x");
  // The return value counts the files removed.
  EXPECT_EQ(delete_old_child_logs(dir.path()), 3);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"keep.txt", "solv_log.01", "solv_log.1000", "solv_log.abc",
                                                   "solver.log"}));
  // A folder that does not exist gives 0 instead of a failure.
  EXPECT_EQ(delete_old_child_logs(dir.file("missing")), 0);
}

}  // namespace
}  // namespace jobdeck::test
