// A finished analysis whose results cannot go into the project while
// another program writes it past the wait: the results are kept beside the
// project, the message and the result log say where, and they go in before
// the next project starts, when the queue ends, at the form's looks while
// it is idle (never waiting for the writer), and at the start of a program
// started anew, also the results of a run whose program was killed before
// they were kept; older kept results never replace newer ones, and Run
// never deletes kept results.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>

#include "jobdeck/run_note.h"
#include "project/kept/kept_results.h"
#include "project/kept/model_stamp.h"
#include "run_cycle_fixture.h"
#include "support/kept_folders.h"
#include "support/other_commit.h"

namespace jobdeck::test {
namespace {

using qv::test::FileBytes;
using qv::test::kept_folders;
using qv::test::kept_results_in;

// What a set left to the user says after its folder.
const std::string kFolderIsYours =
    "This folder holds the results of an earlier analysis and is left to you: delete it, or copy the results into "
    "the project by hand.";

std::string folder_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

class KeptRun : public RunCycleTest {
 protected:
  // The solver leaves both result files and a log of `log` text.
  void solver_leaves(const std::string& log) {
    solver_plays("write EXEC.Bdsp " + escaped(bdsp_with_step()) + "\nwrite EXEC.Bstr " + escaped(bstr_with_step()) +
                 "\nwrite EXEC.LOG " + log + "\nprint ##$$ExSv end 0 1\n");
  }

  // The results a run of solver_leaves(log) gives, as kept for "mini.sys".
  static FileBytes results(const std::string& log) {
    return {{"mini.Bdsp", bdsp_with_step()}, {"mini.Bstr", bstr_with_step()}, {"mini.log", log}};
  }

  // The message of results kept in `folder` while another program writes.
  static std::string kept_message(const std::string& folder) {
    return "The results could not be put into the project and were kept in this folder:\n" + folder +
           "\nAnother program is writing this project now.\nThey are put into the project as soon as it is free.";
  }

  // Ticks the running head once its child has exited; the next child, when
  // one starts, leaves a log of `next_log`.
  void end_step(const std::string& next_log = "") {
    wait_for_child_exit();
    if (!next_log.empty()) solver_leaves(next_log);
    form->SyncTimerTimer();
  }

  bool solved(const std::string& p) { return status_of(p).status[qv::COMP_BDSP] == 1; }

  // The program ends and starts anew over the same installation.
  void restart_program() {
    TearDown();
    form.reset();
    dialogs.calls.clear();
    form = std::make_unique<TMainForm>(fixture->program_folder, &dialogs);
    form->show();
    QCoreApplication::processEvents();
  }

  // What the program leaves when it is killed once the solver of `p` has
  // ended: the run's note, saying so when `end_noted`, and the results in the
  // work folder, the displacements under `bdsp_name`, the rest under the
  // solver's names; its log of "log of p".
  void killed_once_the_solver_ended(const std::string& p, bool end_noted, const std::string& bdsp_name) {
    RunNote note;
    note.project = p;
    note.model = qv::model_stamp(p);
    if (end_noted) {
      note.ended = true;
      note.after = {true, 1};
    }
    ASSERT_TRUE(write_run_note(form->run_note_path, note));
    RunnerFixture::write(bdsp_name, bdsp_with_step());
    RunnerFixture::write(form->work_bstr_path, bstr_with_step());
    RunnerFixture::write(form->work_folder + "EXEC.LOG", "log of p");
  }

