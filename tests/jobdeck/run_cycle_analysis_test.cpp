// Analysis jobs through the whole run cycle: outcomes by end code and
// result flag, results moved into the project, re-runs, stops, and the
// pipe read as complete lines.
#include <gtest/gtest.h>

#include <QListWidget>

#include <functional>

#include "jobdeck/run_cycle.h"
#include "run_cycle_fixture.h"

namespace jobdeck::test {
namespace {

// Empty subclass, so the analysis tests share the RunCycleTest fixture under a suite name of their
// own.
class AnalysisRun : public RunCycleTest {};

// Each case runs one project through a fresh form. The solver's last line alone decides the
// outcome, because every case writes the same results and log first. A flag of 1 after a 0, -1,
// -3, -5 or -6 code counts as success. -2, -4 and -9000 fail, and -9000 fails even with a flag of
// 1.
TEST_F(AnalysisRun, OutcomeTable) {
  struct Case {
    const char* scenario_end;  // what the solver prints last
    // Decides the expected sound, the .Bdsp/.Bstr status bits and whether the result files reach
    // the project.
    bool succeeded;
    const char* line;          // the result line's text after the time
    int32_t partial_flag;      // the project's flag after a success
  };
  const Case cases[] = {
      {"print ##$$ExSv end 0 1", true, "Analysis successful.", 0},
      {"print ##$$ExSv end -1 1", true, "Analysis successful.", 1},
      {"print ##$$ExSv end -3 1", true, "Analysis successful. (code:3)", 0},
      {"print ##$$ExSv end -5 1", true, "Analysis successful. (code:5 Interruption due to memory shortage)", 0},
      {"print ##$$ExSv end -6 1", true, "Analysis successful.", 0},
      {"print ##$$ExSv end -4 0", false, "Analysis failed. (code:4 Constraint condition is unstable)", 0},
      {"print ##$$ExSv end -2 0", false, "Analysis failed. (code:2 Input data error)", 0},
      {"print ##$$ExSv end -9000 1", false, "Analysis failed. (code:6 Failed to calculate in first step)", 0},
      {"print ##$$ExSv proc 40 0", false, "Analysis failed.", 0},  // exits without an end line
      {"print ##$$ExSv end 0 0", false, "Analysis failed.", 0},    // "end 0" without a result is no end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario_end);
    open();
    const std::string p = analysis_project();
    queue(p, kJobAnalysis);
    // The leading "proc 30 0" line gives a progress value before the end line. The last case
    // relies on this line when it exits without any end line.
    solver_plays("print ##$$ExSv proc 30 0\n" + solver_results() + c.scenario_end + "\n");
    form->ExecuteBtn->click();
    // Execute must start the child and the timer synchronously. run_queue only ticks while running
    // is set.
    ASSERT_TRUE(form->running);
    EXPECT_TRUE(form->SyncTimer->isActive());
    EXPECT_EQ(state_line(), "State : Analysis is running");
    run_queue();

    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "NO.1 " + p);
    EXPECT_TRUE(is_result_line(lines[1], 1, c.line)) << lines[1];
    EXPECT_EQ(state_line(), "State : Analysis finish.");
    EXPECT_EQ(form->LogProcess->value(), 100);
    EXPECT_FALSE(form->SyncTimer->isActive());
    EXPECT_EQ(form->queue_count, 0);
    EXPECT_EQ(form->project_counter, 1);
    EXPECT_TRUE(dialogs.texts().empty()) << dialogs.texts().front();
    EXPECT_EQ(played, std::vector<std::string>{c.succeeded ? complete_sound() : fail_sound()});
    // The solver log is copied into the project in every case, failures included, because every
    // scenario writes EXEC.LOG.
    EXPECT_EQ(read_bytes(component(p, ".log")), "solver log");
    const qv::SysData sys = status_of(p);
    EXPECT_EQ(sys.status[qv::COMP_BDSP], c.succeeded ? 1 : 0);
    EXPECT_EQ(sys.status[qv::COMP_BSTR], c.succeeded ? 1 : 0);
    EXPECT_EQ(exists(component(p, ".Bdsp")), c.succeeded);
    EXPECT_EQ(exists(component(p, ".Bstr")), c.succeeded);
    if (c.succeeded) {
      EXPECT_EQ(read_bytes(component(p, ".Bdsp")), bdsp_with_step());
      // Only the -1 end code leaves the project's partial-result flag at 1.
      EXPECT_EQ(partial_flag(p), c.partial_flag);
      // After a success the result file has been moved out of the work folder, not copied.
      EXPECT_FALSE(exists(form->result_bdsp_path));
    }
    // The work copy is removed whatever the outcome, so a later run cannot pick it up.
    EXPECT_FALSE(exists(form->work_bdsp_path));
    // TearDown stops any child and closes the form. The reset and clears make the next case start
    // with no form, sounds or dialogs left from this one.
    TearDown();
    form.reset();
    played.clear();
    dialogs.calls.clear();
  }
}

// open() passes the language to RunnerFixture, so the same run shows its state and result texts in
// Japanese.
TEST_F(AnalysisRun, JapaneseLinesAndStates) {
  open("japanese");
  const std::string p = analysis_project();
  queue(p, kJobAnalysis);
  solver_plays(solver_results() + "print ##$$ExSv end -4 0\n");
  form->ExecuteBtn->click();
  EXPECT_EQ(state_line(), "状態 : 解析プログラム処理中");
  run_queue();
  ASSERT_EQ(log_lines().size(), 2u);
  EXPECT_TRUE(is_result_line(log_lines()[1], 1, "解析・異常終了 (code:4 拘束条件が不安定です)")) << log_lines()[1];
  EXPECT_EQ(state_line(), "状態 : 解析プログラム終了");
}

// Both projects share one solver scenario, so each run ends -9001. That code fails with code 6
// like -9000 and does not re-run, and the queue moves on to NO.2.
TEST_F(AnalysisRun, QueueGoesOnWithTheNextNumber) {
  open();
  const std::string a = analysis_project(), b = analysis_project();
  queue(a, kJobAnalysis);
  queue(b, kJobAnalysis);
  solver_plays(solver_results() + "print ##$$ExSv end -9001 0\n");
  form->ExecuteBtn->click();
  run_queue();
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "NO.2 " + b);
  EXPECT_TRUE(is_result_line(lines[3], 2, "Analysis failed. (code:6 Failed to calculate in first step)"));
  EXPECT_EQ(form->queue_count, 0);
  // A sound after each ended step.
  EXPECT_EQ(played, std::vector<std::string>(2, fail_sound()));
}

