// Groups of files replaced all or nothing: through a failure and through a
// kill at every rename of a commit, with one committer at a time whatever
// the spelling, waited for while it runs, and the tidy that settles what a
// killed commit or writer left, never deleting an old file unless every new
// one is in place, nor touching any file but the group's hidden ones.
#include "platform/files/file_group.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/last_error.h"
#include "support/child_run.h"
#include "support/failing_allocations.h"
#include "support/file_size_limit.h"
#include "support/folder_listings.h"
#include "support/group_journal.h"
#include "support/lookalike_files.h"
#include "support/nested_project_write.h"
#include "support/other_commit.h"
#include "support/rename_fault.h"
#include "support/sync_fault.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using test::OtherCommit;
using test::read_bytes;
using test::RenameFault;
using test::SyncFault;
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

  // Stages the four new files in `group`, and the two to delete.
  void stage_all(FileGroup& group) {
    staged.clear();
    for (const char* suffix : kSuffixes) {
      staged.push_back(group.stage(dir.file(std::string("a") + suffix), suffix));
      EXPECT_FALSE(staged.back().empty());
      dir.write(split(staged.back()), std::string("new ") + suffix);
    }
    group.stage_removal(dir.file("a.geom"));
    group.stage_removal(dir.file("a.none"));
  }

  // Stages the four new files in `group` and commits them.
  int stage_and_commit(FileGroup& group, const std::function<bool()>& precondition = nullptr) {
    stage_all(group);
    return group.commit(precondition);
  }

  // Settles the group and commits the four new files, both of which go
  // through without a pause of their waits.
  void tidy_and_commit_without_a_wait() {
    int pauses = 0;
    const GroupWait counted{10000, [&](int milliseconds) {
                              ++pauses;
                              sleep_ms(milliseconds);
                            }};
    EXPECT_EQ(tidy_file_group(anchor(), counted), 1);
    {
      FileGroup group(anchor(), counted);
      EXPECT_EQ(stage_and_commit(group), -1);
    }
    EXPECT_EQ(pauses, 0);
  }

  // The folder once a commit of the files stage_all staged has failed:
  // every old file, the reserved name, and every staged file with its
  // bytes under its staged name.
  Files after_a_failed_commit() const {
    Files expected = old_files();
    const std::string first = split(staged[0]);
    expected[first.substr(0, first.size() - std::strlen(kSuffixes[0]))] = "";
    for (std::size_t i = 0; i < staged.size(); ++i) expected[split(staged[i])] = std::string("new ") + kSuffixes[i];
    return expected;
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

  // Runs a commit of the four files in a child that is killed right after
  // its `nth` rename; one whose last folder sync fails when `rolled_back`,
  // so that its renames from the tenth on take it back.
  void kill_commit_after(int nth, bool rolled_back = false) {
    const int status = test::run_in_child([&] {
      std::optional<SyncFault> last_sync;
      if (rolled_back) last_sync.emplace(std::filesystem::canonical(dir.path()).string(), 2);
      const RenameFault fault(nth, RenameFault::Effect::kill);
      FileGroup group(anchor());
      stage_and_commit(group);
      return 0;
    });
    ASSERT_TRUE(test::killed_by(status, SIGKILL));
  }

  // Removes the files staged under a reserved name, as a hand cleaning
  // hidden files away, or storage losing them, would.
  void lose_staged_files() {
    for (const std::string& name : dir.names())
      for (const char* suffix : kSuffixes)
        if (name.starts_with(".a.sys.qv~") && name.size() == std::strlen(".a.sys.qv~k3J9aQ") + std::strlen(suffix) &&
            name.ends_with(suffix))
          std::filesystem::remove(dir.file(name));
  }

  static std::string split(const std::string& path) { return std::filesystem::path(path).filename().string(); }

  // A wait that gives another committer little time, for tests that keep
  // one running throughout.
  static GroupWait brief_wait() { return {50, sleep_ms}; }

  TempFolder dir;
  std::vector<std::string> staged;  // by the last stage_and_commit, in the order of kSuffixes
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

// Memory running out while a held file is made leaves no file that this
// process holds without an object to let go of it: every file the attempts
// leave can be taken by the next tidy.
TEST(HeldFiles, MemoryRunningOutLeavesNoFileHeldByNobody) {
  TempFolder dir;
  for (int64_t nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    bool failed = false;
    {
      test::FailingAllocations failing(nth);
      try {
        const HeldFile file(dir.path(), ".proj.sys.");
      } catch (const std::bad_alloc&) {
      }
      failed = failing.failed();
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      EXPECT_TRUE(HeldFile::take(entry.path().string()).is_open()) << entry.path();
    if (!failed) break;
  }
}

TEST_F(FileGroupTest, ACommitPutsEveryNewFileInPlaceUnderItsOwnSpellingAndLeavesNothingElse) {
  {
    FileGroup group(anchor());
    ASSERT_TRUE(group.is_open());
    EXPECT_EQ(stage_and_commit(group), -1);
  }
  EXPECT_EQ(files(), new_files());
}

// A failed commit hands every new file back under its staged name, with
// its bytes, for its committer to keep; the targets hold the old files.
TEST_F(FileGroupTest, ARenameFailingAtAnyStepPutsEveryOldFileBackAndKeepsEveryNewOne) {
  // The journal's rename, then the three old files and the one to delete
  // aside, then the four new files in place: the file each step serves, in
  // the order of stage, and what the commit says it failed on. The file to
  // delete that cannot be moved aside stays without failing the commit
  // (-1).
  const int failing_file[] = {0, 0, 1, 3, -1, 0, 1, 2, 3};
  const char* failed_on[] = {".a.sys.qv~journal", "A.CTM", "a.set", "a.sys", "", "A.CTM", "a.set", "a.pai", "a.sys"};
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
        EXPECT_EQ(group.failed_on(), dir.file(failed_on[n - 1]));
        EXPECT_EQ(files(), after_a_failed_commit());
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
  for (const bool staged_files_lost : {false, true}) {
    for (int n = 1; n <= renames; ++n) {
      SCOPED_TRACE(testing::Message() << "rename " << n << (staged_files_lost ? ", staged files lost" : ""));
      kill_commit_after(n);
      EXPECT_NE(files(), old_files());  // something is left to settle
      // A new file whose staged name is gone is not in place for that.
      if (staged_files_lost) lose_staged_files();
      EXPECT_EQ(tidy_file_group(anchor()), 1);
      // Once the last new file is in place the commit is finished; before,
      // it is undone.
      EXPECT_EQ(files(), n == renames ? new_files() : old_files());
      put_old_files();
    }
  }
}

TEST_F(FileGroupTest, AnUndoCutShortIsFinishedByTheNextTidyNeverTakenForADoneCommit) {
  // Every file of the group has an old one here. Every new file is in
  // place when the last folder sync fails; the undo then takes back ".sys"
  // and ".pai" but fails to give ".set" its staged name back (the 15th
  // rename): ".set" is new, its target there, its staged name gone, and its
  // old file kept aside, as in a commit that is done.
  dir.write("a.pai", "old pai");
  Files expected = files();
  {
    const SyncFault sync(std::filesystem::canonical(dir.path()).string(), 2);
    const RenameFault fault(15, RenameFault::Effect::fail);
    FileGroup group(anchor());
    EXPECT_EQ(stage_and_commit(group), 0);
  }
  EXPECT_EQ(read_bytes(dir.file("a.set")), "new .set");
  EXPECT_EQ(read_bytes(dir.file("a.pai")), "old pai");
  EXPECT_EQ(tidy_file_group(anchor()), 1);
  EXPECT_EQ(files(), expected);
}

// A commit whose last folder sync fails takes every file back: the new
// files to their staged names, the last one first, then the old ones, the
// file to delete last. Killed after any rename of that, it leaves its
// journal: the next tidy finishes taking it back, also when the staged
// files were lost meanwhile, and the old project is back whole.
TEST_F(FileGroupTest, AKillAfterAnyRenameOfAnUndoIsUndoneByTheNextTidy) {
  const int commit_renames = renames_of_a_commit();
  int renames = 0;
  {
    const SyncFault last_sync(std::filesystem::canonical(dir.path()).string(), 2);
    const RenameFault counter(0, RenameFault::Effect::fail);
    FileGroup group(anchor());
    EXPECT_EQ(stage_and_commit(group), 0);
    renames = counter.renames();
  }
  // Back: ".sys" (two renames), ".pai" (one: it had no old file), ".set"
  // and ".ctm" (two each), then ".geom".
  ASSERT_EQ(renames, commit_renames + 8);
  ASSERT_EQ(files(), old_files());
  for (const bool staged_files_lost : {false, true}) {
    for (int n = commit_renames + 1; n <= renames; ++n) {
      SCOPED_TRACE(testing::Message() << "rename " << n << (staged_files_lost ? ", staged files lost" : ""));
      kill_commit_after(n, true);
      EXPECT_TRUE(std::filesystem::exists(file_group_journal(anchor())));
      if (staged_files_lost) lose_staged_files();
      EXPECT_EQ(tidy_file_group(anchor()), 1);
      EXPECT_EQ(files(), old_files());
      put_old_files();
    }
  }
}

// A precondition runs once the journal keeps other committers off and
// before anything moves; one that answers false fails the commit with
// nothing moved, the journal gone and every staged file as it was.
TEST_F(FileGroupTest, APreconditionRunsUnderTheJournalBeforeAnythingMoves) {
  for (const bool holds : {true, false}) {
    SCOPED_TRACE(holds ? "it holds" : "it fails");
    put_old_files();
    int runs = 0;
    const auto precondition = [&] {
      ++runs;
      EXPECT_EQ(tidy_file_group(anchor(), brief_wait()), 0);
      for (const auto& [name, bytes] : old_files()) EXPECT_EQ(read_bytes(dir.file(name)), bytes) << name;
      return holds;
    };
    {
      FileGroup group(anchor());
      EXPECT_EQ(stage_and_commit(group, precondition), holds ? -1 : 0);
      EXPECT_EQ(group.precondition_failed(), !holds);
      EXPECT_FALSE(group.met_another_committer());
      EXPECT_FALSE(std::filesystem::exists(file_group_journal(anchor())));
      if (!holds) {
        for (std::size_t i = 0; i < staged.size(); ++i)
          EXPECT_EQ(read_bytes(staged[i]), std::string("new ") + kSuffixes[i]);
      }
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(files(), holds ? new_files() : old_files());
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
  for (const char* name : {".a.sys.qv~k3J9aQ", ".a.sys.qv~k3J9aQ.ctm", "..a.sys.qv~k3J9aQ.ctm.qv~Zz09aB",
                           ".A.SYS.qv~q1W2e3", ".A.SYS.QV~w3E4r5"})
    dir.write(name, "left");
  // Names that only look alike.
  const Files lookalikes = {{".a.sys.qv~k3J9", "x"},   {"a.sys.qv~k3J9aQ", "x"},   {".b.sys.qv~k3J9aQ", "x"},
                            {".a.sys.qv~k3J9a-", "x"}, {".a.sys.qv~journalx", "x"}, {".a.sys.qv~k3J9aQx", "x"}};
  for (const auto& [name, bytes] : lookalikes) dir.write(name, bytes);
  // Left by a writer whose reserved name was deleted by hand.
  for (const char* name : {".a.sys.qv~Zx81pL.set", "..a.sys.qv~Zx81pL.set.qv~Qw12Er", ".a.sys.qv~Zx81pL.old2"})
    dir.write(name, "left");
  // In use by a running writer (this one), and by one whose reserved name
  // was deleted by hand: the file itself is held.
  const HeldFile in_use(dir.path(), ".a.sys.qv~");
  ASSERT_TRUE(in_use.is_open());
  dir.write(split(in_use.path()) + ".set", "staged");
  dir.write(".a.sys.qv~Hh55Jj.ctm", "being written");
  const HeldFile writing = HeldFile::take(dir.file(".a.sys.qv~Hh55Jj.ctm"));
  ASSERT_TRUE(writing.is_open());
  // Named after ".a.sys.qv~backup" too, but another group's, that of a
  // project named "a.sys.qv~backup.sys": the journal and an old file kept
  // aside of its commit, killed, with its reserved name then deleted by
  // hand; and a file staged by its running writer.
  Files others = {{".a.sys.qv~backup.sys.qv~journal", "journal"}, {".a.sys.qv~backup.sys.qv~Ab12Cd.old0", "kept"}};
  const HeldFile nested(dir.path(), ".a.sys.qv~backup.sys.qv~");
  ASSERT_TRUE(nested.is_open());
  others[split(nested.path())] = "";
  others[split(nested.path()) + ".ctm"] = "staged by it";
  for (const auto& [name, bytes] : others) dir.write(name, bytes);

  EXPECT_EQ(tidy_file_group(anchor()), 1);
  Files expected = old_files();
  expected.insert(lookalikes.begin(), lookalikes.end());
  expected.insert(others.begin(), others.end());
  expected[split(in_use.path())] = "";
  expected[split(in_use.path()) + ".set"] = "staged";
  expected[".a.sys.qv~Hh55Jj.ctm"] = "being written";
  EXPECT_EQ(files(), expected);
}

// Hidden files of the user's or another program's, shaped like the
// group's own but without the suite's mark: the lookalikes, a diary named
// as a journal would be but for the mark, and rsync's temporary copy of a
// staged file. A tidy and a commit leave them with their bytes, whether
// their makers hold them or not, and never wait for them.
TEST_F(FileGroupTest, HiddenFilesWithoutTheSuitesMarkAreNeverTouchedNorWaitedFor) {
  Files others = test::lookalike_files("a.sys");
  others[".a.sys.journal"] = "a diary";
  others["..a.sys.qv~k3J9aQ.set.Zz09aB"] = "rsync's copy of a staged file";
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held by their makers" : "held by nobody");
    put_old_files();
    std::vector<HeldFile> holds;
    for (const auto& [name, bytes] : others) {
      dir.write(name, bytes);
      if (held) holds.push_back(HeldFile::take(dir.file(name)));
    }
    tidy_and_commit_without_a_wait();
    Files expected = new_files();
    expected.insert(others.begin(), others.end());
    EXPECT_EQ(files(), expected);
  }
}

// A project named after this one's header, "." and six letters, with the
// suite's mark or without ("a.sys.qv~backup.sys", "a.sys.backup.sys"), is
// being written when this group is settled and committed: its write,
// killed or paused once its old files are all aside, leaves its journal,
// reserved name, old files and staged files beside this group (with the
// mark, all named after ".a.sys.qv~backup" as well). This group's steps
// leave them alone and never wait for that write; the other project's
// tidy then undoes the killed write, and the paused one completes.
TEST_F(FileGroupTest, ANestedProjectsWriteIsLeftToItAndNeverWaitedFor) {
  using Name = test::NestedProjectWrite::Name;
  for (const auto& [name, killed] : {std::pair{Name::marked, true}, std::pair{Name::marked, false},
                                     std::pair{Name::plain, true}, std::pair{Name::plain, false}}) {
    SCOPED_TRACE(testing::Message() << (killed ? "killed" : "paused")
                                    << (name == Name::plain ? ", a plain name" : ", a name with the mark"));
    put_old_files();
    test::NestedProjectWrite other(anchor(), name);
    ASSERT_TRUE(killed ? other.kill_midway() : other.pause_midway());
    tidy_and_commit_without_a_wait();
    if (killed) {
      EXPECT_EQ(tidy_file_group(other.header()), 1);
    } else {
      EXPECT_TRUE(other.resume());
    }
    const Files theirs = killed ? other.old_files() : other.new_files();
    Files expected = new_files();
    expected.insert(theirs.begin(), theirs.end());
    EXPECT_EQ(files(), expected);
  }
}

// A project named after this one's header, either way, whose write is
// paused with its new files staged and its journal written, before the
// journal is in place: this group's tidy leaves every file of that write
// as it is, and the write's commit then puts its new files in place.
TEST_F(FileGroupTest, ANestedProjectsWritePausedBeforeItsJournalKeepsItsStagedFiles) {
  using Name = test::NestedProjectWrite::Name;
  for (const Name name : {Name::plain, Name::marked}) {
    SCOPED_TRACE(name == Name::plain ? "a plain name" : "a name with the mark");
    put_old_files();
    test::NestedProjectWrite other(anchor(), name);
    ASSERT_TRUE(other.pause_before_journal());
    const Files paused = files();
    // Its four old files, its reserved name, its four staged files and its
    // journal under a reserved name of its own.
    EXPECT_EQ(paused.size(), old_files().size() + 10);
    EXPECT_EQ(tidy_file_group(anchor()), 1);
    EXPECT_EQ(files(), paused);
    EXPECT_TRUE(other.resume());
    Files expected = old_files();
    const Files theirs = other.new_files();
    expected.insert(theirs.begin(), theirs.end());
    EXPECT_EQ(files(), expected);
  }
}

TEST_F(FileGroupTest, TidyLeavesACommitInProgressAndAJournalItCannotRead) {
  const std::string journal = file_group_journal(anchor());
  EXPECT_EQ(journal, dir.file(".a.sys.qv~journal"));
  const std::string good = test::group_journal_bytes({{"a.set", ".a.sys.qv~k3J9aQ.set", ""}});
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"empty", [&] { dir.write(".a.sys.qv~journal", ""); }},
      {"cut", [&] { dir.write(".a.sys.qv~journal", good.substr(0, good.size() - 1)); }},
      {"bad magic", [&] { dir.write(".a.sys.qv~journal", "QVGROUP2" + good.substr(8)); }},
      {"no entry", [&] { dir.write(".a.sys.qv~journal", test::group_journal_bytes({})); }},
      {"too many entries", [&] { dir.write(".a.sys.qv~journal", test::group_journal_bytes(std::vector<std::array<std::string, 3>>(65, {"a.set", "", ""}))); }},
      {"an extra byte", [&] { dir.write(".a.sys.qv~journal", good + "x"); }},
      {"a folder", [&] { std::filesystem::create_directory(journal); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0); }},
      {"a dangling link", [&] { std::filesystem::create_symlink("nowhere", journal); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_old_files();
    dir.write(".a.sys.qv~k3J9aQ", "");
    dir.write(".a.sys.qv~k3J9aQ.set", "staged");
    c.make();
    const auto before = dir.names();
    // Never taken for a committer at work, and told apart from a journal
    // that was read but could not be acted on: no system reason.
    EXPECT_EQ(tidy_file_group(anchor()), -1);
    EXPECT_EQ(last_error_number(), 0);
    EXPECT_EQ(dir.names(), before);
    EXPECT_EQ(read_bytes(dir.file("a.set")), "old set");
  }

  put_old_files();
  dir.write(".a.sys.qv~journal", good);
  const Files before = files();
  {
    // Its committer still runs.
    const HeldFile committer = HeldFile::take(journal);
    ASSERT_TRUE(committer.is_open());
    EXPECT_EQ(tidy_file_group(anchor(), brief_wait()), 0);
    EXPECT_EQ(files(), before);
  }
}

TEST_F(FileGroupTest, AJournalThatCannotBeActedOnIsLeftWithTheSystemsReason) {
  kill_commit_after(5);  // the old files aside, the journal in place
  const Files killed = files();
  {
    const RenameFault fault("a.set");
    EXPECT_EQ(tidy_file_group(anchor()), -1);
    EXPECT_EQ(last_error_number(), EIO);
  }
  EXPECT_TRUE(std::filesystem::exists(file_group_journal(anchor())));
  EXPECT_EQ(tidy_file_group(anchor()), 1);
  EXPECT_EQ(files(), old_files());
  EXPECT_NE(killed, old_files());
}

TEST_F(FileGroupTest, JournalNamesLeadingOutOfTheFolderAreRefused) {
  // The group's folder is "p" inside the test's folder, beside "victim".
  const std::string group = dir.file("p");
  struct Case {
    const char* what;
    std::vector<std::array<std::string, 3>> entries;
  };
  const Case cases[] = {
      // Undone: the old file kept aside would go over "../victim".
      {"a target", {{"../victim", ".a.sys.qv~k3J9aQ.set", ".a.sys.qv~k3J9aQ.old0"}}},
      {"a target through a folder", {{"q/../../victim", ".a.sys.qv~k3J9aQ.set", ".a.sys.qv~k3J9aQ.old0"}}},
      // Finished: "../victim" would be deleted as an old file kept aside.
      {"a backup", {{"a.set", ".a.sys.qv~k3J9aQ.none", "../victim"}}},
      // Undone: "../victim" would go over "a.set".
      {"a backup undone", {{"a.set", ".a.sys.qv~k3J9aQ.set", "../victim"}}},
      {"a staged name", {{"a.set", "../victim", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(group);
    std::filesystem::create_directories(group + "/q");
    dir.write("victim", "victim");
    for (const char* name : {"a.set", ".a.sys.qv~k3J9aQ.set", ".a.sys.qv~k3J9aQ.old0"})
      std::ofstream(group + "/" + name) << name;
    std::ofstream(group + "/.a.sys.qv~journal", std::ios::binary) << test::group_journal_bytes(c.entries);
    EXPECT_EQ(tidy_file_group(group + "/a.sys"), -1);
    EXPECT_EQ(read_bytes(dir.file("victim")), "victim");
    EXPECT_EQ(read_bytes(group + "/a.set"), "a.set");
    EXPECT_EQ(read_bytes(group + "/.a.sys.qv~k3J9aQ.old0"), ".a.sys.qv~k3J9aQ.old0");
  }
}

TEST_F(FileGroupTest, JournalsOfEverySpellingAreSettled) {
  kill_commit_after(5);
  std::filesystem::rename(dir.file(".a.sys.qv~journal"), dir.file(".A.SYS.qv~journal"));
  EXPECT_EQ(file_group_journal(anchor()), dir.file(".A.SYS.qv~journal"));
  EXPECT_EQ(tidy_file_group(dir.file("a.SYS")), 1);
  EXPECT_EQ(files(), old_files());
}

// A committer of the group, whatever spelling of the anchor's name it was
// given, is kept off while another one's journal is in place: here one
// killed after moving the old files aside, held by the test as its
// committer would hold it.
TEST_F(FileGroupTest, ASecondCommitterOfAnySpellingLeavesTheFirstOnesJournalAlone) {
  kill_commit_after(5);
  const std::string journal = file_group_journal(anchor());
  const std::string journal_before = read_bytes(journal);
  const Files killed = files();
  {
    const HeldFile first = HeldFile::take(journal);
    ASSERT_TRUE(first.is_open());
    for (const char* spelling : {"a.sys", "A.SYS"}) {
      SCOPED_TRACE(spelling);
      {
        FileGroup second(dir.file(spelling), brief_wait());
        EXPECT_EQ(stage_and_commit(second), 0);
        EXPECT_EQ(last_error_number(), EBUSY);
        EXPECT_TRUE(second.met_another_committer());
      }
      EXPECT_EQ(tidy_file_group(dir.file(spelling), brief_wait()), 0);
      EXPECT_EQ(read_bytes(journal), journal_before);
      EXPECT_EQ(files(), killed);
    }
  }
  EXPECT_EQ(tidy_file_group(dir.file("A.SYS")), 1);
  EXPECT_EQ(files(), old_files());
}

// A commit takes moments: a step that meets another one running, whether
// before it looks at the group (the tidy) or when it would begin its own
// commit, waits for it to end and then goes on; one still running when the
// wait is up is left alone and the step fails, saying so.
TEST_F(FileGroupTest, AStepThatMeetsAnotherCommitRunningWaitsForItsEnd) {
  struct Case {
    const char* what;
    int ends_at;  // the pause of the step's wait that ends the other commit; 0 none
  };
  for (const Case& c : {Case{"it ends meanwhile", 3}, Case{"it outlasts the wait", 0}}) {
    SCOPED_TRACE(c.what);
    const bool ends = c.ends_at > 0;
    const int limit_ms = ends ? 10000 : 100;
    {
      SCOPED_TRACE("the tidy");
      put_old_files();
      OtherCommit other(anchor());
      ASSERT_TRUE(other.begin());
      EXPECT_EQ(tidy_file_group(anchor(), other.wait(limit_ms, c.ends_at)), ends ? 1 : 0);
      EXPECT_EQ(std::filesystem::exists(other.journal()), !ends);
      if (ends) {
        EXPECT_EQ(other.pauses(), c.ends_at);
      }
      other.end();
      EXPECT_EQ(files(), old_files());
    }
    {
      SCOPED_TRACE("the commit");
      put_old_files();
      OtherCommit other(anchor());
      ASSERT_TRUE(other.begin());
      {
        FileGroup group(anchor(), other.wait(limit_ms, c.ends_at));
        EXPECT_EQ(stage_and_commit(group), ends ? -1 : 0);
        EXPECT_EQ(group.met_another_committer(), !ends);
        if (!ends) {
          EXPECT_EQ(last_error_number(), EBUSY);
        }
      }
      EXPECT_GT(other.pauses(), 0);
      other.end();
      EXPECT_EQ(files(), ends ? new_files() : old_files());
    }
  }
}

// A journal in place that nobody holds was left by a commit that was
// killed: the commit that meets it settles it at once, as the tidy would,
// and then makes its own.
TEST_F(FileGroupTest, ACommitSettlesAKilledCommitsJournalWithoutWaiting) {
  kill_commit_after(5);
  int pauses = 0;
  {
    FileGroup group(anchor(), {10000, [&](int) { ++pauses; }});
    EXPECT_EQ(stage_and_commit(group), -1);
  }
  EXPECT_EQ(pauses, 0);
  EXPECT_EQ(files(), new_files());
}

// A commit names as targets only the anchor's own files, and as staged and
// kept-aside names only the group's own hidden files. A journal naming any
// other file, as a damaged or hand-made one can, is refused as unreadable
// and nothing is touched: a tidy would delete the file, or move another
// one over it, or move it over a target. Beside the group lie a user's
// notes, another project's header, and a project named after this one's
// header, "." and the suite's mark with six letters, with its journal, its
// reserved name and an old file its commit kept aside (all three named
// after ".a.sys.qv~backup" too).
TEST_F(FileGroupTest, AJournalNamingAFileThatIsNotTheGroupsIsRefused) {
  using Entries = std::vector<std::array<std::string, 3>>;  // target, staged, kept aside
  struct Case {
    const char* what;
    Entries entries;
  };
  const Case cases[] = {
      // The staged name gone: the commit counts as done, "a.set" would be
      // deleted as the old header.
      {"a project file as the old one kept aside", {{"a.sys", ".a.sys.qv~k3J9aQ.sys", "a.set"}}},
      // The staged name there: undone, "a.set" would go over the header.
      {"a project file staged", {{"a.sys", "a.set", ".a.sys.qv~k3J9aQ.old0"}}},
      {"a project file as the old one, undone", {{"a.sys", ".a.sys.qv~k3J9aQ.set", "a.set"}}},
      {"another group's hidden file", {{"a.sys", ".b.sys.qv~k3J9aQ.sys", ".a.sys.qv~k3J9aQ.old0"}}},
      {"the bare prefix", {{"a.sys", ".a.sys.qv~", ".a.sys.qv~k3J9aQ.old0"}}},
      {"the journal itself", {{"a.sys", ".a.sys.qv~k3J9aQ.set", ".A.sys.QV~JOURNAL"}}},
      // Undone, the other entry never in place: the notes would be deleted
      // as a new file that had no old one.
      {"a user's file as a target",
       {{"notes.txt", ".a.sys.qv~k3J9aQ.none", ""}, {"a.set", ".a.sys.qv~k3J9aQ.set", ""}}},
      // Undone: the kept-aside file would go over the other header.
      {"another project's header as a target", {{"other.sys", ".a.sys.qv~k3J9aQ.set", ".a.sys.qv~k3J9aQ.old0"}}},
      {"the nested project's header as a target",
       {{"a.sys.qv~backup.sys", ".a.sys.qv~k3J9aQ.set", ".a.sys.qv~k3J9aQ.old0"}}},
      // Done: the nested project's file would be deleted as the old header.
      {"the nested project's journal kept aside",
       {{"a.sys", ".a.sys.qv~k3J9aQ.sys", ".a.sys.qv~backup.sys.qv~journal"}}},
      {"the nested project's old file kept aside",
       {{"a.sys", ".a.sys.qv~k3J9aQ.sys", ".a.sys.qv~backup.sys.qv~Ab12Cd.old0"}}},
  };
  const Files not_its_own = {{"notes.txt", "notes"},
                             {"other.sys", "other header"},
                             {"a.sys.qv~backup.sys", "nested header"},
                             {".a.sys.qv~backup.sys.qv~journal", "nested journal"},
                             {".a.sys.qv~backup.sys.qv~Ab12Cd", ""},
                             {".a.sys.qv~backup.sys.qv~Ab12Cd.old0", "nested old header"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_old_files();
    for (const auto& [name, bytes] : not_its_own) dir.write(name, bytes);
    dir.write(".a.sys.qv~k3J9aQ.set", "staged");
    dir.write(".a.sys.qv~k3J9aQ.old0", "kept aside");
    dir.write(".a.sys.qv~journal", test::group_journal_bytes(c.entries));
    const Files before = files();
    EXPECT_EQ(tidy_file_group(anchor()), -1);
    EXPECT_EQ(last_error_number(), 0);
    EXPECT_EQ(files(), before);
  }
  // The same names under the prefix in another spelling, as a committer
  // given that spelling of the anchor names them, are the group's own.
  // Here a commit killed once its new ".set" was in place is finished.
  put_old_files();
  dir.write("a.set", "new set");
  dir.write(".A.SYS.qv~k3J9aQ.old1", "old set");
  dir.write(".A.SYS.qv~journal",
            test::group_journal_bytes({{"a.set", ".A.SYS.qv~k3J9aQ.set", ".A.SYS.qv~k3J9aQ.old1"}}));
  EXPECT_EQ(tidy_file_group(anchor()), 1);
  Files expected = old_files();
  expected["a.set"] = "new set";
  EXPECT_EQ(files(), expected);
}

// Targets are found again once the journal keeps others off: a file that
// another committer put in place meanwhile, spelled in another case, is the
// one replaced, and the project never holds two spellings of one file.
TEST(FileGroup, ATargetAnotherCommitterMadeMeanwhileIsTheOneReplaced) {
  TempFolder dir;
  {
    FileGroup group(dir.file("p.sys"));
    dir.write(std::filesystem::path(group.stage(dir.file("p.ctm"), ".ctm")).filename(), "ours");
    const RenameFault theirs(1, [&] { dir.write("P.CTM", "theirs"); });
    EXPECT_EQ(group.commit(), -1);
  }
  EXPECT_EQ(dir.names(), std::vector<std::string>{"P.CTM"});
  EXPECT_EQ(read_bytes(dir.file("P.CTM")), "ours");
}

// A target's spelling on disk is settled from the folder's listing when its
// exact name is not there: in a folder that cannot be listed (no memory, no
// right to read it) such a target fails the commit before anything moves,
// with the system's reason, rather than put "p.ctm" beside "P.CTM". A name
// there as given needs no listing.
TEST(FileGroup, ATargetWhoseSpellingCannotBeSettledFailsTheCommitBeforeAnythingMoves) {
  struct Case {
    const char* what;
    const char* old_ctm;  // the old ".ctm" as spelled on disk; null for none
    int error;
    int result;
  };
  const Case cases[] = {
      {"another spelling, the folder unreadable", "P.CTM", EACCES, 1},
      {"another spelling, no memory to list it", "P.CTM", ENOMEM, 1},
      {"none, the folder unreadable", nullptr, EACCES, 1},
      {"the name as given", "p.ctm", EACCES, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    dir.write("p.set", "old set");
    if (c.old_ctm) dir.write(c.old_ctm, "old ctm");
    {
      FileGroup group(dir.file("p.sys"));
      for (const char* suffix : {".set", ".ctm"})
        dir.write(std::filesystem::path(group.stage(dir.file(std::string("p") + suffix), suffix)).filename(),
                  std::string("new ") + (suffix + 1));
      const test::FolderListings unreadable(c.error);
      EXPECT_EQ(group.commit(), c.result);
      if (c.result >= 0) {
        EXPECT_EQ(last_error_number(), c.error);
      }
    }
    Files expected = {{"p.set", "old set"}};
    if (c.old_ctm) expected[c.old_ctm] = "old ctm";
    if (c.result < 0) expected = {{"p.set", "new set"}, {"p.ctm", "new ctm"}};
    Files found;
    for (const std::string& name : dir.names()) found[name] = read_bytes(dir.file(name));
    EXPECT_EQ(found, expected);
  }
}

// A committer whose plan is overtaken by another program (here one that
// spells the target anew before each of its journal's renames) plans again,
// three plans at most: one that holds by then commits, else the commit
// gives up as when another program is writing the group.
TEST(FileGroup, APlanOvertakenThreeTimesRunningGivesUp) {
  for (const int overtaken : {2, 3}) {
    SCOPED_TRACE(overtaken);
    TempFolder dir;
    dir.write("a.set", "old");
    {
      FileGroup group(dir.file("a.sys"), {50, sleep_ms});
      dir.write(std::filesystem::path(group.stage(dir.file("a.set"), ".set")).filename(), "new");
      const RenameFault theirs([&](int nth) {
        if (nth > overtaken) return;
        const bool lower = std::filesystem::exists(dir.file("a.set"));
        std::filesystem::remove(dir.file(lower ? "a.set" : "A.SET"));
        dir.write(lower ? "A.SET" : "a.set", "theirs");
      });
      const bool gives_up = overtaken == 3;
      EXPECT_EQ(group.commit(), gives_up ? 0 : -1);
      EXPECT_EQ(group.met_another_committer(), gives_up);
      EXPECT_EQ(theirs.renames(), gives_up ? 3 : 5);  // the journal's each time; then aside and in
    }
    const std::vector<std::string> names = dir.names();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(read_bytes(dir.file(names[0])), overtaken == 3 ? "theirs" : "new");
  }
}

// The most entries a journal may name are read: the commit it tells of is
// settled.
TEST_F(FileGroupTest, AJournalOfTheMostEntriesIsRead) {
  dir.write(".a.sys.qv~k3J9aQ.set", "staged");
  dir.write(".a.sys.qv~journal", test::group_journal_bytes(std::vector<std::array<std::string, 3>>(
                                  64, {"a.set", ".a.sys.qv~k3J9aQ.set", ""})));
  EXPECT_EQ(tidy_file_group(anchor()), 1);
  EXPECT_EQ(files(), old_files());
}

// A commit never writes a journal its tidy would refuse: a target that is
// not one of the anchor's own files, or a staged name that is not one of
// the group's hidden files, fails it before anything moves.
TEST_F(FileGroupTest, ACommitNamingAFileThatIsNotTheGroupsFailsBeforeAnythingMoves) {
  struct Case {
    const char* what;
    std::string target;
    std::string suffix;
    bool removal;
  };
  const Case cases[] = {
      {"a user's file", "notes.txt", ".txt", false},
      {"a nested project's header", "a.sys.backup.sys", ".sys", false},
      {"a user's file to delete", "notes.txt", "", true},
      {"a suffix without its dot", "a.set", "set", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_old_files();
    dir.write("notes.txt", "notes");
    dir.write("a.sys.backup.sys", "nested header");
    const Files before = files();
    {
      FileGroup group(anchor());
      dir.write(split(group.stage(dir.file("a.ctm"), ".ctm")), "new");
      if (c.removal) {
        group.stage_removal(dir.file(c.target));
      } else {
        dir.write(split(group.stage(dir.file(c.target), c.suffix)), "new");
      }
      EXPECT_EQ(group.commit(), 1);
      EXPECT_EQ(last_error_number(), EINVAL);
    }
    EXPECT_EQ(files(), before);
  }
}

TEST_F(FileGroupTest, AFolderToDeleteStaysWithoutFailingTheCommit) {
  std::filesystem::remove(dir.file("a.geom"));
  std::filesystem::create_directory(dir.file("a.geom"));
  dir.write("a.geom/inside", "kept");
  {
    FileGroup group(anchor());
    EXPECT_EQ(stage_and_commit(group), -1);
  }
  EXPECT_EQ(read_bytes(dir.file("a.geom/inside")), "kept");
  std::filesystem::remove_all(dir.file("a.geom"));
  Files expected = new_files();
  expected.erase("a.geom");
  EXPECT_EQ(files(), expected);
}

TEST_F(FileGroupTest, EveryStagedFileIsSyncedBeforeAnythingIsRenamed) {
  const std::string folder = std::filesystem::canonical(dir.path()).string();
  std::vector<std::string> staged;
  const SyncFault syncs;
  {
    // The first rename, the journal's, fails: nothing after it runs.
    const RenameFault fault(1, RenameFault::Effect::fail);
    FileGroup group(anchor());
    for (const char* suffix : kSuffixes) {
      const std::string path = group.stage(dir.file(std::string("a") + suffix), suffix);
      dir.write(split(path), "new");
      staged.push_back(folder + "/" + split(path));
    }
    EXPECT_EQ(group.commit(), 0);
  }
  for (const std::string& path : staged)
    EXPECT_NE(std::find(syncs.synced().begin(), syncs.synced().end(), path), syncs.synced().end()) << path;
  EXPECT_EQ(files(), old_files());
}

// A sync refused at any step before the commit is made fails it with the
// system's reason and says what it failed on: a staged file by its target,
// the journal's temporary file, the folder before and after the files
// move. A folder that cannot hold the group's files fails it on the
// folder. Past the commit point nothing fails it.
TEST_F(FileGroupTest, ACommitSaysWhatItFailedOn) {
  const std::string folder = std::filesystem::canonical(dir.path()).string();
  std::vector<std::string> synced;
  {
    const SyncFault syncs;
    FileGroup group(anchor());
    ASSERT_EQ(stage_and_commit(group), -1);
    synced = syncs.synced();
  }
  // The four staged files, the journal's temporary file, the folder before
  // and after the files move, and once more as the old files go.
  ASSERT_EQ(synced.size(), 8u);
  for (std::size_t n = 1; n <= synced.size(); ++n) {
    SCOPED_TRACE(n);
    put_old_files();
    FileGroup group(anchor());
    int result = 0;
    std::string failed;
    {
      const SyncFault fault(static_cast<int>(n));
      result = stage_and_commit(group);
      failed = fault.synced().back();
    }
    if (n == 8) {
      EXPECT_EQ(result, -1);
      continue;
    }
    EXPECT_EQ(last_error_number(), EIO);
    EXPECT_EQ(files(), after_a_failed_commit());
    if (n <= 4) {
      EXPECT_EQ(result, static_cast<int>(n) - 1);
      EXPECT_EQ(group.failed_on(), dir.file(std::string("a") + kSuffixes[n - 1]));
    } else if (n == 5) {
      EXPECT_EQ(failed.rfind(folder + "/.a.sys.qv~", 0), 0u) << failed;
      EXPECT_EQ(group.failed_on(), dir.file(split(failed)));
    } else {
      EXPECT_EQ(failed, folder);
      EXPECT_EQ(group.failed_on(), dir.path());
    }
  }
  FileGroup elsewhere(dir.file("gone/a.sys"));
  elsewhere.stage(dir.file("gone/a.set"), ".set");
  EXPECT_EQ(elsewhere.commit(), 0);
  EXPECT_EQ(elsewhere.failed_on(), dir.file("gone"));
}

// The descriptors this process has open.
long open_descriptors() { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); }

// A journal the disk does not take, for want of room or as its sync fails,
// fails the commit before anything moves, with the system's reason: every
// old file as it was, every staged file with its bytes under its staged
// name, and nothing of the journal left.
TEST_F(FileGroupTest, AJournalTheDiskDoesNotTakeFailsTheCommitBeforeAnythingMoves) {
  struct Case {
    const char* what;
    std::function<int(FileGroup&)> commit;  // under the fault
    int error;
  };
  const Case cases[] = {
      {"no room past its first bytes",
       [](FileGroup& group) {
         const test::FileSizeLimit room(8);
         return group.commit();
       },
       EFBIG},
      // The four staged files are synced first.
      {"its sync failing",
       [](FileGroup& group) {
         const SyncFault sync(static_cast<int>(std::size(kSuffixes)) + 1);
         return group.commit();
       },
       EIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_old_files();
    FileGroup group(anchor());
    stage_all(group);
    EXPECT_EQ(c.commit(group), 0);
    EXPECT_EQ(last_error_number(), c.error);
    EXPECT_EQ(files(), after_a_failed_commit());
  }
}

// Memory running out at any allocation of a commit, the stream of its
// journal's among them (a failure with a reason of its own), fails the
// commit as any failure before the first rename does: every old file as it
// was, every staged file with its bytes under its staged name, nothing of
// the journal left, and no descriptor kept open.
TEST_F(FileGroupTest, MemoryRunningOutAnywhereInACommitLeavesTheFilesAsAFailureDoes) {
  bool stream_failed = false;
  for (int64_t nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    put_old_files();
    FileGroup group(anchor());
    stage_all(group);
    const long descriptors = open_descriptors();
    int result = 0;
    bool failed = false;
    {
      test::FailingAllocations failing(nth);
      try {
        result = group.commit();
      } catch (const std::bad_alloc&) {
      }
      failed = failing.failed();
    }
    if (!failed) {
      EXPECT_EQ(result, -1);
      break;
    }
    if (result == 0 && last_error_number() == ENOMEM && last_error().starts_with("cannot write ")) stream_failed = true;
    EXPECT_EQ(open_descriptors(), descriptors);
    EXPECT_EQ(files(), after_a_failed_commit());
  }
  EXPECT_TRUE(stream_failed);
}

// A step that waits for another program's commit looks at the journal
// alone: the folder, with thousands of files beside the group (more than
// one read of its entries returns), is listed once a step, however long the
// wait. The tidy still finds the group's leftovers among them and leaves
// the rest.
TEST(FileGroup, AWaitListsTheFolderOnceAStepHoweverLongItLasts) {
  TempFolder dir;
  constexpr int kOtherFiles = 3000;
  for (int i = 0; i < kOtherFiles; ++i) dir.write("slice" + std::to_string(10000 + i) + ".bmp", "");
  const std::string anchor = dir.file("a.sys");
  dir.write("a.set", "old");
  for (const int looks : {2, 200}) {
    SCOPED_TRACE(looks);
    OtherCommit other(anchor);
    int pauses = 0;
    // The other commit ends at the last of `looks` pauses of the step.
    const GroupWait wait{10000, [&](int) {
                           if (++pauses == looks) other.end();
                         }};
    {
      SCOPED_TRACE("the tidy");
      dir.write(".a.sys.qv~k3J9aQ", "");
      dir.write(".a.sys.qv~k3J9aQ.set", "left");
      ASSERT_TRUE(other.begin());
      const test::FolderListings listings;
      EXPECT_EQ(tidy_file_group(anchor, wait), 1);
      EXPECT_EQ(listings.count(), 1);
      EXPECT_EQ(pauses, looks);
    }
    EXPECT_EQ(dir.names().size(), kOtherFiles + 1u);
    {
      SCOPED_TRACE("the commit");
      pauses = 0;
      ASSERT_TRUE(other.begin());
      FileGroup group(anchor, wait);
      dir.write(std::filesystem::path(group.stage(dir.file("a.set"), ".set")).filename(), "new");
      const test::FolderListings listings;
      EXPECT_EQ(group.commit(), -1);
      EXPECT_EQ(listings.count(), 1);
      EXPECT_EQ(pauses, looks);
    }
    EXPECT_EQ(read_bytes(dir.file("a.set")), "new");
    EXPECT_EQ(dir.names().size(), kOtherFiles + 1u);
  }
}

}  // namespace
}  // namespace qv
