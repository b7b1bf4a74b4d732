// A finished run's results found in the work folder under whichever name
// holds each, taken into a kept set and put into the project from there
// with their status, or kept beside it: through a failure at every rename,
// another program's write, and from a work folder on another file system
// through a copy that fails half-way.
#include "jobdeck/result_moves.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/files/project_settle.h"
#include "platform/system.h"
#include "project/kept/kept_results.h"
#include "project/kept/model_stamp.h"
#include "runner_fixture.h"
#include "support/file_size_limit.h"
#include "support/kept_folders.h"
#include "support/lookalike_files.h"
#include "support/nested_project_write.h"
#include "support/other_commit.h"
#include "support/other_file_system_folder.h"
#include "support/rename_fault.h"

namespace jobdeck::test {
namespace {

using qv::test::read_bytes;
using qv::test::RenameFault;
using Files = qv::test::FileBytes;
using End = qv::HandoverOutcome::End;

Files files_in(const std::string& folder) { return qv::test::regular_files_in(folder); }

// The files of the work folder but the runner's own (the run note and the
// list of watched projects).
Files work_files(const RunnerState& s) {
  Files files = files_in(s.work_folder);
  files.erase(std::string(kRunNoteName));
  files.erase(std::string(kKeptWatchListName));
  return files;
}

// `files` without the header and the settings, which a placing rewrites.
Files results_of(Files files) {
  files.erase("a.sys");
  files.erase("a.set");
  return files;
}

// The status a finished run gives the project.
constexpr qv::AfterPlacing kAfter{true, 0};

// True when a kept set in `folder` has its visible name.
bool set_visible(const std::string& folder) {
  for (const std::string& kept : qv::test::kept_folders(folder))
    if (qv::split_path(kept).second.front() != '.') return true;
  return false;
}

// A restart file head of the second version.
const std::string kRestart("\0\0\0\0R2S6.2\0\0", 12);

// An analysed project whose settings keep restart files, with the results
// of an earlier run, one of them spelled in another case, and this run's
// results in the work folder of `state` as the tidy leaves them, the stress
// file `stress_bytes` long.
struct Results {
  Results(const RunnerFixture& f, RunnerState& state, std::size_t stress_bytes = 100)
      : s(state), folder(f.root + "/project") {
    sys = f.project(folder, "a", kAnalysisStatus);
    qv::SetData set{};
    EXPECT_EQ(qv::read_set_file(folder + "/a.set", set), 1);
    set.keep_restart = 1;
    EXPECT_EQ(qv::write_set_file(folder + "/a.set", set), 1);
    for (const char* name : {"a.log", "A.BDSP", "a.Bstr", "a.rst", "a.sol", "a.shl"})
      RunnerFixture::write(folder + "/" + name, std::string("old ") + name);
    old_project = files_in(folder);
    // Each result of the run: where the tidy leaves it, its name in the
    // project (an earlier one spelled in another case) and its bytes.
    const std::tuple<const std::string*, std::string, std::string> work[] = {
        {&s.solver_log_path, "a.log", "new log"},
        {&s.result_bdsp_path, "A.BDSP", "new bdsp"},
        {&s.result_bstr_path, "a.Bstr", std::string(stress_bytes, 's')},
        {&s.result_rst_path, "a.rst", kRestart},
        {&s.result_sol_path, "a.sol", "new sol"},
        {&s.result_shl_path, "a.shl", "new shl"}};
    new_results = results_of(old_project);
    for (const auto& [path, name, bytes] : work) {
      RunnerFixture::write(*path, bytes);
      new_results[name] = bytes;
      // Kept under the project's own name, whatever the earlier spelling.
      kept["a" + name.substr(name.find('.'))] = bytes;
    }
    kept["a.Bdsp"] = kept["a.BDSP"];
    kept.erase("a.BDSP");
    new_work = work_files(s);
  }

