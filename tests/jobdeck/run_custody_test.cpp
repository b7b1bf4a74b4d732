// The results of a finished analysis, from the solver's end until they are
// in their project: a kill at every rename (in a process of its own) and a
// sync or a rename failing at every step leave them to the next start,
// which puts them in with their status exactly once; a project rebuilt
// while it was analysed, or before kept results go in, gets none of them;
// and a run note that could not be written keeps them for the next start
// of the same program run.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/files/project_settle.h"
#include "custody_fixture.h"
#include "jobdeck/messages.h"
#include "jobdeck/run_custody.h"
#include "jobdeck/run_cycle.h"
#include "project/kept/kept_messages.h"
#include "support/child_run.h"
#include "support/file_size_limit.h"
#include "support/other_commit.h"
#include "support/other_file_system_folder.h"
#include "support/rename_fault.h"
#include "support/sync_fault.h"

namespace jobdeck::test {
namespace {

using qv::test::RenameFault;

// The project as a run that nothing interrupts leaves it.
Files finished_project() {
  const Analysis a;
  Runner r(a);
  r.host.queue_analysis(a.sys);
  EXPECT_TRUE(r.host.start_and_wait_for_solver());
  sync_tick(r.s, r.host);
  EXPECT_TRUE(r.host.texts.empty());
  return files_in(a.folder);
}

// The project after a start anew: exactly the finished run's, nothing kept,
// nothing left in the work folder or noted, nothing said but one placing.
void expect_finished_once_started_anew(const Analysis& a, const Files& finished) {
  Runner next(a);
  take_up_kept_results(next.s, next.host);
  EXPECT_EQ(visible(files_in(a.folder)), finished);
  EXPECT_TRUE(folders_in(a.folder).empty()) << testing::PrintToString(folders_in(a.folder));
  // A placing killed before its file group let go leaves the group's
  // reserved name, empty, for the project's next write to remove.
  EXPECT_EQ(qv::tidy_file_group(a.sys), 1);
  EXPECT_EQ(files_in(a.folder), finished);
  EXPECT_FALSE(a.results_in_work_folder());
  EXPECT_FALSE(fs::exists(next.s.run_note_path));
  EXPECT_FALSE(next.s.kept_results.watches(a.sys));
  EXPECT_TRUE(next.host.texts.empty()) << testing::PrintToString(next.host.texts);
  // Never a second set of them on the way: at most one placing is said.
  EXPECT_LE(std::count(next.host.log.begin(), next.host.log.end(), text(qv::kKeptResultsPlacedText) + " " + a.sys),
            1);
}

TEST(RunCustody, AFinishedRunPutsItsResultsInWithTheirStatusInOneGo) {
  Files finished = finished_project();
  for (const auto& [name, bytes] : kSolverResults) EXPECT_EQ(finished[name], bytes) << name;
  qv::SysData sys{};
  qv::SetData set{};
  const Analysis a;
  ASSERT_EQ(qv::read_sys_file(a.sys, sys), 1);
  for (int component : {qv::COMP_BDSP, qv::COMP_BSTR, qv::COMP_LOG, qv::COMP_RST}) sys.status[component] = 1;
  qv::test::TempFolder expected;
  ASSERT_EQ(qv::write_sys_file(expected.file("p.sys"), sys), 1);
  EXPECT_EQ(finished.at("p.sys"), qv::test::read_bytes(expected.file("p.sys")));
  ASSERT_EQ(qv::read_set_file(a.component(".set"), set), 1);
  set.partial_result = 1;
  set.ready_flag = 0;
  ASSERT_EQ(qv::write_set_file(expected.file("p.set"), set), 1);
  EXPECT_EQ(finished.at("p.set"), qv::test::read_bytes(expected.file("p.set")));
}

// A kill right after, or in place of, each rename from the note that the
// solver ended to the removal of the kept set, then a program started
// anew: the results are in the project once, with their status. A kill
// before the note says so leaves a run whose end is not known: the project
// as it was, the outputs left to the user.
TEST(RunCustody, AKillAtAnyStepFromTheSolversEndLeavesTheResultsToTheNextStart) {
  const Files finished = finished_project();
  int renames = 0;
  {
    const Analysis a;
    Runner r(a);
    r.host.queue_analysis(a.sys);
    ASSERT_TRUE(r.host.start_and_wait_for_solver());
    const RenameFault counter(0, RenameFault::Effect::fail);
    sync_tick(r.s, r.host);
    renames = counter.renames();
  }
  // The note, the tidy's renames, the watch list, the set made and given a
  // name, the commit, the set given up and the watch list again.
  ASSERT_GE(renames, 20);
  for (const RenameFault::Effect effect : {RenameFault::Effect::kill, RenameFault::Effect::kill_before}) {
    for (int n = 1; n <= renames; ++n) {
      SCOPED_TRACE((effect == RenameFault::Effect::kill ? "killed after rename " : "killed at rename ") +
                   std::to_string(n));
      const Analysis a;
      const Files before = files_in(a.folder);
      const int status = qv::test::run_in_child([&] {
        Runner r(a);
        r.host.queue_analysis(a.sys);
        if (!r.host.start_and_wait_for_solver()) return 1;
        const RenameFault fault(n, effect);
        sync_tick(r.s, r.host);
        return 2;
      });
      // A rename the tidy asks for without its file (the solver wrote no
      // stress file of the second kind) is not made, and kills nothing.
      ASSERT_TRUE(qv::test::killed_by(status, SIGKILL) ||
                  (effect == RenameFault::Effect::kill && qv::test::exited_with(status, 2)))
          << status;
      if (n == 1 && effect == RenameFault::Effect::kill_before) {
        Runner next(a);
        take_up_kept_results(next.s, next.host);
        expect_left_in(a, next, a.folder);
        EXPECT_EQ(visible(files_in(a.folder)), before);
        continue;
      }
      expect_finished_once_started_anew(a, finished);
    }
  }
}

// A sync, or a rename, failing at any step of the end: the results are
// never lost (the project, a kept set or the work folder holds them whole),
// and a program started anew puts them in once.
TEST(RunCustody, ASyncOrARenameFailingAtAnyStepLosesNothingAndTheNextStartPutsTheResultsIn) {
  const Files finished = finished_project();
  int syncs = 0, renames = 0;
  {
    const Analysis a;
    Runner r(a);
    r.host.queue_analysis(a.sys);
    ASSERT_TRUE(r.host.start_and_wait_for_solver());
    const qv::test::SyncFault sync_counter;
    const RenameFault rename_counter(0, RenameFault::Effect::fail);
    sync_tick(r.s, r.host);
    syncs = static_cast<int>(sync_counter.synced().size());
    renames = rename_counter.renames();
  }
  ASSERT_GE(syncs, 10);
  for (const bool sync : {true, false}) {
    for (int n = 1; n <= (sync ? syncs : renames); ++n) {
      SCOPED_TRACE((sync ? "sync " : "rename ") + std::to_string(n));
      const Analysis a;
      {
        Runner r(a);
        r.host.queue_analysis(a.sys);
        ASSERT_TRUE(r.host.start_and_wait_for_solver());
        std::optional<qv::test::SyncFault> sync_fault;
        std::optional<RenameFault> rename_fault;
        if (sync)
          sync_fault.emplace(n);
        else
          rename_fault.emplace(n, RenameFault::Effect::fail);
        sync_tick(r.s, r.host);
        EXPECT_GE(a.copies_of_results(), 1);
      }
      expect_finished_once_started_anew(a, finished);
    }
  }
}

// EIO on each sync of the commit that puts the kept results into the
// project (its journal, the project's folder), no other program holding
// the project: the results stay kept, the message names the journal or the
// folder that failed and says nothing of another program, and the next
// look (here the one as the queue ends) puts them in.
TEST(RunCustody, ASyncOfThePlacingsCommitFailingNamesWhatFailedAndTheNextLookPlacesTheResults) {
  // The syncs of a run, by their paths in the project's folder ("" for the
  // folder itself; nullopt for a path elsewhere).
  std::vector<std::optional<std::string>> synced;
  {
    const Analysis a;
    Runner r(a);
    r.host.queue_analysis(a.sys);
    ASSERT_TRUE(r.host.start_and_wait_for_solver());
    const qv::test::SyncFault watch;
    sync_tick(r.s, r.host);
    for (const std::string& path : watch.synced())
      synced.push_back(path == a.folder ? std::optional<std::string>("")
                       : fs::path(path).parent_path() == a.folder ? std::optional(fs::path(path).filename().string())
                                                                  : std::nullopt);
  }
  int commit_syncs = 0;
  for (std::size_t n = 1; n <= synced.size(); ++n) {
    if (!synced[n - 1]) continue;
    const std::string& name = *synced[n - 1];
    const Analysis a;
    // The journal is written under a reserved name of the project's header
    // (nothing after it) and put in place as the group's journal.
    const std::string reserved = ".p.sys.qv~";
    const bool journal = name == fs::path(qv::file_group_journal(a.sys)).filename().string() ||
                         (name.rfind(reserved, 0) == 0 && name.size() == reserved.size() + 6);
    if (!journal && !name.empty()) continue;
    SCOPED_TRACE("sync " + std::to_string(n) + " fails: " + (name.empty() ? "the folder" : name));
    Runner r(a);
    r.host.queue_analysis(a.sys);
    ASSERT_TRUE(r.host.start_and_wait_for_solver());
    {
      const qv::test::SyncFault fault(static_cast<int>(n));
      sync_tick(r.s, r.host);
    }
    if (r.host.texts.empty()) continue;  // the results were in already
    ASSERT_EQ(r.host.texts.size(), 1u);
    const std::string& message = r.host.texts[0];
    if (message.rfind(text(kAfterRunFailedText) + "\n" + text(qv::kResultsNotKeptText) + "\n", 0) == 0) {
      // The keep's own sync of the project's folder, before any commit: no
      // set is made, and the results wait in the work folder.
      EXPECT_TRUE(name.empty()) << message;
      EXPECT_NE(message.find("\n" + a.folder + ": "), std::string::npos) << message;
      EXPECT_NE(message.find(text(kResultsWaitInWorkFolderText)), std::string::npos) << message;
      EXPECT_TRUE(qv::test::kept_folders(a.folder).empty());
      continue;
    }
    ++commit_syncs;
    EXPECT_EQ(message.rfind(text(qv::kResultsKeptText) + "\n" + a.folder + "/p_kept_", 0), 0u) << message;
    const auto names = [&](const std::string& where) { return message.find("\n" + where + ": ") != std::string::npos; };
    // The journal's temporary name is drawn anew at each commit.
    const auto names_a_reserved_name = [&] {
      const std::size_t at = message.find("\n" + a.folder + "/" + reserved);
      return at != std::string::npos && message.compare(at + 1 + a.folder.size() + 1 + reserved.size() + 6, 2, ": ") == 0;
    };
    EXPECT_TRUE(journal ? names(qv::file_group_journal(a.sys)) || names_a_reserved_name() : names(a.folder))
        << message;
    EXPECT_EQ(message.find(text(qv::kProjectWrittenNowText)), std::string::npos) << message;
    EXPECT_EQ(message.find(text(qv::kKeptPlacedLaterText)), std::string::npos) << message;

    // The look as the queue ends, or the next one.
    look_at_kept_results(r.s, r.host);
    EXPECT_EQ(r.host.log.back(), text(qv::kKeptResultsPlacedText) + " " + a.sys);
    EXPECT_EQ(r.host.texts.size(), 1u);
    EXPECT_EQ(qv::test::read_bytes(a.component(".Bdsp")), "displacements");
    EXPECT_TRUE(qv::test::kept_folders(a.folder).empty());
  }
  EXPECT_GE(commit_syncs, 2);
}

// The project rebuilt between the start of its analysis and the results'
// move: they are kept beside it and left to the user, said once.
TEST(RunCustody, AProjectRebuiltWhileItIsAnalysedGetsNoneOfTheResults) {
  const Analysis a;
  Runner r(a);
  r.host.queue_analysis(a.sys);
  ASSERT_TRUE(r.host.start_and_wait_for_solver());
  a.rebuild();
  const Files rebuilt = files_in(a.folder);
  sync_tick(r.s, r.host);

  const std::vector<std::string> kept = qv::test::kept_folders(a.folder);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(qv::test::kept_results_in(kept[0]), kSolverResults);
  EXPECT_EQ(files_in(a.folder), rebuilt);
  EXPECT_EQ(r.host.texts, std::vector<std::string>{text(qv::kChangedAfterAnalysisText) + "\n" + kept[0] + "\n" +
                                                   text(qv::kKeptFolderIsYoursText)});
  EXPECT_EQ(r.host.log.back(), "NO.1 " + text(kResultsNotPlacedLogText) + kept[0]);
  EXPECT_EQ(r.s.queue_count, 0);
  EXPECT_FALSE(fs::exists(r.s.run_note_path));
  EXPECT_FALSE(a.results_in_work_folder());

  // Later looks leave the set without a word.
  look_at_kept_results(r.s, r.host);
  EXPECT_EQ(r.host.texts.size(), 1u);
  EXPECT_EQ(files_in(a.folder), rebuilt);
  EXPECT_EQ(qv::test::kept_folders(a.folder), kept);
}

// Hidden files of the user's or of another program's beside the project,
// named as the suite's hidden files are but without its mark and with
// other than six letters after the name, keep their bytes whichever way
// the results go: placed at once, kept and placed by a look, completed or
// left by a start after a kill, kept for a rebuilt project.
TEST(RunCustody, HiddenFilesOfOtherNamesBesideTheProjectOutliveEveryMove) {
  const Files others = {{".p.sys.backup123", "a backup"},
                        {".p.sys.v20240131", "a version"},
                        {".p.sys.b", "b"},
                        {".p.Bdsp.backup1", "a backup of the results"}};
  enum class Way { placed, kept_then_placed, killed_after_the_note, killed_before_the_note, rebuilt };
  for (const Way way : {Way::placed, Way::kept_then_placed, Way::killed_after_the_note, Way::killed_before_the_note,
                        Way::rebuilt}) {
    SCOPED_TRACE(static_cast<int>(way));
    const Analysis a;
    for (const auto& [name, bytes] : others) RunnerFixture::write(a.folder + "/" + name, bytes);
    if (way == Way::killed_after_the_note || way == Way::killed_before_the_note) {
      const int status = qv::test::run_in_child([&] {
        Runner r(a);
        r.host.queue_analysis(a.sys);
        if (!r.host.start_and_wait_for_solver()) return 1;
        const RenameFault fault(1, way == Way::killed_after_the_note ? RenameFault::Effect::kill
                                                                      : RenameFault::Effect::kill_before);
        sync_tick(r.s, r.host);
        return 2;
      });
      ASSERT_TRUE(qv::test::killed_by(status, SIGKILL)) << status;
      Runner next(a);
      take_up_kept_results(next.s, next.host);
    } else {
      Runner r(a);
      qv::test::OtherCommit other(a.sys);
      r.s.project_wait = other.wait(20);
      r.host.queue_analysis(a.sys);
      ASSERT_TRUE(r.host.start_and_wait_for_solver());
      if (way == Way::kept_then_placed) ASSERT_TRUE(other.begin());
      if (way == Way::rebuilt) a.rebuild();
      sync_tick(r.s, r.host);
      other.end();
      look_at_kept_results(r.s, r.host);
    }
    EXPECT_EQ(a.copies_of_results(), 1);
    const Files after = files_in(a.folder);
    for (const auto& [name, bytes] : others) {
      ASSERT_EQ(after.count(name), 1u) << name;
      EXPECT_EQ(after.at(name), bytes) << name;
    }
  }
}

// Results kept while another program writes the project, the project then
// rebuilt: the next look leaves the set and says so, once.
TEST(RunCustody, KeptResultsWhoseProjectIsRebuiltBeforeTheyGoInAreLeftAndToldOnce) {
  const Analysis a;
  Runner r(a);
  qv::test::OtherCommit other(a.sys);
  r.s.project_wait = other.wait(50);
  r.host.queue_analysis(a.sys);
  ASSERT_TRUE(r.host.start_and_wait_for_solver());
  ASSERT_TRUE(other.begin());
  sync_tick(r.s, r.host);
  const std::vector<std::string> kept = qv::test::kept_folders(a.folder);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(r.host.texts, std::vector<std::string>{text(qv::kResultsKeptText) + "\n" + kept[0] + "\n" +
                                                   text(qv::kProjectWrittenNowText) + "\n" +
                                                   text(qv::kKeptPlacedLaterText)});
  other.end();
  a.rebuild();
  const Files rebuilt = files_in(a.folder);

  look_at_kept_results(r.s, r.host);
  EXPECT_EQ(r.host.texts.back(),
            text(qv::kKeptModelChangedText) + "\n" + kept[0] + "\n" + text(qv::kKeptFolderIsYoursText));
  look_at_kept_results(r.s, r.host);
  EXPECT_EQ(r.host.texts.size(), 2u);
  EXPECT_EQ(files_in(a.folder), rebuilt);
  EXPECT_EQ(qv::test::kept_results_in(kept[0]), kSolverResults);
}

// The note that the solver ended could not be written, and the results,
// copied from a work folder on another file system, could not be kept: the
// queue halts with them in the work folder, and the next start of the same
// program run takes them by the note it kept in memory (the one on the disk
// says the run never ended).
TEST(RunCustody, ANoteThatCouldNotBeWrittenKeepsTheResultsForTheNextStartOfTheSameRun) {
  const qv::test::OtherFileSystemFolder work;
  Analysis a("BATCHTEMP_DIR\n" + work.path() + "\n");
  if (!work.is_apart_from(a.f.root)) GTEST_SKIP() << "no tmpfs at /dev/shm apart from " << a.f.root;
  // A stress file of 1 MiB, whose copy may grow no further than 200 KiB.
  RunnerFixture::write(a.f.program_folder + "/big", std::string(1 << 20, 's'));
  qv::standin::write_scenario(a.f.program_folder, qv::kSolver2Program,
                              "write EXEC.Bdsp displacements\ncopy $dir/big EXEC.Bstr\n"
                              "write EXEC.LOG solver log\nprint ##$$ExSv end 0 1\n");
  Runner r(a);
  r.host.queue_analysis(a.sys);
  ASSERT_TRUE(r.host.start_and_wait_for_solver());
  const Files before = files_in(a.folder);
  {
    const RenameFault note_fails{std::string(kRunNoteName)};
    const qv::test::FileSizeLimit limit(200 << 10);
    sync_tick(r.s, r.host);
  }
  // Why, then where the results wait and when they are taken.
  ASSERT_EQ(r.host.texts.size(), 1u);
  EXPECT_EQ(r.host.texts[0].rfind(text(kAfterRunFailedText) + "\n" + text(qv::kResultsNotKeptText) + "\n", 0), 0u)
      << r.host.texts[0];
  EXPECT_TRUE(r.host.texts[0].ends_with("\n" + text(kResultsWaitInWorkFolderText) + "\n" + work.path()))
      << r.host.texts[0];
  EXPECT_EQ(files_in(a.folder), before);
  EXPECT_TRUE(qv::test::kept_folders(a.folder).empty());
  EXPECT_EQ(qv::test::read_bytes(work.path() + "/qv_tmp.Bstr"), std::string(1 << 20, 's'));
  ASSERT_TRUE(read_run_note(r.s.run_note_path));
  EXPECT_FALSE(read_run_note(r.s.run_note_path)->ended);
  EXPECT_EQ(r.s.queue_count, 1);

  // Run again: the results go in before the head is analysed anew.
  ASSERT_TRUE(start_project(r.s, r.host, false, 0));
  EXPECT_EQ(r.host.log.back(), "NO.1 " + a.sys);
  EXPECT_EQ(r.host.log[r.host.log.size() - 2], text(qv::kKeptResultsPlacedText) + " " + a.sys);
  EXPECT_EQ(qv::test::read_bytes(a.component(".Bstr")), std::string(1 << 20, 's'));
  EXPECT_EQ(qv::test::read_bytes(a.component(".Bdsp")), "displacements");
  EXPECT_TRUE(qv::test::kept_folders(a.folder).empty());
  r.s.child_process->stop();
}

}  // namespace
}  // namespace jobdeck::test