  // A form that waits 50 ms for another program's write, with `count`
  // analysis projects queued and run, the first one's solver leaving a log
  // of `first_log`. The projects' paths.
  std::vector<std::string> run(int count, const std::string& first_log) {
    open();
    form->project_wait.limit_ms = 50;
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) queue(paths.emplace_back(analysis_project()), kJobAnalysis);
    solver_leaves(first_log);
    form->ExecuteBtn->click();
    EXPECT_TRUE(form->running);
    return paths;
  }
};

// Kept while another program writes the first project; the queue goes on,
// and the results go in before the third project starts, the writer gone.
TEST_F(KeptRun, ResultsKeptWhileAnotherProgramWritesGoInBeforeTheNextProjectStarts) {
  const std::vector<std::string> queued = run(3, "log of p");
  const std::string &p = queued[0], &q = queued[1], &r = queued[2];
  qv::test::OtherCommit other(p);
  ASSERT_TRUE(other.begin());
  end_step("log of q");

  const std::vector<std::string> kept = kept_folders(folder_of(p));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].rfind(folder_of(p) + "/mini_kept_", 0), 0u) << kept[0];
  EXPECT_EQ(kept_results_in(kept[0]), results("log of p"));
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{kept_message(kept[0])});
  EXPECT_FALSE(exists(component(p, ".Bdsp")));
  EXPECT_FALSE(solved(p));
  EXPECT_FALSE(exists(form->result_bdsp_path));
  auto lines = log_lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(is_result_line(lines[1], 1, "Analysis successful.")) << lines[1];
  EXPECT_EQ(lines[2], "NO.1 Results not put into the project, kept in : " + kept[0]);
  EXPECT_EQ(lines[3], "NO.2 " + q);
  EXPECT_EQ(form->queue_count, 2);
  EXPECT_TRUE(form->running);
  EXPECT_EQ(played, std::vector<std::string>{fail_sound()});

  other.end();
  end_step("log of r");  // q ends; p's results go in before r starts
  lines = log_lines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[5], "The kept results were put into the project. " + p);
  EXPECT_EQ(lines[6], "NO.3 " + r);
  EXPECT_EQ(read_bytes(component(p, ".Bdsp")), bdsp_with_step());
  EXPECT_EQ(read_bytes(component(p, ".log")), "log of p");
  EXPECT_TRUE(solved(p));
  EXPECT_EQ(partial_flag(p), 0);
  EXPECT_TRUE(kept_folders(folder_of(p)).empty());
  run_queue();
  EXPECT_EQ(dialogs.texts().size(), 1u);
  EXPECT_EQ(read_bytes(component(r, ".log")), "log of r");
}

TEST_F(KeptRun, ResultsKeptGoInWhenTheQueueEnds) {
  const std::string p = run(2, "log of p")[0];
  {
    qv::test::OtherCommit other(p);
    ASSERT_TRUE(other.begin());
    end_step("log of q");
  }
  ASSERT_TRUE(form->running);
  end_step();
  EXPECT_EQ(form->queue_count, 0);
  EXPECT_EQ(log_lines().back(), "The kept results were put into the project. " + p);
  EXPECT_EQ(read_bytes(component(p, ".log")), "log of p");
  EXPECT_TRUE(solved(p));
  EXPECT_TRUE(kept_folders(folder_of(p)).empty());
}

// With the writer still there kept results wait, and a Run of the same
// project neither deletes them nor lets them
// replace its newer results: the newest kept set goes in, the older one is
// left and said so.
TEST_F(KeptRun, RunLeavesKeptResultsAndOnlyTheNewestGoesIn) {
  const std::string p = run(1, "first run")[0];
  qv::test::OtherCommit other(p);
  ASSERT_TRUE(other.begin());
  end_step();
  ASSERT_EQ(form->queue_count, 0);
  const std::vector<std::string> first = kept_folders(folder_of(p));
  ASSERT_EQ(first.size(), 1u);

  // Run again while the writer goes on: a second set is kept, the first
  // stays as it was.
  queue(p, kJobAnalysis);
  solver_leaves("second run");
  form->ExecuteBtn->click();
  ASSERT_TRUE(form->running);
  EXPECT_EQ(kept_results_in(first[0]), results("first run"));
  end_step();
  const std::vector<std::string> both = kept_folders(folder_of(p));
  ASSERT_EQ(both.size(), 2u);
  const std::string second = both[0] == first[0] ? both[1] : both[0];
  EXPECT_EQ(kept_results_in(first[0]), results("first run"));
  EXPECT_EQ(kept_results_in(second), results("second run"));
  EXPECT_FALSE(exists(component(p, ".Bdsp")));

  // The writer gone, the queue ends once more: the newest set goes in.
  other.end();
  dialogs.calls.clear();
  const std::string q = analysis_project();
  queue(q, kJobAnalysis);
  form->ExecuteBtn->click();
  run_queue();
  EXPECT_EQ(read_bytes(component(p, ".log")), "second run");
  EXPECT_TRUE(solved(p));
  EXPECT_EQ(kept_folders(folder_of(p)), first);
  EXPECT_EQ(kept_results_in(first[0]), results("first run"));
  EXPECT_EQ(dialogs.texts(),
            std::vector<std::string>{"The project holds newer results: the kept results were left where they are.\n" +
                                     first[0] + "\n" + kFolderIsYours});
}

