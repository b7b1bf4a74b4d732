/*
 * Tests how the runner builds and starts its children: the own mesher, the ICEM batch replay and
 * the solver. Each launch comes from a RunnerState whose queue head is the project. start_child
 * runs it in the launch's working folder and reports failures through a Notifier to scripted
 * dialogs. Each run leaves a record of its working folder and arguments, which read_runs returns
 * for a folder and role. The file also checks how mesher numbers and the started line are
 * formatted.
 */
#include "jobdeck/child_starts.h"

#include <gtest/gtest.h>

#include "common/programs/outside_programs.h"
#include "jobdeck/mesher_settings.h"
#include "jobdeck/messages.h"
#include "runner_fixture.h"
#include "support/scripted_dialogs.h"

namespace jobdeck::test {
namespace {

using qv::standin::read_runs;
using qv::standin::RunRecord;

// A runner set up in the fixture's root, with a project whose folder and
// name hold blanks and non-ASCII characters at the head of the queue.
class ChildStarts : public ::testing::Test {
 protected:
  void SetUp() override {
    s = f.state();
    read_icem_settings(s);
    // The folder and name hold blanks and non-ASCII characters, so the launches must pass paths
    // through as they are.
    project = f.project(f.root + "/projects ü/案件 1", "bone model", kMeshStatus);
    // The queue's paths and count are kept in step, because the launches take the project at its
    // head.
    s.queue_paths = {project};
    s.queue_count = 1;
  }

  // Starts the launch, lets the child end and returns its one recorded run.
  RunRecord run(const ChildLaunch& launch, const std::string& record_folder, std::string_view role) {
    auto child = start_child(launch, notifier);
    EXPECT_TRUE(child);
    if (!child) return {};
    child->wait(5);
    auto runs = read_runs(record_folder, role);
    EXPECT_EQ(runs.size(), 1u);
    // An empty record makes the caller's checks fail rather than index into an empty vector.
    return runs.empty() ? RunRecord{} : runs.back();
  }

  RunnerFixture f;
  RunnerState s;
  std::string project;
  qv::test::ScriptedDialogs dialogs;
  // The notifier is declared after dialogs and s, which it is built from, because members are
  // constructed in declaration order.
  Notifier notifier{dialogs, s.localize};
};

TEST_F(ChildStarts, OwnMesherGetsMeshGeomInstallationAndNumber) {
  ChildLaunch launch;
  // own_mesher_launch reads the project's .set. If that file is removed, it fails with
  // kSetReadFailedText, as the failure test shows.
  ASSERT_TRUE(own_mesher_launch(s, project, notifier, launch));
  EXPECT_EQ(launch.start_progress, 0);
  EXPECT_EQ(launch.state_key, kMeshingStateText);
  const std::string base = f.root + "/projects ü/案件 1/bone model";
  RunRecord r = run(launch, f.program_folder, qv::kMesherProgram);
  EXPECT_EQ(r.cwd, f.work);
  // The mesher gets its program path, the project's .mesh and .geom, the root with a trailing
  // slash, and a number in format_mesher_number's three-decimal form.
  EXPECT_EQ(r.args, (std::vector<std::string>{f.program_folder + "/gridcast", base + ".mesh", base + ".geom",
                                              f.root + "/", "0.250"}));
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(ChildStarts, IcemMesherRunsTheReplayScript) {
  ChildLaunch launch = icem_mesher_launch(s);
  EXPECT_EQ(launch.start_progress, 10);
  RunRecord r = run(launch, f.icem + "/bin", qv::kIcemBatchProgram);
  EXPECT_EQ(r.cwd, f.work);
  EXPECT_EQ(r.args, (std::vector<std::string>{f.icem + "/bin/med_batch", "-script", f.work + "/replay.med"}));
}

TEST_F(ChildStarts, SolverRunsAloneInTheWorkFolderAndItsOutputIsRead) {
  qv::standin::write_scenario(f.program_folder, qv::kSolver2Program, "print ##$$ExSv proc 40 0\n");
  ChildLaunch launch = solver_launch(s, false);
  EXPECT_EQ(launch.state_key, kAnalysisStateText);
  // The rerun flag changes only the state key shown.
  EXPECT_EQ(solver_launch(s, true).state_key, kAnalysisRerunStateText);
  auto child = start_child(launch, notifier);
  ASSERT_TRUE(child);
  child->wait(5);
  std::string text;
  child->drain_output(text);
  EXPECT_EQ(text, "##$$ExSv proc 40 0\n");
  auto runs = read_runs(f.program_folder, qv::kSolver2Program);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].cwd, f.work);
  // The solver gets no argument beyond its own path and finds its input through the working
  // folder.
  EXPECT_EQ(runs[0].args, (std::vector<std::string>{f.program_folder + "/femcalc2"}));
}

TEST_F(ChildStarts, FailuresShowTheirMessageAndStartNothing) {
  ChildLaunch launch;
  // With the .set gone, the own-mesher launch fails before anything starts and adds the first
  // expected dialog text.
  std::filesystem::remove(f.root + "/projects ü/案件 1/bone model.set");
  EXPECT_FALSE(own_mesher_launch(s, project, notifier, launch));

  // A missing program is named with the folder searched.
  s.solver_path = f.program_folder + "/no such solver";
  EXPECT_FALSE(start_child(solver_launch(s, false), notifier));

  // One that is there but cannot be run.
  s.solver_path = f.program_folder + "/not a program";
  RunnerFixture::write(s.solver_path, "text");
  EXPECT_FALSE(start_child(solver_launch(s, false), notifier));

  s.solver_path = f.program_folder + "/femcalc2";
  // A work folder of about 600 characters makes the start refuse with kPathTooLongText.
  s.work_folder = "/" + std::string(600, 'w') + "/";
  EXPECT_FALSE(start_child(solver_launch(s, false), notifier));

  // There is one text per failure, in order. Only the missing program adds the program's name and
  // the folder searched.
  EXPECT_EQ(dialogs.texts(),
            (std::vector<std::string>{std::string(kSetReadFailedText),
                                      std::string(kProcessFailedText) + "\n" + std::string(kProgramMissingText) +
                                          "no such solver\n" + std::string(kFolderSearchedText) + f.program_folder,
                                      std::string(kProcessFailedText), std::string(kPathTooLongText)}));
  // None of the failed starts left a run record.
  EXPECT_TRUE(read_runs(f.program_folder, qv::kSolver2Program).empty());
}

TEST(MesherNumber, ThreeDecimalsInAnyLocaleAndAnySize) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {{0.25, "0.250"}, {12.5, "12.500"}, {-3.0, "-3.000"}, {1e20, "100000000000000000000.000"}};
  for (const Case& c : cases) EXPECT_EQ(format_mesher_number(c.value), c.text) << c.value;
  // 1e300 prints every integer digit, 301 of them, followed by ".000", with no exponent form.
  EXPECT_EQ(format_mesher_number(1e300).size(), 301u + 4u);
}

TEST(ChildStartedLine, NumbersTheProject) { EXPECT_EQ(child_started_line(3, "/p/a b.sys"), "NO.3 /p/a b.sys"); }

}  // namespace
}  // namespace jobdeck::test