// -9005 asks for a re-run: the head runs again with iteration limit 4 (9005 - 9001) instead of
// advancing the queue.
TEST_F(AnalysisRun, ReRunWithTheIterationLimitTheCodeAsks) {
  open();
  const std::string p = analysis_project(), next = analysis_project();
  queue(p, kJobAnalysis);
  queue(next, kJobAnalysis);
  solver_plays(solver_results() + "print ##$$ExSv end -9005 0\n");
  form->ExecuteBtn->click();
  // The child must have exited before the scenario is swapped, so that only the re-run reads the
  // new, successful scenario.
  wait_for_child_exit();
  // The second run of the same head succeeds.
  write_scenario(fixture->program_folder, qv::kSolver2Program, solver_results() + "print ##$$ExSv end 0 1\n");
  // A single tick sees the exit, writes the re-run line and starts the second child.
  form->SyncTimerTimer();

  ASSERT_TRUE(form->running);
  // The head is not consumed: both entries stay, p is still first, and project_counter has not
  // counted it.
  EXPECT_EQ(form->queue_count, 2);
  EXPECT_EQ(form->queue_paths[0], p);
  EXPECT_EQ(form->project_counter, 0);
  EXPECT_EQ(state_line(),
            "State : Analysis is running (recalculate because of failed to calculate on early step of fracture "
            "beginning)");
  auto lines = log_lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(is_result_line(lines[1],
                             1,
                             "Analysis is running (recalculate because of failed to calculate on early step of "
                             "fracture beginning)"));
  EXPECT_EQ(lines[2], "NO.1 " + p);
  EXPECT_EQ(played, std::vector<std::string>{fail_sound()});
  // The second binary input carries the re-run's iteration limit, 4.
  qv::CQvfilesData records;
  ASSERT_EQ(records.Load(p), 1);
  const std::string expected = fixture->work + "/expected.binp";
  ASSERT_EQ(records.WriteSolverInput(expected, p, 4), 1);
  EXPECT_EQ(read_bytes(fixture->program_folder + "/seen.binp"), read_bytes(expected));
  ASSERT_EQ(records.WriteSolverInput(expected, p, 0), 1);
  EXPECT_NE(read_bytes(fixture->program_folder + "/seen.binp"), read_bytes(expected));

  // The re-run's success then lets the queue finish, and p gets its displacement status.
  run_queue();
  EXPECT_EQ(form->queue_count, 0);
  EXPECT_EQ(status_of(p).status[qv::COMP_BDSP], 1);
}