// A program started anew looks at the projects whose results it kept
// before and puts them in; the project, analysed now, cannot be added.
// Without its list of them (a list lost), the choice of the project finds
// them.
TEST_F(KeptRun, AProgramStartedAnewPutsKeptResultsInAtItsStartOrWhenTheProjectIsChosen) {
  for (const bool list_lost : {false, true}) {
    SCOPED_TRACE(list_lost ? "list lost" : "list kept");
    const std::string p = run(1, "log of p")[0];
    {
      qv::test::OtherCommit other(p);
      ASSERT_TRUE(other.begin());
      end_step();
    }
    ASSERT_EQ(kept_folders(folder_of(p)).size(), 1u);
    if (list_lost) std::filesystem::remove(fixture->work + "/" + std::string(kKeptWatchListName));
    restart_program();
    EXPECT_EQ(log_lines(), list_lost ? std::vector<std::string>{}
                                     : std::vector<std::string>{"The kept results were put into the project. " + p});
    dialogs.chosen_files.push_back({p});
    form->InBtn->click();
    EXPECT_EQ(dialogs.texts(), list_lost ? std::vector<std::string>{"The kept results were put into the project.\n" + p}
                                         : std::vector<std::string>{});
    EXPECT_EQ(read_bytes(component(p, ".Bdsp")), bdsp_with_step());
    EXPECT_EQ(read_bytes(component(p, ".log")), "log of p");
    EXPECT_TRUE(solved(p));
    EXPECT_TRUE(kept_folders(folder_of(p)).empty());
    EXPECT_FALSE(form->can_add);
    TearDown();
    form.reset();
    dialogs.calls.clear();
  }
}

// A program killed once its solver had ended, before the results were
// kept: the program started anew keeps them and puts them in, under
// whichever name the work folder holds each.
TEST_F(KeptRun, AProgramStartedAnewPutsInTheResultsOfARunItsKilledPredecessorLeft) {
  open();
  const std::string p = analysis_project();
  killed_once_the_solver_ended(p, true, form->result_bdsp_path);
  restart_program();
  EXPECT_EQ(log_lines(), std::vector<std::string>{"The kept results were put into the project. " + p});
  EXPECT_TRUE(dialogs.texts().empty());
  EXPECT_EQ(read_bytes(component(p, ".Bdsp")), bdsp_with_step());
  EXPECT_EQ(read_bytes(component(p, ".Bstr")), bstr_with_step());
  EXPECT_EQ(read_bytes(component(p, ".log")), "log of p");
  EXPECT_TRUE(solved(p));
  EXPECT_EQ(partial_flag(p), 1);
  EXPECT_FALSE(exists(form->run_note_path));
  EXPECT_FALSE(exists(form->result_bdsp_path));
  EXPECT_FALSE(exists(form->work_bstr_path));
}

