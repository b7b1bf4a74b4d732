#include "jobdeck/solver_input.h"

#include <gtest/gtest.h>

#include "common/programs/outside_programs.h"
#include "jobdeck/messages.h"
#include "platform/system.h"
#include "project/exe_fixture.h"
#include "runner_fixture.h"
#include "support/scripted_dialogs.h"

namespace jobdeck::test {
namespace {

using qv::standin::read_runs;
using qv::standin::write_scenario;
using qv::test::read_bytes;

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// Builds a restart-file head: four zero bytes, the magic, then zeros up to 12 bytes. For example,
// "R2S6.2" gives 4 zeros, 6 magic bytes and 2 zeros.
std::string restart_head(const char* magic) {
  std::string bytes(4, '\0');
  bytes += magic;
  bytes.resize(12, '\0');
  return bytes;
}

class SolverInput : public ::testing::Test {
 public:
  void SetUp() override { s = f.state(); }

  // Queues `sys_path` as the only entry.
  void queue(const std::string& sys_path) {
    // The paths, types, entries and count are kept in step as one queue of one. The entry is a
    // new, unloaded record.
    s.queue_paths = {sys_path};
    s.queue_types = {std::string(kJobAnalysis)};
    s.queue_entries.clear();
    s.queue_entries.push_back(std::make_unique<qv::CQvfilesData>());
    s.queue_count = 1;
  }

  // An analysis project in a folder with blanks, asking for a restart or
  // not, with a binary input waiting in the work folder.
  std::string restart_project(int32_t restart) {
    // The last argument is the restart flag. The returned base has no extension, so tests can
    // place .rst, .sol and .shl beside the project.
    std::string p = f.project(f.root + "/proj é", "run 1", kAnalysisStatus, "SYS100", 1, 0.25, restart);
    queue(p);
    // The binary input waits in the work folder. Conversion consumes it, and the tests expect it
    // gone afterwards.
    RunnerFixture::write(s.solver_input_path, "EXE100 binary input");
    return f.root + "/proj é/run 1";
  }

  // The converter keeps what it was given, then writes the text input
  // after `pause_ms`.
  void converter_writes(const std::string& title, int pause_ms = 0) {
    write_scenario(f.program_folder, qv::kConverterProgram,
                   "copy EXEC.BINP $dir/seen.binp\nsleep " + std::to_string(pause_ms) + "\nwrite EXEC.INP " + title +
                       "\\nrest\\n\n");
  }

  // The real sleep_ms is passed, so the converter's pause actually elapses while convert waits.
  bool convert() { return convert_solver_input(s, notifier, 20, qv::sleep_ms); }