// The limit is -code - 9001: -9002 gives 1, -9010 gives 9. For INT32_MIN, -code does not fit in 32
// bits, so the expected 2147474647 (2147483648 - 9001) holds only if the value is computed in a
// wider type.
TEST(ReRunLimit, IsComputedWithoutOverflow) {
  EXPECT_EQ(rerun_iteration_limit(-9002), 1);
  EXPECT_EQ(rerun_iteration_limit(-9010), 9);
  EXPECT_EQ(rerun_iteration_limit(INT32_MIN), 2147474647);
}

// The solver writes its log and then hangs, so there are no result files when Stop is pressed.
TEST_F(AnalysisRun, StopWithoutResultsHaltsWithTheEntryKept) {
  open();
  const std::string p = analysis_project(), next = analysis_project();
  queue(p, kJobAnalysis);
  queue(next, kJobAnalysis);
  solver_plays("write EXEC.LOG solver log\nhang\n");
  form->ExecuteBtn->click();
  // The log file appearing shows the child has started, so the stop meets a live process.
  wait_for_file(fixture->work + "/EXEC.LOG");
  // The pid is read before the stop, because the form drops child_process once the stop is done.
  const pid_t pid = form->child_process->pid();
  // The button only asks for the stop and shows the killing state. The kill and its result line
  // happen on the following tick.
  form->InteruptBtn->click();
  EXPECT_EQ(state_line(), "State : Killing execution process.");
  form->SyncTimerTimer();

  EXPECT_TRUE(process_gone(pid));
  EXPECT_FALSE(form->running);
  EXPECT_FALSE(form->child_process);
  EXPECT_FALSE(form->SyncTimer->isActive());
  ASSERT_EQ(log_lines().size(), 2u);
  EXPECT_TRUE(is_result_line(log_lines()[1], 1, "Analysis failed. (code:100 Forced termination by stop button)"));
  // With nothing to collect, the queue halts with the stopped project still its head, so it can be
  // run again.
  EXPECT_EQ(form->queue_count, 2);
  EXPECT_EQ(form->queue_paths[0], p);
  // The stop request is cleared, so the next Execute is not stopped at once.
  EXPECT_FALSE(form->stop_requested);
  EXPECT_EQ(played, std::vector<std::string>{fail_sound()});
  EXPECT_EQ(status_of(p).status[qv::COMP_BDSP], 0);
  EXPECT_TRUE(form->ExecuteBtn->isEnabled());
}

