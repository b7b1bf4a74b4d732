// Groups of files replaced all or nothing: through a failure and through a
// kill at every rename of a commit, and the tidy that settles what a killed
// commit or writer left.
#include "platform/files/file_group.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/last_error.h"
#include "support/child_run.h"
#include "support/rename_fault.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using test::read_bytes;
using test::RenameFault;
using test::TempFolder;
using Files = std::map<std::string, std::string>;

// A group of four files beside the anchor "a.sys": three have old files,
// one spelled in another case on disk, and "a.pai" is new; "a.geom" is to
// be deleted with them, and so is "a.none", which is not there.
class FileGroupTest : public ::testing::Test {
 protected:
  static constexpr const char* kSuffixes[] = {".ctm", ".set", ".pai", ".sys"};

  void SetUp() override { put_old_files(); }

  void put_old_files() {
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directory(dir.path());
    for (const auto& [name, bytes] : old_files()) dir.write(name, bytes);
  }

  static Files old_files() {
    return {{"A.CTM", "old ctm"}, {"a.set", "old set"}, {"a.sys", "old sys"}, {"a.geom", "old geom"}};
  }
  static Files new_files() {
    return {{"A.CTM", "new .ctm"}, {"a.set", "new .set"}, {"a.pai", "new .pai"}, {"a.sys", "new .sys"}};
  }

  // Every file of the folder with its bytes.
  Files files() const {
    Files all;
    for (const std::string& name : dir.names()) all[name] = read_bytes(dir.file(name));
    return all;
  }

  std::string anchor() const { return dir.file("a.sys"); }

  // Stages the four new files in `group` and commits them.
  int stage_and_commit(FileGroup& group) {
    for (const char* suffix : kSuffixes) {
      const std::string staged = group.stage(dir.file(std::string("a") + suffix), suffix);
      EXPECT_FALSE(staged.empty());
      dir.write(split(staged), std::string("new ") + suffix);
    }
    group.stage_removal(dir.file("a.geom"));
    group.stage_removal(dir.file("a.none"));
    return group.commit();
  }

  // The renames of a whole commit of the four files.
  int renames_of_a_commit() {
    const RenameFault counter(0, RenameFault::Effect::fail);
    FileGroup group(anchor());
    EXPECT_EQ(stage_and_commit(group), -1);
    const int renames = counter.renames();
    put_old_files();
    return renames;
  }

  static std::string split(const std::string& path) { return std::filesystem::path(path).filename().string(); }

  TempFolder dir;
};

TEST(HeldFiles, NewFilesGetReservedNamesOfTheirOwn) {
  TempFolder dir;
  const HeldFile a(dir.path(), ".proj.sys."), b(dir.path(), ".proj.sys.");
  ASSERT_TRUE(a.is_open());
  ASSERT_TRUE(b.is_open());
  EXPECT_NE(a.path(), b.path());
  EXPECT_EQ(a.path().rfind(dir.file(".proj.sys."), 0), 0u);
  EXPECT_EQ(a.path().size(), dir.file(".proj.sys.").size() + 6);
  EXPECT_EQ(std::filesystem::file_size(a.path()), 0u);
  EXPECT_FALSE(HeldFile(dir.file("no such folder"), "x").is_open());
}

TEST_F(FileGroupTest, ACommitPutsEveryNewFileInPlaceUnderItsOwnSpellingAndLeavesNothingElse) {
  {
    FileGroup group(anchor());
    ASSERT_TRUE(group.is_open());
    EXPECT_EQ(stage_and_commit(group), -1);
  }
  EXPECT_EQ(files(), new_files());
}

TEST_F(FileGroupTest, ARenameFailingAtAnyStepPutsEveryOldFileBack) {
  // The journal's rename, then the three old files and the one to delete
  // aside, then the four new files in place: the file each step serves, in
  // the order of stage. The file to delete that cannot be moved aside stays
  // without failing the commit (-1).
  const int failing_file[] = {0, 0, 1, 3, -1, 0, 1, 2, 3};
  const int renames = renames_of_a_commit();
  ASSERT_EQ(renames, 9);
  for (int n = 1; n <= renames; ++n) {
    SCOPED_TRACE(n);
    {
      const RenameFault fault(n, RenameFault::Effect::fail);
      FileGroup group(anchor());
      EXPECT_EQ(stage_and_commit(group), failing_file[n - 1]);
      if (failing_file[n - 1] >= 0) {
        EXPECT_EQ(last_error_number(), EIO);
      }
    }
    Files expected = old_files();
    if (failing_file[n - 1] < 0) {
      expected = new_files();
      expected["a.geom"] = "old geom";
    }
    EXPECT_EQ(files(), expected);
    put_old_files();
  }
}

