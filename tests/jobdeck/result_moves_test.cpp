// A finished run's results put into the project as one group: through a
// failure at every rename, and from a work folder on another file system
// through a copy that fails half-way.
#include "jobdeck/result_moves.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runner_fixture.h"
#include "support/file_size_limit.h"
#include "support/nested_project_write.h"
#include "support/other_commit.h"
#include "support/rename_fault.h"

namespace jobdeck::test {
namespace {

using qv::test::read_bytes;
using qv::test::RenameFault;
using Files = std::map<std::string, std::string>;

// Every file of a folder with its bytes.
Files files_in(const std::string& folder) {
  Files all;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    all[entry.path().filename().string()] = read_bytes(entry.path().string());
  return all;
}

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
    const std::pair<const std::string*, std::string> work[] = {
        {&s.solver_log_path, "new log"},
        {&s.result_bdsp_path, "new bdsp"},
        {&s.result_bstr_path, std::string(stress_bytes, 's')},
        {&s.result_rst_path, "new rst"},
        {&s.result_sol_path, "new sol"},
        {&s.result_shl_path, "new shl"}};
    for (const auto& [path, bytes] : work) RunnerFixture::write(*path, bytes);
    new_work = files_in(s.work_folder);
    new_project = old_project;
    for (const auto& [name, path] : std::map<std::string, const std::string*>{
             {"a.log", &s.solver_log_path},
             {"A.BDSP", &s.result_bdsp_path},
             {"a.Bstr", &s.result_bstr_path},
             {"a.rst", &s.result_rst_path},
             {"a.sol", &s.result_sol_path},
             {"a.shl", &s.result_shl_path}})
      new_project[name] = read_bytes(*path);
  }

  const RunnerState& s;
  std::string folder;
  std::string sys;
  Files old_project, new_work, new_project;
};

TEST(ResultMoves, EveryFileOfTheRunGoesInAndTheResultsLeaveTheWorkFolder) {
  RunnerFixture f;
  const RunnerState s = f.state();
  Results r(f, s);
  ASSERT_EQ(collect_result_files(s, r.sys), ResultsMove::placed);
  EXPECT_EQ(files_in(r.folder), r.new_project);
  EXPECT_EQ(files_in(s.work_folder), (Files{{"solver.log", "new log"}}));
}

TEST(ResultMoves, ARenameFailingAtAnyStepKeepsTheEarlierResultsAndTheWorkFolderTheNewOnes) {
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
    ASSERT_EQ(collect_result_files(s, r->sys), ResultsMove::placed);
    renames = counter.renames();
  }
  // The log's copy, the journal, six old files aside and six new ones in.
  ASSERT_EQ(renames, 14);
  for (int n = 1; n <= renames; ++n) {
    SCOPED_TRACE(n);
    const auto r = lay_out();
    {
      const RenameFault fault(n, RenameFault::Effect::fail);
      EXPECT_EQ(collect_result_files(s, r->sys), ResultsMove::failed);
    }
    EXPECT_EQ(files_in(r->folder), r->old_project);
    EXPECT_EQ(files_in(s.work_folder), r->new_work);
  }
}

// Another program writing the project when the results are to go in is
// waited for, whether the move's settle or its commit meets it; one that
// outlasts the wait keeps the earlier results in the project and the new
// ones in the work folder, and is told apart from a failure.
TEST(ResultMoves, AnotherProgramsWriteOfTheProjectIsWaitedFor) {
  struct Case {
    const char* what;
    bool before_settle;  // the other write begins before the move settles the project
    int ends_at;         // the pause of the move's wait that ends it; 0 none
    ResultsMove end;
  };
  const Case cases[] = {
      {"met by the settle, ends meanwhile", true, 3, ResultsMove::placed},
      {"met by the commit, ends meanwhile", false, 3, ResultsMove::placed},
      {"met by the settle, outlasts the wait", true, 0, ResultsMove::project_busy},
      {"met by the commit, outlasts the wait", false, 0, ResultsMove::project_busy},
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
    {
      // The log's copy is the first rename, the journal's the second.
      const RenameFault meanwhile(2, [&] {
        if (!c.before_settle) other.begin();
      });
      EXPECT_EQ(collect_result_files(s, r.sys), c.end);
    }
    EXPECT_GT(other.pauses(), 0);
    other.end();
    const bool placed = c.end == ResultsMove::placed;
    EXPECT_EQ(files_in(r.folder), placed ? r.new_project : r.old_project);
    EXPECT_EQ(files_in(s.work_folder), placed ? (Files{{"solver.log", "new log"}}) : r.new_work);
  }
}

// A project named after this one's header, "." and six letters
// ("a.sys.backup.sys"), whose write, killed or paused once its old files
// are all aside, left its journal and hidden files beside this project,
// all named after ".a.sys.backup" too: the move leaves them alone and
// never waits for that write. The other project's settle then undoes the
// killed write; the paused one completes.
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
    EXPECT_EQ(collect_result_files(s, r.sys), ResultsMove::placed);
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

TEST(ResultMoves, AWorkFolderOnAnotherFileSystemIsCopiedAndACopyFailingHalfWayChangesNothing) {
  const OtherFileSystemFolder work;
  for (const bool copy_fails : {false, true}) {
    SCOPED_TRACE(copy_fails ? "the stress file's copy fails" : "every copy is made");
    RunnerFixture f("C", "BATCHTEMP_DIR\n" + work.path() + "\n");
    if (!work.is_apart_from(f.root)) GTEST_SKIP() << "no tmpfs at /dev/shm apart from " << f.root;
    const RunnerState s = f.state();
    ASSERT_EQ(s.work_folder, work.path() + "/");
    // A stress file of 1 MiB, whose copy may grow no further than 200 KiB.
    Results r(f, s, 1 << 20);
    if (copy_fails) {
      const qv::test::FileSizeLimit limit(200 << 10);
      EXPECT_EQ(collect_result_files(s, r.sys), ResultsMove::failed);
      EXPECT_EQ(files_in(r.folder), r.old_project);
      EXPECT_EQ(files_in(s.work_folder), r.new_work);
    } else {
      EXPECT_EQ(collect_result_files(s, r.sys), ResultsMove::placed);
      EXPECT_EQ(files_in(r.folder), r.new_project);
      EXPECT_EQ(files_in(s.work_folder), (Files{{"solver.log", "new log"}}));
    }
    for (const auto& entry : std::filesystem::directory_iterator(work.path())) std::filesystem::remove(entry);
  }
}

}  // namespace
}  // namespace jobdeck::test