// This time the solver has written both result files and reported progress 50 before it hangs.
TEST_F(AnalysisRun, StopWithPartialResultsCollectsThemAndGoesOn) {
  open();
  const std::string p = analysis_project(), next = analysis_project();
  queue(p, kJobAnalysis);
  queue(next, kJobAnalysis);
  solver_plays(solver_results() + "print ##$$ExSv proc 50 0\nhang\n");
  form->ExecuteBtn->click();
  // Wait until the results are written.
  for (int i = 0; i < 1000 && form->LogProcess->value() != 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    form->SyncTimerTimer();
  }
  ASSERT_EQ(form->LogProcess->value(), 50);
  EXPECT_TRUE(form->has_partial_results());
  form->InteruptBtn->click();
  form->SyncTimerTimer();

  auto lines = log_lines();
  ASSERT_EQ(lines.size(), 3u);
  // A stop with results counts as success with code 100. The results are collected and the queue
  // goes on to NO.2.
  EXPECT_TRUE(is_result_line(lines[1], 1, "Analysis successful. (code:100 Results until discontinued)"));
  EXPECT_EQ(lines[2], "NO.2 " + next);  // the queue goes on
  EXPECT_TRUE(form->running);
  EXPECT_FALSE(form->stop_requested);
  EXPECT_EQ(status_of(p).status[qv::COMP_BDSP], 1);
  EXPECT_EQ(read_bytes(component(p, ".Bstr")), bstr_with_step());
  // Unlike the -1 end code, results kept after a stop leave the partial-result flag at 0.
  EXPECT_EQ(partial_flag(p), 0);
  EXPECT_EQ(played, std::vector<std::string>{complete_sound()});
}

// The first flag line, a success, is the one that counts. The later "end -4 0" is read while the
// exit is awaited and is ignored.
TEST_F(AnalysisRun, AResultFlagBeforeExitWaitsForTheExitAndDecides) {
  open();
  const std::string p = analysis_project();
  queue(p, kJobAnalysis);
  // What the solver prints while its exit is awaited changes nothing.
  solver_plays(solver_results() + "print ##$$ExSv end 0 1\nsleep 100\nprint ##$$ExSv end -4 0\nhang\n");
  form->ExecuteBtn->click();
  const pid_t pid = form->child_process->pid();
  // Ticks until the form has seen the flag and is waiting for the exit, at most 1000 times 5 ms.
  for (int i = 0; i < 1000 && !form->outcome_awaits_exit; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    form->SyncTimerTimer();
  }
  // Seen, but the child still runs: nothing is taken yet.
  ASSERT_TRUE(form->outcome_awaits_exit);
  EXPECT_TRUE(form->running);
  EXPECT_EQ(log_lines().size(), 1u);
  EXPECT_FALSE(exists(component(p, ".Bdsp")));
  // After this wait the tick finds the child gone, although its scenario ends in hang. Only then
  // is the outcome taken and the results collected.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  form->SyncTimerTimer();
  EXPECT_TRUE(process_gone(pid));
  EXPECT_FALSE(form->running);
  ASSERT_EQ(log_lines().size(), 2u);
  EXPECT_TRUE(is_result_line(log_lines()[1], 1, "Analysis successful."));
  EXPECT_EQ(status_of(p).status[qv::COMP_BDSP], 1);
}