TEST_F(FileGroupTest, AKillAfterAnyRenameIsFinishedOrUndoneByTheNextTidy) {
  const int renames = renames_of_a_commit();
  for (int n = 1; n <= renames; ++n) {
    SCOPED_TRACE(n);
    const int status = test::run_in_child([&] {
      const RenameFault fault(n, RenameFault::Effect::kill);
      FileGroup group(anchor());
      stage_and_commit(group);
      return 0;
    });
    ASSERT_TRUE(test::killed_by(status, SIGKILL));
    EXPECT_NE(files(), old_files());  // something is left to settle
    EXPECT_EQ(tidy_file_group(anchor()), 1);
    // Once the last new file is in place the commit is finished; before,
    // it is undone.
    EXPECT_EQ(files(), n == renames ? new_files() : old_files());
    put_old_files();
  }
}

TEST_F(FileGroupTest, AnOldFileThatCannotBePutBackAtOnceIsPutBackByTheNextTidy) {
  {
    // Every rename onto "a.set" fails: the new file's, then the old one's
    // on its way back.
    const RenameFault fault("a.set");
    FileGroup group(anchor());
    EXPECT_EQ(stage_and_commit(group), 1);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.set")));
  EXPECT_TRUE(std::filesystem::exists(file_group_journal(anchor())));
  EXPECT_EQ(tidy_file_group(anchor()), 1);
  EXPECT_EQ(files(), old_files());
}

TEST_F(FileGroupTest, ATargetThatIsNoRegularFileFailsTheCommitBeforeAnythingMoves) {
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("a.pai")));
  {
    FileGroup group(anchor());
    EXPECT_EQ(stage_and_commit(group), 2);
    EXPECT_EQ(last_error_number(), EISDIR);
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("a.pai")));
  std::filesystem::remove(dir.file("a.pai"));
  EXPECT_EQ(files(), old_files());
}

TEST_F(FileGroupTest, TidyRemovesOnlyTheTemporaryFilesNobodyHolds) {
  // Left by a writer that was killed: the reserved name, files staged under
  // it and the temporary file of one of them.
  for (const char* name : {".a.sys.k3J9aQ", ".a.sys.k3J9aQ.ctm", "..a.sys.k3J9aQ.ctm.Zz09aB", ".A.SYS.q1W2e3"})
    dir.write(name, "left");
  // Names that only look alike.
  const Files lookalikes = {{".a.sys.k3J9", "x"}, {"a.sys.k3J9aQ", "x"}, {".b.sys.k3J9aQ", "x"},
                            {".a.sys.k3J9a-", "x"}, {".a.sys.journalx", "x"}};
  for (const auto& [name, bytes] : lookalikes) dir.write(name, bytes);
  // In use by a running writer (this one).
  const HeldFile in_use(dir.path(), ".a.sys.");
  ASSERT_TRUE(in_use.is_open());
  dir.write(split(in_use.path()) + ".set", "staged");

  EXPECT_EQ(tidy_file_group(anchor()), 1);
  Files expected = old_files();
  expected.insert(lookalikes.begin(), lookalikes.end());
  expected[split(in_use.path())] = "";
  expected[split(in_use.path()) + ".set"] = "staged";
  EXPECT_EQ(files(), expected);
}

TEST_F(FileGroupTest, TidyLeavesACommitInProgressAndAJournalItCannotRead) {
  const std::string journal = file_group_journal(anchor());
  EXPECT_EQ(journal, dir.file(".a.sys.journal"));
  dir.write(".a.sys.k3J9aQ", "");
  dir.write(".a.sys.journal", "QVGROUP1 cut");
  Files before = files();
  {
    // Its committer still runs.
    const HeldFile committer = HeldFile::take(journal);
    ASSERT_TRUE(committer.is_open());
    EXPECT_EQ(tidy_file_group(anchor()), 0);
    EXPECT_EQ(files(), before);
  }
  EXPECT_EQ(tidy_file_group(anchor()), -1);
  EXPECT_EQ(files(), before);
}

}  // namespace
}  // namespace qv
