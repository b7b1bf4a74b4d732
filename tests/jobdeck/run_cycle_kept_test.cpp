// A finished analysis whose results cannot go into the project while
// another program writes it past the wait: the results are kept beside the
// project, the message and the result log say where, and they go in before
// the next project starts, when the queue ends, and when the project is
// chosen again, also by a program started anew; older kept results never
// replace newer ones, and Run never deletes kept results.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>

#include "project/kept/kept_results.h"
#include "run_cycle_fixture.h"
#include "support/kept_folders.h"
#include "support/other_commit.h"

namespace jobdeck::test {
namespace {

using qv::test::FileBytes;
using qv::test::kept_folders;
using qv::test::kept_results_in;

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
                                     first[0]});
}

// A program started anew finds the kept results when the project is chosen
// and puts them in; the project, analysed now, cannot be added.
TEST_F(KeptRun, AProgramStartedAnewPutsKeptResultsInWhenTheProjectIsChosen) {
  const std::string p = run(1, "log of p")[0];
  {
    qv::test::OtherCommit other(p);
    ASSERT_TRUE(other.begin());
    end_step();
  }
  ASSERT_EQ(kept_folders(folder_of(p)).size(), 1u);
  TearDown();
  form.reset();
  dialogs.calls.clear();

  open();
  dialogs.chosen_files.push_back({p});
  form->InBtn->click();
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"The kept results were put into the project.\n" + p});
  EXPECT_EQ(read_bytes(component(p, ".Bdsp")), bdsp_with_step());
  EXPECT_EQ(read_bytes(component(p, ".log")), "log of p");
  EXPECT_TRUE(solved(p));
  EXPECT_TRUE(kept_folders(folder_of(p)).empty());
  EXPECT_FALSE(form->can_add);
}

}  // namespace
}  // namespace jobdeck::test