  // Hands the results over as the run cycle does once the solver ended:
  // the model noted when the analysis started.
  qv::HandoverOutcome hand_over() const {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const RunNote note{sys, qv::model_stamp(sys), true, kAfter,
                       std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()};
    return hand_over_run_results(s, note, finished_run_results(s), qv::local_time_now());
  }

  // The results are in the project with their status; the work folder
  // keeps the log alone.
  void expect_placed() const {
    EXPECT_EQ(results_of(files_in(folder)), new_results);
    qv::SysData header{};
    ASSERT_EQ(qv::read_sys_file(sys, header), 1);
    for (int component : {qv::COMP_BDSP, qv::COMP_BSTR, qv::COMP_LOG, qv::COMP_RST})
      EXPECT_EQ(header.status[component], 1) << component;
    EXPECT_EQ(work_files(s), (Files{{"solver.log", "new log"}}));
  }

  // The results were kept: the project as before, the results gone from
  // the work folder but for the log, and the one kept folder named in
  // `outcome` holding every new result, with kAfter for the placing.
  void expect_kept(const qv::HandoverOutcome& outcome) const {
    EXPECT_EQ(outcome.end, End::kept);
    EXPECT_EQ(files_in(folder), old_project);
    EXPECT_EQ(work_files(s), (Files{{"solver.log", "new log"}}));
    ASSERT_EQ(qv::test::kept_folders(folder), std::vector<std::string>{outcome.folder});
    EXPECT_EQ(outcome.folder.rfind(folder + "/a_kept_", 0), 0u) << outcome.folder;
    EXPECT_EQ(qv::test::kept_results_in(outcome.folder), kept);
    const std::vector<qv::KeptResults> found = qv::find_kept_results(sys, qv::FolderNames(folder));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].record.after, kAfter);
    EXPECT_NE(outcome.text.find(outcome.folder), std::string::npos) << outcome.text;
  }

  // Nothing could be kept: the project and the work folder as they were,
  // no folder beside the project.
  void expect_not_kept(const qv::HandoverOutcome& outcome) const {
    EXPECT_EQ(outcome.end, End::not_kept);
    EXPECT_EQ(outcome.text.rfind(std::string(qv::kResultsNotKeptText) + "\n", 0), 0u) << outcome.text;
    EXPECT_EQ(files_in(folder), old_project);
    EXPECT_EQ(work_files(s), new_work);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      EXPECT_FALSE(entry.is_directory()) << entry.path();
  }

  RunnerState& s;
  std::string folder;
  std::string sys;
  Files old_project, new_work, new_results, kept;
};

