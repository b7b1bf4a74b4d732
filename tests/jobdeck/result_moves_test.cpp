// A finished run's results put into the project as one group, or kept
// beside it when they cannot be: through a failure at every rename, another
// program's write, and from a work folder on another file system through a
// copy that fails half-way.
#include "jobdeck/result_moves.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "project/kept/kept_results.h"
#include "common/files/project_settle.h"
#include "runner_fixture.h"
#include "support/file_size_limit.h"
#include "support/kept_folders.h"
#include "support/lookalike_files.h"
#include "support/nested_project_write.h"
#include "support/other_commit.h"
#include "support/rename_fault.h"

namespace jobdeck::test {
namespace {

using qv::test::read_bytes;
using qv::test::RenameFault;
using Files = qv::test::FileBytes;
using End = ResultsMove::End;

Files files_in(const std::string& folder) { return qv::test::regular_files_in(folder); }

// What a placing later does with results kept now.
constexpr qv::AfterPlacing kAfter{true, 0};

// An analysed project with the results of an earlier run, one of them
// spelled in another case, and this run's results in the work folder of
// `state`, the stress file `stress_bytes` long.
struct Results {
  Results(const RunnerFixture& f, const RunnerState& state, std::size_t stress_bytes = 100)
      : s(state), folder(f.root + "/project") {
    sys = f.project(folder, "a", kAnalysisStatus);
    for (const char* name : {"a.log", "A.BDSP", "a.Bstr", "a.rst", "a.sol", "a.shl"})
      RunnerFixture::write(folder + "/" + name, std::string("old ") + name);
    old_project = files_in(folder);
    // Each result of the run: where the solver leaves it, its name in the
    // project (an earlier one spelled in another case) and its bytes.
    const std::tuple<const std::string*, std::string, std::string> work[] = {
        {&s.solver_log_path, "a.log", "new log"},
        {&s.result_bdsp_path, "A.BDSP", "new bdsp"},
        {&s.result_bstr_path, "a.Bstr", std::string(stress_bytes, 's')},
        {&s.result_rst_path, "a.rst", "new rst"},
        {&s.result_sol_path, "a.sol", "new sol"},
        {&s.result_shl_path, "a.shl", "new shl"}};
    new_project = old_project;
    for (const auto& [path, name, bytes] : work) {
      RunnerFixture::write(*path, bytes);
      new_project[name] = bytes;
      // Kept under the project's own name, whatever the earlier spelling.
      kept["a" + name.substr(name.find('.'))] = bytes;
    }
    kept["a.Bdsp"] = kept["a.BDSP"];
    kept.erase("a.BDSP");
    new_work = files_in(s.work_folder);
  }

  // The move kept the results: the project and the work folder as after a
  // failure, but for the results that left the work folder, and the one
  // kept folder named in `move` holds every new result.
  void expect_kept(const ResultsMove& move) const {
    EXPECT_EQ(move.end, End::kept);
    EXPECT_EQ(files_in(folder), old_project);
    EXPECT_EQ(files_in(s.work_folder), (Files{{"solver.log", "new log"}}));
    ASSERT_EQ(qv::test::kept_folders(folder), std::vector<std::string>{move.kept_folder});
    EXPECT_EQ(move.kept_folder.rfind(folder + "/a_kept_", 0), 0u) << move.kept_folder;
    EXPECT_EQ(qv::test::kept_results_in(move.kept_folder), kept);
    EXPECT_NE(move.text.find(move.kept_folder), std::string::npos) << move.text;
  }

  const RunnerState& s;
  std::string folder;
  std::string sys;
  Files old_project, new_work, new_project, kept;
};

TEST(ResultMoves, EveryFileOfTheRunGoesInAndTheResultsLeaveTheWorkFolder) {
  RunnerFixture f;
  const RunnerState s = f.state();
  Results r(f, s);
  EXPECT_EQ(collect_result_files(s, r.sys, kAfter).end, End::placed);
  EXPECT_EQ(files_in(r.folder), r.new_project);
  EXPECT_EQ(files_in(s.work_folder), (Files{{"solver.log", "new log"}}));
  EXPECT_TRUE(qv::test::kept_folders(r.folder).empty());
}

TEST(ResultMoves, ARenameFailingAtAnyStepKeepsTheEarlierResultsAndTheNewOnesBesideThem) {
  RunnerFixture f;
  const RunnerState s = f.state();
  // The project and the work folder afresh.
  const auto lay_out = [&] {
    std::filesystem::remove_all(f.root + "/project");
    for (const auto& entry : std::filesystem::directory_iterator(f.work)) std::filesystem::remove(entry);
    return std::make_unique<Results>(f, s);
  };
  int renames = 0;
  {
    const auto r = lay_out();
    const RenameFault counter(0, RenameFault::Effect::fail);
    ASSERT_EQ(collect_result_files(s, r->sys, kAfter).end, End::placed);
    renames = counter.renames();
  }
  // The log's copy, the journal, six old files aside and six new ones in.
  ASSERT_EQ(renames, 14);
  for (int n = 1; n <= renames; ++n) {
    SCOPED_TRACE(n);
    const auto r = lay_out();
    ResultsMove move;
    {
      const RenameFault fault(n, RenameFault::Effect::fail);
      move = collect_result_files(s, r->sys, kAfter);
    }
    r->expect_kept(move);
    const std::vector<qv::KeptResults> found = qv::find_kept_results(r->sys);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].record.after, kAfter);
  }
}