// printraw writes "##$$Ex" with no newline, so the tag arrives in two reads. The first part must
// be held rather than parsed.
TEST_F(AnalysisRun, ATagSplitAcrossReadsIsReadWhole) {
  open();
  const std::string p = analysis_project();
  queue(p, kJobAnalysis);
  solver_plays(solver_results() + "printraw ##$$Ex\nsleep 300\nprint Sv end -3 0\n");
  form->ExecuteBtn->click();
  // Ticks until the line reader holds the partial bytes, at most 1000 times 5 ms.
  for (int i = 0; i < 1000 && form->child_lines.held_bytes() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    form->SyncTimerTimer();
  }
  ASSERT_GT(form->child_lines.held_bytes(), 0u);
  EXPECT_TRUE(form->running);
  // A held partial line writes no result line yet.
  EXPECT_EQ(log_lines().size(), 1u);
  run_queue();
  ASSERT_EQ(log_lines().size(), 2u);
  // Once joined, "##$$ExSv end -3 0" has flag 0. The same code that succeeds with flag 1 in
  // OutcomeTable fails here, with its shape message.
  EXPECT_TRUE(is_result_line(log_lines()[1], 1, "Analysis failed. (code:3 Element shape is not suitable for analysis)"))
      << log_lines()[1];
}

// Each printed progress line is 218 characters plus a newline. 5000 of them make 1,095,000 bytes,
// far more than a pipe buffer, so a slow reader would block the solver.
TEST_F(AnalysisRun, AChattyChildIsDrainedEachTick) {
  open();
  const std::string p = analysis_project();
  queue(p, kJobAnalysis);
  // About 1 MB of progress lines, far more than a pipe holds.
  std::string scenario = solver_results();
  const std::string line = "print ##$$ExSv mess 0 0 " + std::string(200, 'x') + "\n";
  for (int i = 0; i < 5000; ++i) scenario += line;
  solver_plays(scenario + "print ##$$ExSv end 0 1\n");
  form->ExecuteBtn->click();
  int ticks = 0;
  // At most 400 ticks of 10 ms. Each tick must drain whatever the pipe holds, not a fixed amount.
  while (form->running && ticks < 400) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    form->SyncTimerTimer();
    ++ticks;
  }
  EXPECT_FALSE(form->running);
  // A reader of 1000 bytes a tick would need a thousand ticks.
  EXPECT_LT(ticks, 400);
  ASSERT_EQ(log_lines().size(), 2u);
  EXPECT_TRUE(is_result_line(log_lines()[1], 1, "Analysis successful."));
}

// Every work and result path is pre-filled, along with a restart file. The solver then writes
// nothing, so only these leftovers could be mistaken for its outputs.
TEST_F(AnalysisRun, StaleOutputsOfAnEarlierRunAreNeverCollected) {
  open();
  const std::string p = analysis_project();
  queue(p, kJobAnalysis);
  for (const std::string& path : {form->work_bdsp_path, form->work_bstr_path, form->result_bdsp_path,
                                  form->result_bstr_path, form->solver_log_path})
    RunnerFixture::write(path, "left by an earlier run");
  RunnerFixture::write(fixture->work + "/QV_TMP.RST", restart_file("R1S6.2"));
  // The solver claims success but writes nothing: the tidy cannot find its
  // results.
  solver_plays("print ##$$ExSv end 0 1\n");
  form->ExecuteBtn->click();
  run_queue();
  // The tidy that finds the expected outputs missing reports its failure. Nothing from the
  // leftovers reaches the project.
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Failed to delete file after analysis."});
  EXPECT_FALSE(exists(component(p, ".Bdsp")));
  EXPECT_FALSE(exists(component(p, ".log")));
  EXPECT_FALSE(exists(component(p, ".rst")));
  EXPECT_EQ(status_of(p).status[qv::COMP_BDSP], 0);
  // The queue halts without a sound; the project can be queued again.
  EXPECT_TRUE(played.empty());
  EXPECT_EQ(log_lines().size(), 2u);
}