// Which file holds each result: the tidy's name, else the solver's (a kill
// came before the tidy renamed it); a restart file only when it reads as
// one, its companions only beside one of the second version.
TEST(ResultMoves, EachResultIsTakenFromWhicheverNameHoldsIt) {
  const std::string v1("\0\0\0\0R1S6.2\0\0", 12);
  struct Case {
    const char* what;
    Files work;
    std::vector<std::pair<std::string, bool>> taken;  // file and whether it is moved, in kResultExtensions order
    bool whole;
  };
  const Case cases[] = {
      {"the tidy's names",
       {{"qv_tmp.Bdsp", "d"}, {"qv_tmp.Bstr", "s"}, {"solver.log", "l"}, {"qv_tmp.rst", kRestart},
        {"qv_tmp.sol", "o"}, {"qv_tmp.shl", "h"}},
       {{"qv_tmp.Bdsp", true}, {"qv_tmp.Bstr", true}, {"solver.log", false}, {"qv_tmp.rst", true},
        {"qv_tmp.sol", true}, {"qv_tmp.shl", true}},
       true},
      {"the solver's names",
       {{"EXEC.Bdsp", "d"}, {"EXEC.Bstr", "s"}, {"EXEC.LOG", "l"}, {"EXEC.RST2", kRestart}, {"EXEC.SOL", "o"},
        {"EXEC.SHL", "h"}, {"EXEC.Adsp", "a"}, {"EXEC.PRN", "p"}},
       {{"EXEC.Bdsp", true}, {"EXEC.Bstr", true}, {"EXEC.LOG", false}, {"EXEC.RST2", true}, {"EXEC.SOL", true},
        {"EXEC.SHL", true}},
       true},
      {"a tidy cut short",
       {{"qv_tmp.Bdsp", "d"}, {"EXEC.Bstr", "s"}, {"EXEC.LOG", "l"}, {"qv_tmp.rst", kRestart}, {"EXEC.SOL", "o"},
        {"qv_tmp.shl", "h"}},
       {{"qv_tmp.Bdsp", true}, {"EXEC.Bstr", true}, {"EXEC.LOG", false}, {"qv_tmp.rst", true}, {"EXEC.SOL", true},
        {"qv_tmp.shl", true}},
       true},
      {"a restart of the first version: the companions are a restart's input",
       {{"qv_tmp.Bdsp", "d"}, {"qv_tmp.Bstr", "s"}, {"solver.log", "l"}, {"qv_tmp.rst", v1}, {"EXEC.SOL", "o"},
        {"EXEC.SHL", "h"}},
       {{"qv_tmp.Bdsp", true}, {"qv_tmp.Bstr", true}, {"solver.log", false}, {"qv_tmp.rst", true}},
       true},
      {"no restart file: the companions are a restart's input",
       {{"EXEC.Bdsp", "d"}, {"EXEC.Bstr", "s"}, {"EXEC.LOG", "l"}, {"EXEC.SOL", "o"}, {"EXEC.SHL", "h"}},
       {{"EXEC.Bdsp", true}, {"EXEC.Bstr", true}, {"EXEC.LOG", false}},
       true},
      {"a restart file that does not read as one",
       {{"EXEC.Bdsp", "d"}, {"EXEC.Bstr", "s"}, {"EXEC.LOG", "l"}, {"EXEC.RST2", "R2S6.2"}, {"EXEC.SOL", "o"}},
       {{"EXEC.Bdsp", true}, {"EXEC.Bstr", true}, {"EXEC.LOG", false}},
       true},
      {"names in another case",
       {{"QV_TMP.BDSP", "d"}, {"exec.bstr", "s"}, {"Solver.Log", "l"}},
       {{"QV_TMP.BDSP", true}, {"exec.bstr", true}, {"Solver.Log", false}},
       true},
      {"no log", {{"qv_tmp.Bdsp", "d"}, {"EXEC.Bstr", "s"}}, {{"qv_tmp.Bdsp", true}, {"EXEC.Bstr", true}}, false},
      {"no stress file", {{"EXEC.Bdsp", "d"}, {"solver.log", "l"}}, {{"EXEC.Bdsp", true}, {"solver.log", false}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunnerFixture f;
    const RunnerState s = f.state();
    for (const auto& [name, bytes] : c.work) RunnerFixture::write(s.work_folder + name, bytes);
    const RunResults results = finished_run_results(s);
    std::vector<std::pair<std::string, bool>> taken;
    for (const qv::ResultToKeep& result : results.files)
      taken.emplace_back(qv::split_path(result.source).second, result.move);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(results.whole, c.whole);
  }
}

TEST(ResultMoves, EveryFileOfTheRunGoesInWithItsStatusAndTheResultsLeaveTheWorkFolder) {
  RunnerFixture f;
  RunnerState s = f.state();
  Results r(f, s);
  EXPECT_EQ(r.hand_over().end, End::placed);
  r.expect_placed();
  qv::SetData set{};
  ASSERT_EQ(qv::read_set_file(r.folder + "/a.set", set), 1);
  EXPECT_EQ(set.partial_result, 0);
  EXPECT_TRUE(qv::test::kept_folders(r.folder).empty());
}

// A rename failing at any step: a set that could not be made leaves every
// source as it was, and a hand-over again puts them in; a set made but not
// placed is kept, or given up late, and the next look puts it in.
TEST(ResultMoves, ARenameFailingAtAnyStepLeavesTheResultsWholeToBePutInLater) {
  RunnerFixture f;
  // The project and the work folder afresh.
  const auto lay_out = [&](RunnerState& s) {
    std::filesystem::remove_all(f.root + "/project");
    for (const auto& entry : std::filesystem::directory_iterator(f.work)) std::filesystem::remove(entry);
    return std::make_unique<Results>(f, s);
  };
  int renames = 0;
  {
    RunnerState s = f.state();
    const auto r = lay_out(s);
    const RenameFault counter(0, RenameFault::Effect::fail);
    ASSERT_EQ(r->hand_over().end, End::placed);
    renames = counter.renames();
  }
  // The watch list, the log's copy and the record in the set, its name,
  // the header and settings staged, the commit's journal, old files aside
  // and new ones in, and the set given up.
  ASSERT_GE(renames, 20);
  std::map<End, int> ends;
  for (int n = 1; n <= renames; ++n) {
    SCOPED_TRACE(n);
    RunnerState s = f.state();
    const auto r = lay_out(s);
    qv::HandoverOutcome outcome;
    {
      const RenameFault fault(n, RenameFault::Effect::fail);
      outcome = r->hand_over();
    }
    ++ends[outcome.end];
    if (outcome.end == End::not_kept) {
      r->expect_not_kept(outcome);
      outcome = r->hand_over();
      EXPECT_EQ(outcome.end, End::placed);
    } else if (outcome.end == End::kept) {
      r->expect_kept(outcome);
      EXPECT_TRUE(outcome.placed_later);
    }
    s.kept_results.place(r->sys, s.localize);
    r->expect_placed();
    EXPECT_TRUE(qv::test::kept_folders(r->folder).empty());
  }
  EXPECT_GT(ends[End::not_kept], 0);
  EXPECT_GT(ends[End::kept], 0);
  EXPECT_GT(ends[End::placed], 0);
}

// Another program writing the project when the results are to go in is
// waited for, whether the placing's settle or its commit meets it; one that
// outlasts the wait keeps the earlier results in the project and the new
// ones beside it, the message saying where and why.
TEST(ResultMoves, AnotherProgramsWriteOfTheProjectIsWaitedForAndOneThatOutlastsItKeepsTheResults) {
  for (const qv::test::OtherCommitCase& c : qv::test::kOtherCommitCases) {
    SCOPED_TRACE(c.what);
    RunnerFixture f;
    RunnerState s = f.state();
    const Results r(f, s);
    qv::test::OtherCommit other(r.sys);
    s.project_wait = other.wait(c.limit_ms(), c.ends_at);
    if (c.before_settle) {
      ASSERT_TRUE(other.begin());
    }
    qv::HandoverOutcome outcome;
    {
      // At the first rename once the set has its visible name: the
      // placing has settled the project and stages its commit.
      const RenameFault meanwhile([&](int) {
        if (!c.before_settle && !other.running() && other.pauses() == 0 && set_visible(r.folder)) other.begin();
      });
      outcome = r.hand_over();
    }
    EXPECT_GT(other.pauses(), 0);
    other.end();
    if (c.ends()) {
      EXPECT_EQ(outcome.end, End::placed);
      r.expect_placed();
      continue;
    }
    r.expect_kept(outcome);
    EXPECT_EQ(outcome.text, std::string(qv::kResultsKeptText) + "\n" + outcome.folder + "\n" +
                                std::string(qv::kProjectWrittenNowText) + "\n" +
                                std::string(qv::kKeptPlacedLaterText));
  }
}

// A project named after this one's header, "." and the suite's mark with
// six letters ("a.sys.qv~backup.sys"), whose write, killed or paused once
// its old files are all aside, left its journal and hidden files beside
// this project, all named after ".a.sys.qv~backup" too: the placing leaves
// them alone and never waits for that write. The other project's settle
// then undoes the killed write; the paused one completes.
TEST(ResultMoves, ANestedProjectsWriteIsLeftAloneAndNeverWaitedFor) {
  for (const bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed" : "paused");
    RunnerFixture f;
    RunnerState s = f.state();
    const Results r(f, s);
    qv::test::NestedProjectWrite other(r.sys);
    ASSERT_TRUE(killed ? other.kill_midway() : other.pause_midway());
    int pauses = 0;
    s.project_wait = {10000, [&](int) { ++pauses; }};
    EXPECT_EQ(r.hand_over().end, End::placed);
    EXPECT_EQ(pauses, 0);
    if (killed) {
      EXPECT_EQ(qv::tidy_file_group(other.header()), 1);
    } else {
      EXPECT_TRUE(other.resume());
    }
    EXPECT_EQ(other.files(), killed ? other.old_files() : other.new_files());
    Files ours = results_of(files_in(r.folder));
    for (const auto& [name, bytes] : other.files()) ours.erase(name);
    EXPECT_EQ(ours, r.new_results);
  }
}

// Hidden files the user or another program made beside the project,
// shaped like the suite's own but without its mark, keep their bytes.
TEST(ResultMoves, HiddenFilesWithoutTheSuitesMarkKeepTheirBytes) {
  RunnerFixture f;
  RunnerState s = f.state();
  const Results r(f, s);
  const Files others = qv::test::lookalike_files("a.sys");
  for (const auto& [name, bytes] : others) RunnerFixture::write(r.folder + "/" + name, bytes);
  EXPECT_EQ(r.hand_over().end, End::placed);
  const Files after = files_in(r.folder);
  EXPECT_EQ(after.at("a.Bstr"), r.new_results.at("a.Bstr"));
  for (const auto& [name, bytes] : others) {
    ASSERT_EQ(after.count(name), 1u) << name;
    EXPECT_EQ(after.at(name), bytes) << name;
  }
}

// From a work folder on another file system the results are copied into
// their set, and from there into the project or, when the project is being
// written, kept; a copy that fails half-way keeps nothing, changes nothing
// and takes nothing from the work folder, and says that the results could
// not be kept either.
TEST(ResultMoves, AWorkFolderOnAnotherFileSystemIsCopiedAndACopyFailingHalfWayChangesNothing) {
  const qv::test::OtherFileSystemFolder work;
  enum class Way { placed, kept, copy_fails };
  for (const Way way : {Way::placed, Way::kept, Way::copy_fails}) {
    SCOPED_TRACE(static_cast<int>(way));
    RunnerFixture f("C", "BATCHTEMP_DIR\n" + work.path() + "\n");
    if (!work.is_apart_from(f.root)) GTEST_SKIP() << "no tmpfs at /dev/shm apart from " << f.root;
    RunnerState s = f.state();
    ASSERT_EQ(s.work_folder, work.path() + "/");
    // A stress file of 1 MiB, whose copy may grow no further than 200 KiB.
    Results r(f, s, 1 << 20);
    if (way == Way::copy_fails) {
      qv::HandoverOutcome outcome;
      {
        const qv::test::FileSizeLimit limit(200 << 10);
        outcome = r.hand_over();
      }
      r.expect_not_kept(outcome);
    } else if (way == Way::kept) {
      qv::test::OtherCommit other(r.sys);
      ASSERT_TRUE(other.begin());
      s.project_wait = other.wait(50);
      const qv::HandoverOutcome outcome = r.hand_over();
      other.end();
      r.expect_kept(outcome);
    } else {
      EXPECT_EQ(r.hand_over().end, End::placed);
      r.expect_placed();
    }
    for (const auto& entry : std::filesystem::directory_iterator(work.path())) std::filesystem::remove(entry);
  }
}

}  // namespace
}  // namespace jobdeck::test