// Another program writing the project when the results are to go in is
// waited for, whether the move's settle or its commit meets it; one that
// outlasts the wait keeps the earlier results in the project and the new
// ones beside it, the message saying where and why.
TEST(ResultMoves, AnotherProgramsWriteOfTheProjectIsWaitedForAndOneThatOutlastsItKeepsTheResults) {
  struct Case {
    const char* what;
    bool before_settle;  // the other write begins before the move settles the project
    int ends_at;         // the pause of the move's wait that ends it; 0 none
  };
  const Case cases[] = {
      {"met by the settle, ends meanwhile", true, 3},
      {"met by the commit, ends meanwhile", false, 3},
      {"met by the settle, outlasts the wait", true, 0},
      {"met by the commit, outlasts the wait", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunnerFixture f;
    RunnerState s = f.state();
    const Results r(f, s);
    qv::test::OtherCommit other(r.sys);
    s.project_wait = other.wait(c.ends_at > 0 ? 10000 : 100, c.ends_at);
    if (c.before_settle) {
      ASSERT_TRUE(other.begin());
    }
    ResultsMove move;
    {
      // The log's copy is the first rename, the journal's the second.
      const RenameFault meanwhile(2, [&] {
        if (!c.before_settle) other.begin();
      });
      move = collect_result_files(s, r.sys, kAfter);
    }
    EXPECT_GT(other.pauses(), 0);
    other.end();
    if (c.ends_at > 0) {
      EXPECT_EQ(move.end, End::placed);
      EXPECT_EQ(files_in(r.folder), r.new_project);
      EXPECT_EQ(files_in(s.work_folder), (Files{{"solver.log", "new log"}}));
      continue;
    }
    r.expect_kept(move);
    EXPECT_EQ(move.text, std::string(qv::kResultsKeptText) + "\n" + move.kept_folder + "\n" +
                             std::string(qv::kProjectWrittenNowText) + "\n" + std::string(qv::kKeptPlacedLaterText));
  }
}

// A project named after this one's header, "." and the suite's mark with
// six letters ("a.sys.qv~backup.sys"), whose write, killed or paused once
// its old files are all aside, left its journal and hidden files beside
// this project, all named after ".a.sys.qv~backup" too: the move leaves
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
    EXPECT_EQ(collect_result_files(s, r.sys, kAfter).end, End::placed);
    EXPECT_EQ(pauses, 0);
    if (killed) {
      EXPECT_EQ(qv::tidy_file_group(other.header()), 1);
    } else {
      EXPECT_TRUE(other.resume());
    }
    EXPECT_EQ(other.files(), killed ? other.old_files() : other.new_files());
    Files ours = files_in(r.folder);
    for (const auto& [name, bytes] : other.files()) ours.erase(name);
    EXPECT_EQ(ours, r.new_project);
  }
}

// Hidden files the user or another program made beside the project,
// shaped like the move's own but without the suite's mark, keep their
// bytes.
TEST(ResultMoves, HiddenFilesWithoutTheSuitesMarkKeepTheirBytes) {
  RunnerFixture f;
  const RunnerState s = f.state();
  const Results r(f, s);
  const Files others = qv::test::lookalike_files("a.sys");
  for (const auto& [name, bytes] : others) RunnerFixture::write(r.folder + "/" + name, bytes);
  EXPECT_EQ(collect_result_files(s, r.sys, kAfter).end, End::placed);
  Files expected = r.new_project;
  expected.insert(others.begin(), others.end());
  EXPECT_EQ(files_in(r.folder), expected);
}

// A folder on a file system of its own (a tmpfs), removed with everything
// in it afterwards.
class OtherFileSystemFolder {
 public:
  OtherFileSystemFolder() {
    char pattern[] = "/dev/shm/qvtest.XXXXXX";
    if (::mkdtemp(pattern)) path_ = pattern;
  }
  ~OtherFileSystemFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  // True when the folder exists on another device than `other`.
  bool is_apart_from(const std::string& other) const {
    struct stat a, b;
    return !path_.empty() && ::stat(path_.c_str(), &a) == 0 && ::stat(other.c_str(), &b) == 0 && a.st_dev != b.st_dev;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// From a work folder on another file system the results are copied, into
// the project or, when the project is being written, into a kept folder;
// a copy that fails half-way keeps nothing and changes nothing, and says
// that the results could not be kept either.
TEST(ResultMoves, AWorkFolderOnAnotherFileSystemIsCopiedAndACopyFailingHalfWayChangesNothing) {
  const OtherFileSystemFolder work;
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
      const qv::test::FileSizeLimit limit(200 << 10);
      const ResultsMove move = collect_result_files(s, r.sys, kAfter);
      EXPECT_EQ(move.end, End::failed);
      EXPECT_EQ(move.text.rfind(std::string(qv::kResultsNotKeptText) + "\n", 0), 0u) << move.text;
      EXPECT_EQ(files_in(r.folder), r.old_project);
      EXPECT_EQ(files_in(s.work_folder), r.new_work);
      EXPECT_TRUE(qv::test::kept_folders(r.folder).empty());
    } else if (way == Way::kept) {
      qv::test::OtherCommit other(r.sys);
      ASSERT_TRUE(other.begin());
      s.project_wait = other.wait(50);
      const ResultsMove move = collect_result_files(s, r.sys, kAfter);
      other.end();
      r.expect_kept(move);
    } else {
      EXPECT_EQ(collect_result_files(s, r.sys, kAfter).end, End::placed);
      EXPECT_EQ(files_in(r.folder), r.new_project);
      EXPECT_EQ(files_in(s.work_folder), (Files{{"solver.log", "new log"}}));
    }
    for (const auto& entry : std::filesystem::directory_iterator(work.path())) std::filesystem::remove(entry);
  }
}

}  // namespace
}  // namespace jobdeck::test