// A program killed once its solver had ended, before its note said so:
// the program started anew cannot know how the run ended, and leaves its
// outputs to the user beside the project, said once.
TEST_F(KeptRun, AProgramStartedAnewLeavesTheOutputsOfARunWhoseEndWasNotNotedToTheUser) {
  open();
  const std::string p = analysis_project();
  killed_once_the_solver_ended(p, false, form->work_bdsp_path);
  restart_program();
  const std::vector<std::string> left = kept_folders(folder_of(p));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(qv::test::regular_files_in(left[0]), results("log of p"));
  EXPECT_EQ(log_lines(), std::vector<std::string>{"Results not put into the project, kept in : " + left[0]});
  EXPECT_EQ(dialogs.texts(),
            std::vector<std::string>{"The program stopped before it noted how the analysis of this project ended:\n" +
                                     p + "\nIts outputs were left in this folder:\n" + left[0] + "\n" +
                                     kFolderIsYours});
  EXPECT_FALSE(solved(p));
  EXPECT_FALSE(exists(form->run_note_path));
  EXPECT_FALSE(exists(form->work_bdsp_path));
  restart_program();
  EXPECT_TRUE(dialogs.texts().empty());
  EXPECT_EQ(kept_folders(folder_of(p)), left);
}

// Another program holds the project long past the move's wait, with the
// queue idle: the results are kept, the form's looks meanwhile place
// nothing and never wait for the writer, and the first look once it is
// gone puts them in. Its timer is the run cycle's 5 seconds; the test
// drives it.
TEST_F(KeptRun, ResultsKeptWhileAnotherProgramHoldsTheProjectGoInAtTheFirstLookOnceItIsFree) {
  open();
  EXPECT_TRUE(form->KeptTimer->isActive());
  EXPECT_EQ(form->KeptTimer->interval(), 5000);
  const std::string p = analysis_project();
  queue(p, kJobAnalysis);
  solver_leaves("log of p");
  qv::test::OtherCommit other(p);
  form->project_wait = other.wait(100);
  ASSERT_TRUE(other.begin());
  form->ExecuteBtn->click();
  run_queue();
  const std::vector<std::string> kept = kept_folders(folder_of(p));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{kept_message(kept[0])});
  const std::vector<std::string> lines = log_lines();
  const int pauses = other.pauses();
  EXPECT_GT(pauses, 0);

  for (int tick = 0; tick < 3; ++tick) form->KeptTimerTimer();
  EXPECT_EQ(other.pauses(), pauses);
  EXPECT_EQ(log_lines(), lines);
  EXPECT_EQ(dialogs.texts().size(), 1u);
  EXPECT_EQ(kept_folders(folder_of(p)), kept);
  EXPECT_FALSE(solved(p));

  other.end();
  form->KeptTimerTimer();
  EXPECT_EQ(log_lines().back(), "The kept results were put into the project. " + p);
  EXPECT_EQ(read_bytes(component(p, ".log")), "log of p");
  EXPECT_TRUE(solved(p));
  EXPECT_TRUE(kept_folders(folder_of(p)).empty());
  EXPECT_EQ(dialogs.texts().size(), 1u);
}

// A look that falls due while a step waits for another program's write
// (the window painting meanwhile) waits for the next one: the step puts
// its results in itself, as a run that met a short write does.
TEST_F(KeptRun, ALookDueWhileTheMoveWaitsForAnotherProgramIsLeftToTheNext) {
  const std::string p = run(1, "log of p")[0];
  qv::test::OtherCommit other(p);
  int looks = 0;
  form->project_wait = {10000, [&](int) {
                          if (++looks == 2) other.end();
                          form->KeptTimerTimer();
                        }};
  ASSERT_TRUE(other.begin());
  end_step();
  EXPECT_GE(looks, 2);
  EXPECT_TRUE(dialogs.texts().empty());
  const std::vector<std::string> lines = log_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(is_result_line(lines[1], 1, "Analysis successful.")) << lines[1];
  EXPECT_EQ(read_bytes(component(p, ".log")), "log of p");
  EXPECT_TRUE(solved(p));
}

}  // namespace
}  // namespace jobdeck::test