// Both result files are written but no EXEC.LOG. A success flag alone must not put a partial set
// into the project.
TEST_F(AnalysisRun, AMissingSolverLogFailsTheCollection) {
  open();
  const std::string p = analysis_project();
  queue(p, kJobAnalysis);
  solver_plays("write EXEC.Bdsp " + escaped(bdsp_with_step()) + "\nwrite EXEC.Bstr x\nprint ##$$ExSv end 0 1\n");
  form->ExecuteBtn->click();
  run_queue();
  // The results go in as one group with the log: without the log none of
  // them is put in place, and the work folder keeps them.
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Failed to process after completion of analysis."});
  EXPECT_FALSE(exists(component(p, ".Bdsp")));
  EXPECT_FALSE(exists(component(p, ".Bstr")));
  // The results stay in the result paths of the work folder, so nothing is lost.
  EXPECT_TRUE(exists(form->result_bdsp_path));
  EXPECT_TRUE(exists(form->result_bstr_path));
  EXPECT_EQ(status_of(p).status[qv::COMP_BDSP], 0);
  // The entry stays queued.
  EXPECT_EQ(form->queue_count, 1);
  EXPECT_TRUE(played.empty());
}

// The restart file goes in only when the project keeps restarts. Its .sol/.shl companions go in
// only for the R2 magic.
TEST_F(AnalysisRun, RestartFilesFollowTheirVersionAndTheKeepSetting) {
  struct Case {
    const char* magic;
    int32_t keep;
    bool rst, companions;  // in the project afterwards
  };
  const Case cases[] = {{"R1S6.2", 1, true, false},
                        {"R2S6.2", 1, true, true},
                        {"R2S6.2", 0, false, false},
                        {"R1S6.2", 0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.magic) + " keep " + std::to_string(c.keep));
    open();
    const std::string p = analysis_project(c.keep);
    queue(p, kJobAnalysis);
    // The solver writes its restart files in another letter case.
    solver_plays(solver_results() + "write exec.rst2 " + escaped(restart_file(c.magic)) +
                 "\nwrite exec.sol sol\nwrite Exec.Shl shl\nprint ##$$ExSv end 0 1\n");
    form->ExecuteBtn->click();
    run_queue();
    EXPECT_TRUE(dialogs.texts().empty()) << dialogs.texts().front();
    EXPECT_EQ(exists(component(p, ".rst")), c.rst);
    EXPECT_EQ(exists(component(p, ".sol")), c.companions);
    EXPECT_EQ(exists(component(p, ".shl")), c.companions);
    if (c.rst) {
      EXPECT_EQ(read_bytes(component(p, ".rst")), restart_file(c.magic));
    }
    EXPECT_EQ(status_of(p).status[qv::COMP_RST], c.rst ? 1 : 0);
    // Both the solver's names and the renamed qv_tmp copies must be gone from the work folder in
    // every case, kept or not.
    for (const char* name : {"/qv_tmp.rst", "/qv_tmp.sol", "/qv_tmp.shl", "/exec.sol", "/Exec.Shl", "/exec.rst2"})
      EXPECT_FALSE(exists(fixture->work + name)) << name;
    // Same per-case reset as OutcomeTable. played is not cleared because no case here checks
    // sounds.
    TearDown();
    form.reset();
    dialogs.calls.clear();
  }
}