  RunnerFixture f;
  RunnerState s;
  qv::test::ScriptedDialogs dialogs;
  Notifier notifier{dialogs, s.localize};
};

TEST_F(SolverInput, ConverterIsRunInTheWorkFolderAndWaitedFor) {
  restart_project(0);
  converter_writes("TITLE QVv1.0", 300);
  ASSERT_TRUE(convert());
  auto runs = read_runs(f.program_folder, qv::kConverterProgram);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].cwd, f.work);
  EXPECT_EQ(runs[0].args, (std::vector<std::string>{f.program_folder + "/jobprep", "EXEC.BINP", "EXEC.INP"}));
  // It saw the binary input; the text input it wrote after its pause is there.
  EXPECT_EQ(read_bytes(f.program_folder + "/seen.binp"), "EXE100 binary input");
  EXPECT_EQ(read_bytes(s.converted_input_path), "TITLE QVv1.0\nrest\n");
  EXPECT_FALSE(exists(s.solver_input_path));
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(SolverInput, TitleLinePicksTheSolver) {
  struct Case {
    const char* title;
    bool start_with_first;  // the solver chosen before
    bool expect_first;
  };
  // A "QVv1.0" title, even with trailing text, picks the first solver, and "QVv2.0" picks the
  // second. Any other title, including an empty one, keeps whichever solver was set before.
  const Case cases[] = {
      {"TITLE QVv1.0", false, true},
      {"TITLE QVv1.0 and more", false, true},
      {"TITLE QVv2.0", true, false},
      {"TITLE QVv3.0", true, true},
      {"TITLE QVv3.0", false, false},
      {"", true, true},
  };
  for (const Case& c : cases) {
    restart_project(0);
    converter_writes(c.title);
    // s persists across rows, so each row sets its own starting solver before converting.
    s.solver_path = c.start_with_first ? s.solver1_path : s.solver2_path;
    EXPECT_TRUE(convert()) << c.title;
    EXPECT_EQ(s.solver_path, c.expect_first ? s.solver1_path : s.solver2_path) << c.title;
  }
}

TEST_F(SolverInput, RestartFilesAreCopiedByTheirVersion) {
  struct Case {
    const char* magic;
    bool with_sol;
    bool copies_sol_shl;
  };
  // R1 copies only the .rst. R2 also copies .sol when one exists. The .shl copy exists exactly
  // when the magic's second character is '2'.
  const Case cases[] = {{"R1S6.2", true, false}, {"R2S6.2", true, true}, {"R2S6.2", false, false}};
  for (const Case& c : cases) {
    // Clears the previous row's copies, so the exists checks below see only this row's results.
    for (const char* name : {"EXEC.RST1", "EXEC.SOL", "EXEC.SHL"}) std::filesystem::remove(f.work + "/" + std::string(name));
    const std::string base = restart_project(1);
    RunnerFixture::write(base + ".rst", restart_head(c.magic));
    std::filesystem::remove(base + ".sol");
    if (c.with_sol) RunnerFixture::write(base + ".sol", "sol");
    RunnerFixture::write(base + ".shl", "shl");
    converter_writes("TITLE QVv2.0");
    ASSERT_TRUE(convert()) << c.magic;
    EXPECT_EQ(read_bytes(s.restart_copy_path), restart_head(c.magic)) << c.magic;
    EXPECT_EQ(exists(s.sol_copy_path), c.copies_sol_shl) << c.magic;
    EXPECT_EQ(exists(s.shl_copy_path), c.magic[1] == '2') << c.magic;
  }
}

TEST_F(SolverInput, FailuresOfTheSecondStep) {
  struct Case {
    const char* what;
    std::function<void(SolverInput&, const std::string& base)> spoil;
    bool converter_runs;
  };
  // Every row starts from a valid restart project whose .rst has been removed, so "restart asked,
  // no .rst" needs no spoiling. Only a missing binary input stops before the converter runs. In
  // every other row the converter still runs once.
  const Case cases[] = {
      {"no binary input", [](SolverInput& t, const std::string&) { std::filesystem::remove(t.s.solver_input_path); },
       false},
      {"converter writes nothing",
       [](SolverInput& t, const std::string&) { write_scenario(t.f.program_folder, qv::kConverterProgram, "exit 1\n"); },
       true},
      {"restart asked, no .rst", [](SolverInput&, const std::string&) {}, true},
      {"restart file of no known version",
       [](SolverInput&, const std::string& base) { RunnerFixture::write(base + ".rst", restart_head("R9S6.2")); },
       true},
      {"settings unreadable",
       [](SolverInput&, const std::string& base) { std::filesystem::remove(base + ".set"); }, true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(f.program_folder + "/jobprep.record");
    std::filesystem::remove(s.converted_input_path);
    const std::string base = restart_project(1);
    std::filesystem::remove(base + ".rst");
    converter_writes("TITLE QVv2.0");
    c.spoil(*this, base);
    EXPECT_FALSE(convert()) << c.what;
    EXPECT_EQ(read_runs(f.program_folder, qv::kConverterProgram).size(), c.converter_runs ? 1u : 0u) << c.what;
    // The binary input is gone after a failure as well.
    EXPECT_FALSE(exists(s.solver_input_path)) << c.what;
  }
  // None of these failures shows a dialog: convert reports them only through its false result.
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(SolverInput, ConverterThatCannotStartShowsItsMessage) {
  restart_project(0);
  s.converter_path = f.program_folder + "/missing";
  EXPECT_FALSE(convert());
  // A single message, lines joined by "\n": the failure text, the missing-program text with the
  // file name, then the folder that was searched.
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{std::string(kProcessFailedText) + "\n" +
                                                      std::string(kProgramMissingText) + "missing\n" +
                                                      std::string(kFolderSearchedText) + f.program_folder});
}

TEST_F(SolverInput, BinaryInputIsWrittenFromTheHeadsRecords) {
  // With an empty queue, the call returns false before writing anything.
  EXPECT_FALSE(write_solver_binary_input(s, 0, [](int) {}));  // empty queue
  TempFolder dir;
  queue(qv::test::write_mini_project(dir));
  // A leftover file in place of the input must be overwritten.
  RunnerFixture::write(s.solver_input_path, "left from an earlier run");
  int pauses = 0;
  ASSERT_TRUE(write_solver_binary_input(s, 0, [&](int) { ++pauses; }));
  // The first write succeeds, so no retry pause is taken.
  EXPECT_EQ(pauses, 0);
  EXPECT_TRUE(s.queue_entries[0]->IsLoaded());
  EXPECT_EQ(read_bytes(s.solver_input_path).substr(0, 6), "EXE100");

  // Records that do not load: nothing is written.
  std::filesystem::remove(s.solver_input_path);
  // Without mini.geom the records fail to load. The project is queued again so its entry starts
  // unloaded.
  std::filesystem::remove(dir.file("mini.geom"));
  queue(dir.file("mini.sys"));
  EXPECT_FALSE(write_solver_binary_input(s, 0, [](int) {}));
  EXPECT_FALSE(s.queue_entries[0]->IsLoaded());
  EXPECT_FALSE(exists(s.solver_input_path));
}

TEST(WriteRetry, ThreeAttemptsWithPausesBetween) {
  struct Case {
    int failures;  // before the first success
    bool result;
    int attempts;
    int pauses;
  };
  // Each row is (failures before the first success, result, attempts, pauses). There are at most
  // three attempts, with a pause only between two attempts. From 3 failures onward, the result is
  // false after 3 attempts and 2 pauses.
  const Case cases[] = {{0, true, 1, 0}, {2, true, 3, 2}, {3, false, 3, 2}, {10, false, 3, 2}};
  for (const Case& c : cases) {
    int attempts = 0;
    std::vector<int> pauses;
    // The attempt succeeds once the count passes c.failures. For example, with failures 2 the
    // attempts give false, false, true: 3 attempts and 2 pauses of 1000 ms each.
    bool result = retry_with_pause(kWriteAttempts, kWriteRetryPauseMs, [&] { return ++attempts > c.failures; },
                                   [&](int ms) { pauses.push_back(ms); });
    EXPECT_EQ(result, c.result) << c.failures;
    EXPECT_EQ(attempts, c.attempts) << c.failures;
    EXPECT_EQ(pauses, std::vector<int>(c.pauses, 1000)) << c.failures;
  }
}

}  // namespace
}  // namespace jobdeck::test
