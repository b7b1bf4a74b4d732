// The outputs of an analysis whose solver ended but whose run note never
// said so: the program killed (in a process of its own) before the tick
// that sees the end, or in place of the note's rename. How the run ended
// is not known, so a start anew neither puts the outputs in nor deletes
// them as stale: it leaves them to the user in a folder beside the project
// (in the work folder when the project has moved away) and says so once;
// a new analysis of the same project then runs as any other.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "common/language/system_reasons.h"
#include "custody_fixture.h"
#include "jobdeck/messages.h"
#include "jobdeck/run_custody.h"
#include "jobdeck/run_cycle.h"
#include "project/kept/kept_messages.h"
#include "support/child_run.h"
#include "support/rename_fault.h"
#include "support/sync_fault.h"

namespace jobdeck::test {
namespace {

using qv::test::RenameFault;

enum class Kill { once_the_solver_ended, at_the_notes_rename };

// Runs the analysis and kills its program at `kill`.
void run_and_kill(const Analysis& a, Kill kill) {
  const int status = qv::test::run_in_child([&] {
    Runner r(a);
    r.host.queue_analysis(a.sys);
    if (!r.host.start_and_wait_for_solver()) return 1;
    if (kill == Kill::once_the_solver_ended) ::raise(SIGKILL);
    // The first rename of the tick is the note's: a kill at its sync
    // leaves the disk as a kill in its place does.
    const RenameFault fault(1, RenameFault::Effect::kill_before);
    sync_tick(r.s, r.host);
    return 2;
  });
  ASSERT_TRUE(qv::test::killed_by(status, SIGKILL)) << status;
}

int32_t bdsp_status(const std::string& sys_path) {
  qv::SysData sys{};
  EXPECT_EQ(qv::read_sys_file(sys_path, sys), 1);
  return sys.status[qv::COMP_BDSP];
}

TEST(UnfinishedRun, ItsOutputsAreLeftToTheUserOnceAndTheProjectIsAnalysedAgain) {
  for (const Kill kill : {Kill::once_the_solver_ended, Kill::at_the_notes_rename}) {
    SCOPED_TRACE(kill == Kill::once_the_solver_ended ? "killed once the solver ended" : "killed at the note's rename");
    const Analysis a;
    const Files before = files_in(a.folder);
    run_and_kill(a, kill);

    Runner r(a);
    take_up_kept_results(r.s, r.host);
    const std::string left = expect_left_in(a, r, a.folder);
    EXPECT_EQ(visible(files_in(a.folder)), before);

    // The same project analysed again: its own results go in; the folder
    // left stays as it is, told no more.
    a.solver_leaves("displacements of the second run");
    r.host.queue_analysis(a.sys);
    ASSERT_TRUE(r.host.start_and_wait_for_solver());
    sync_tick(r.s, r.host);
    EXPECT_EQ(qv::test::read_bytes(a.component(".Bdsp")), "displacements of the second run");
    EXPECT_EQ(bdsp_status(a.sys), 1);
    EXPECT_EQ(qv::test::kept_folders(a.folder), std::vector<std::string>{left});
    EXPECT_EQ(qv::test::regular_files_in(left), kSolverResults);
    EXPECT_EQ(r.host.texts.size(), 1u) << testing::PrintToString(r.host.texts);
    Runner later(a);
    take_up_kept_results(later.s, later.host);
    EXPECT_TRUE(later.host.texts.empty()) << testing::PrintToString(later.host.texts);
  }
}

// The project moved away since its run: the outputs are left in the work
// folder, where no later start deletes them.
TEST(UnfinishedRun, TheOutputsOfAProjectMovedAwayAreLeftInTheWorkFolder) {
  const Analysis a;
  run_and_kill(a, Kill::once_the_solver_ended);
  fs::rename(a.folder, a.folder + " moved");

  Runner r(a);
  take_up_kept_results(r.s, r.host);
  const std::string left = expect_left_in(a, r, a.f.work);
  EXPECT_EQ(fs::path(left).filename().string().rfind("p_kept_", 0), 0u) << left;

  const std::string other = a.f.project(a.f.root + "/projects/q", "q", kAnalysisStatus);
  r.host.queue_analysis(other);
  ASSERT_TRUE(r.host.start_and_wait_for_solver());
  sync_tick(r.s, r.host);
  EXPECT_EQ(qv::test::read_bytes(a.f.root + "/projects/q/q.Bdsp"), "displacements");
  EXPECT_EQ(qv::test::regular_files_in(left), kSolverResults);
}

// The outputs' files and their folder are synced before the folder is
// shown. A sync failing at any step: the outputs are left, whole and said
// once, in one folder (in the work folder when the one beside the project
// could not be synced), and nothing half made is left beside the project.
TEST(UnfinishedRun, TheOutputsAreSyncedBeforeTheirFolderIsShown) {
  std::vector<std::string> synced;
  {
    const Analysis a;
    run_and_kill(a, Kill::once_the_solver_ended);
    Runner r(a);
    const qv::test::SyncFault watch;
    take_up_kept_results(r.s, r.host);
    synced = watch.synced();
  }
  const auto unshown = [](const std::string& path) { return path.find(".qv~new-") != std::string::npos; };
  const auto was_synced = [&](const auto& is_it) {
    return std::any_of(synced.begin(), synced.end(),
                       [&](const std::string& path) { return unshown(path) && is_it(path); });
  };
  for (const auto& [name, bytes] : kSolverResults)
    EXPECT_TRUE(was_synced([&](const std::string& path) { return path.ends_with("/" + name); })) << name;
  EXPECT_TRUE(was_synced([&](const std::string& path) { return unshown(fs::path(path).filename().string()); }))
      << testing::PrintToString(synced);
  for (std::size_t n = 1; n <= synced.size(); ++n) {
    SCOPED_TRACE("sync " + std::to_string(n) + " fails: " + synced[n - 1]);
    const Analysis a;
    run_and_kill(a, Kill::once_the_solver_ended);
    Runner r(a);
    {
      const qv::test::SyncFault fault(static_cast<int>(n));
      take_up_kept_results(r.s, r.host);
    }
    EXPECT_EQ(folders_in(a.folder).size(), unshown(synced[n - 1]) ? 0u : 1u)
        << testing::PrintToString(folders_in(a.folder));
    expect_left_in(a, r, unshown(synced[n - 1]) ? a.f.work : a.folder);
  }
}

// Neither beside the project nor in the work folder can a folder be made:
// no analysis starts, the outputs stay where they are with their note, and
// the message says why and where they wait; the next start leaves them.
TEST(UnfinishedRun, OutputsThatCannotBeLeftAnywhereStopTheNextAnalysisAndWait) {
  const Analysis a;
  run_and_kill(a, Kill::once_the_solver_ended);
  fs::rename(a.folder, a.folder + " moved");
  const Files work = files_in(a.f.work);

  Runner r(a, true);
  const std::string other = a.f.project(a.f.root + "/projects/q", "q", kAnalysisStatus);
  r.host.queue_analysis(other);
  {
    const RenameFault refused(1, RenameFault::Effect::fail);  // the folder's visible name
    EXPECT_FALSE(start_project(r.s, r.host, false, 0));
  }
  const std::string work_folder = r.s.work_folder.substr(0, r.s.work_folder.size() - 1);
  EXPECT_EQ(r.host.texts,
            std::vector<std::string>{"Failed to process after completion of analysis.\n"
                                     "The results could not be put into the project, nor kept beside it.\n" +
                                     qv::with_system_reason(work_folder, EIO, r.s.localize) +
                                     "\nThe results wait in this work folder, to be taken when the program or an "
                                     "analysis starts next:\n" +
                                     work_folder});
  EXPECT_FALSE(r.s.running);
  EXPECT_EQ(files_in(a.f.work), work);
  EXPECT_TRUE(folders_in(a.f.work).empty()) << testing::PrintToString(folders_in(a.f.work));

  ASSERT_TRUE(start_project(r.s, r.host, false, 0));
  const std::vector<std::string> left = qv::test::kept_folders(a.f.work);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(qv::test::regular_files_in(left[0]), kSolverResults);
  EXPECT_EQ(r.host.texts.back(), "The program stopped before it noted how the analysis of this project ended:\n" +
                                     a.sys + "\nIts outputs were left in this folder:\n" + left[0] +
                                     "\nThis folder holds the results of an earlier analysis and is left to you: "
                                     "delete it, or copy the results into the project by hand.");
  r.s.child_process->stop();
}

}  // namespace
}  // namespace jobdeck::test