// Failures after the solver ended that halt the queue: the result line is
// written, the entry stays the head, and no sound plays.
TEST_F(AnalysisRun, AfterRunHalts) {
  // after_exit breaks something between the child's exit and the tick that handles it. An empty
  // function, as in the second case, does nothing.
  struct Case {
    const char* name;
    std::string scenario;
    std::function<void()> after_exit;
    // "<bin>" is replaced at the check by the actual program folder, which only exists once the
    // fixture is built.
    std::vector<std::string> messages;  // "<bin>" stands for the program folder
    const char* result;
  };
  const char* failure_line = "Analysis failed. (code:4 Constraint condition is unstable)";
  // Case 1 deletes the work folder, case 2 writes no solver log at all, and case 3 removes
  // femcalc2 so that the -9005 re-run cannot start.
  const Case cases[] = {
      {"the tidy after a failure finds no work folder", solver_results() + "print ##$$ExSv end -4 0\n",
       [this] { std::filesystem::remove_all(fixture->work); },
       {"Failed to delete file after analysis."}, failure_line},
      {"no solver log to keep after a failure", "print ##$$ExSv end -4 0\n", {},
       {"Failed to process after completion of analysis."}, failure_line},
      {"the re-run does not start", solver_results() + "print ##$$ExSv end -9005 0\n",
       [this] { std::filesystem::remove(fixture->program_folder + "/femcalc2"); },
       {"Process creation failed.\nProgram not found : femcalc2\nFolder searched : <bin>", "Solver execution failed."},
       "Analysis is running (recalculate because of failed to calculate on early step of fracture beginning)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    const std::string p = analysis_project();
    queue(p, kJobAnalysis);
    solver_plays(c.scenario);
    form->ExecuteBtn->click();
    ASSERT_TRUE(form->running);
    wait_for_child_exit();
    // Runs after the child has exited, so the damage is met only by the tick's after-run step.
    if (c.after_exit) c.after_exit();
    form->SyncTimerTimer();

    EXPECT_EQ(dialogs.texts(), with_folder(c.messages, "<bin>", fixture->program_folder));
    EXPECT_FALSE(form->running);
    EXPECT_FALSE(form->SyncTimer->isActive());
    EXPECT_EQ(form->queue_count, 1);
    // The failed entry is not counted, and it stays the head.
    EXPECT_EQ(form->project_counter, 0);
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(is_result_line(lines[1], 1, c.result)) << lines[1];
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(status_of(p).status[qv::COMP_BDSP], 0);
    TearDown();
    form.reset();
    dialogs.calls.clear();
  }
}

// The converter scenario waits before writing its input, so Execute blocks for a while inside the
// converter step.
TEST_F(AnalysisRun, TheConverterWaitKeepsTheWindowAndDropsInput) {
  open();
  const std::string p = analysis_project(), next = analysis_project();
  queue(p, kJobAnalysis);
  queue(next, kJobAnalysis);
  solver_plays("hang\n");
  write_scenario(fixture->program_folder, qv::kConverterProgram, "sleep 500\nwrite EXEC.INP TITLE QVv2.0\\n\n");
  form->ProjectList->setCurrentRow(1);
  // A Delete clicked while the converter runs would remove the next entry.
  qv::test::post_click(form->DelBtn);
  // The watch checks that something fires during the step and records the pointer shape shown.
  const qv::test::StepWatch watch = qv::test::watch_step(300, [&] { form->ExecuteBtn->click(); });
  EXPECT_TRUE(form->running);
  EXPECT_TRUE(watch.fired_during);
  EXPECT_EQ(watch.pointer, Qt::WaitCursor);
  // Both entries remain, so the posted Delete was dropped.
  EXPECT_EQ(form->queue_count, 2);
  // The wait cursor is removed once the step ends.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(AnalysisRun, AMissingSolverKeepsTheEntry) {
  open();
  const std::string p = analysis_project();
  queue(p, kJobAnalysis);
  // An empty scenario still writes the converter's scenario. Only the solver binary is then
  // removed.
  solver_plays("");
  std::filesystem::remove(fixture->program_folder + "/femcalc2");
  form->ExecuteBtn->click();
  // The message names the missing program and the folder searched.
  std::string folder = fixture->program_folder;
  // The message prints the folder without a trailing slash, so the expected text strips it.
  if (folder.ends_with('/')) folder.pop_back();
  EXPECT_EQ(dialogs.texts(),
            (std::vector<std::string>{"Process creation failed.\nProgram not found : femcalc2\nFolder searched : " + folder,
                                      "Solver execution failed."}));
  EXPECT_FALSE(form->running);
  EXPECT_FALSE(form->SyncTimer->isActive());
  EXPECT_EQ(form->queue_count, 1);
  // The start fails before any NO.1 line is logged, and the entry stays queued.
  EXPECT_TRUE(log_lines().empty());
  EXPECT_TRUE(played.empty());
}

}  // namespace
}  // namespace jobdeck::test
