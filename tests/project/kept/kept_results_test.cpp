// Results taken into custody as a kept set: the folder's name, a set that
// appears whole or not at all, whatever fails or whenever the maker dies,
// the sources that go only once the set is made, the sets found again from
// the folder alone, and what a dead maker left removed by the next look.
#include "project/kept/kept_results.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>

#include "kept_fixture.h"
#include "platform/last_error.h"
#include "support/child_run.h"
#include "support/file_size_limit.h"
#include "support/rename_fault.h"
#include "support/sync_fault.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::AnalysedProject;
using test::FileBytes;
using test::kept_folders;
using test::kept_results_in;
using test::kKeptTime;
using test::regular_files_in;
using test::time_of;

const FileBytes kKeptRun = {{"p.Bdsp", "new D"}, {"p.Bstr", "new S"}, {"p.log", "new log"}};

// The project's folder without the project's own files.
std::vector<std::string> beside_the_project(const AnalysedProject& p) {
  std::vector<std::string> names;
  for (const std::string& name : p.folder.names())
    if (name.rfind(p.stem + ".", 0) != 0) names.push_back(name);
  return names;
}

TEST(KeptResults, AKeepMakesAVisibleFolderNamedAfterTheProjectAndTheTime) {
  struct Case {
    const char* stem;
    std::string folder;  // the kept folder's name
  };
  const Case cases[] = {
      {"a", "a_kept_20240131_090500"},
      {".hidden", "hidden_kept_20240131_090500"},
      {"解析 1", "解析 1_kept_20240131_090500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stem);
    const AnalysedProject p(c.stem);
    const std::optional<std::string> kept = p.keep();
    ASSERT_TRUE(kept) << last_error();
    EXPECT_EQ(*kept, p.folder.file(c.folder));
    EXPECT_EQ(kept_results_in(*kept), (FileBytes{{std::string(c.stem) + ".Bdsp", "new D"},
                                                 {std::string(c.stem) + ".Bstr", "new S"},
                                                 {std::string(c.stem) + ".log", "new log"}}));
    // The results moved once the set was made, the log copied.
    EXPECT_EQ(regular_files_in(p.work.path()), (FileBytes{{"r.log", "new log"}}));
    // Nothing hidden is left beside the set.
    EXPECT_EQ(beside_the_project(p), std::vector<std::string>{c.folder});
  }
}

TEST(KeptResults, ANameTooLongForAFolderIsCutAtACharacter) {
  // "あ" is 3 bytes: 70 of them, 210 bytes, cut to 66 (198 bytes).
  std::string stem;
  for (int i = 0; i < 70; ++i) stem += "あ";
  const AnalysedProject p(stem);
  const std::optional<std::string> kept = p.keep();
  ASSERT_TRUE(kept) << last_error();
  EXPECT_EQ(fs::path(*kept).filename().string(), stem.substr(0, 198) + "_kept_20240131_090500");
  EXPECT_EQ(kept_results_in(*kept).count(stem + ".Bdsp"), 1u);
}

// Keeps in one second never share a folder, and a folder already there
// under the name (a user's, say) is never used.
TEST(KeptResults, AKeepInTheSameSecondTakesAFreshFolder) {
  const AnalysedProject p;
  fs::create_directory(p.folder.file("p_kept_20240131_090500"));
  p.folder.write("p_kept_20240131_090500/notes.txt", "mine");
  const std::optional<std::string> a = p.keep();
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, p.folder.file("p_kept_20240131_090500_2"));
  p.hand_over();
  const std::optional<std::string> b = p.keep();
  ASSERT_TRUE(b);
  EXPECT_EQ(*b, p.folder.file("p_kept_20240131_090500_3"));
  EXPECT_EQ(regular_files_in(p.folder.file("p_kept_20240131_090500")), (FileBytes{{"notes.txt", "mine"}}));
}

// A keep that cannot be made whole leaves nothing of itself and every
// source as it was: a copy that cannot be written, and each sync of a
// file, the record and the set's folder failing in turn.
TEST(KeptResults, AKeepThatFailsAnywhereLeavesNothingAndEverySource) {
  {
    SCOPED_TRACE("a copy cut short by a full disk");
    const AnalysedProject p;
    p.work.write("r.log", std::string(100000, 'L'));
    const FileBytes work = regular_files_in(p.work.path());
    {
      const test::FileSizeLimit limit(50000);
      EXPECT_FALSE(p.keep());
    }
    EXPECT_NE(last_error_number(), 0);
    EXPECT_TRUE(beside_the_project(p).empty());
    EXPECT_EQ(regular_files_in(p.work.path()), work);
  }
  // Each sync a keep makes fails in turn: the copy of the log, its three
  // files, the record's temporary file, the set's folder, and the project's
  // folder once the set has its name, which it gives back: a name a power
  // cut may take is no set to let the sources go for.
  int syncs = 0;
  {
    const AnalysedProject p;
    const test::SyncFault counter;
    ASSERT_TRUE(p.keep());
    const std::vector<std::string>& synced = counter.synced();
    syncs = static_cast<int>(std::find(synced.begin(), synced.end(), fs::canonical(p.folder.path()).string()) -
                             synced.begin()) + 1;
  }
  ASSERT_EQ(syncs, 7);
  for (int n = 1; n <= syncs; ++n) {
    SCOPED_TRACE(n);
    const AnalysedProject p;
    const FileBytes work = regular_files_in(p.work.path());
    {
      const test::SyncFault fault(n);
      EXPECT_FALSE(p.keep());
    }
    EXPECT_EQ(last_error_number(), EIO);
    EXPECT_TRUE(beside_the_project(p).empty());
    EXPECT_EQ(regular_files_in(p.work.path()), work);
  }
}

// A maker killed at any moment of a keep leaves no set or the whole set,
// never part of one, and every source: the renames of a keep are the
// copy's of the log, the record's and, last, the set folder's; the sources
// go after them. Once the record is written whole (its rename may yet be
// to come) the next look gives the set its name; what a maker killed
// before that left hidden goes with the next look.
TEST(KeptResults, AKeepKilledAnywhereLeavesNoSetOrTheWholeSet) {
  using Effect = test::RenameFault::Effect;
  int renames = 0;
  {
    const AnalysedProject p;
    const test::RenameFault counter(0, Effect::fail);
    ASSERT_TRUE(p.keep());
    renames = counter.renames();
  }
  ASSERT_EQ(renames, 3);
  for (const Effect effect : {Effect::kill_before, Effect::kill}) {
    for (int n = 1; n <= renames; ++n) {
      SCOPED_TRACE(std::to_string(n) + (effect == Effect::kill ? " after" : " before"));
      const AnalysedProject p;
      const FileBytes work = regular_files_in(p.work.path());
      const int status = test::run_in_child([&] {
        const test::RenameFault fault(n, effect);
        p.keep();
        return 0;
      });
      ASSERT_TRUE(test::killed_by(status, SIGKILL));
      const std::vector<KeptResults> sets = p.sets();
      const bool made = n >= 2;
      ASSERT_EQ(sets.size(), made ? 1u : 0u);
      if (made) {
        EXPECT_EQ(kept_results_in(sets[0].folder), kKeptRun);
      }
      // The sources are all there: the set was made, or was not.
      EXPECT_EQ(regular_files_in(p.work.path()), work);
      EXPECT_EQ(beside_the_project(p), made ? std::vector<std::string>{"p_kept_20240131_090500"}
                                            : std::vector<std::string>{});
    }
  }
}

// Received files written straight into the set; a set that cannot be
// made is revealed as it is, so that bytes that came whole never go.
TEST(KeptResults, FilesWrittenIntoASetAndOneRevealedAfterAFailure) {
  const AnalysedProject p;
  {
    KeptSetWriter set(p.sys, kKeptTime);
    ASSERT_TRUE(set.is_open());
    p.folder.write(fs::relative(set.file_path(kExtBdsp), p.folder.path()).string(), "got D");
    p.folder.write(fs::relative(set.file_path(kExtLog), p.folder.path()).string(), "got log");
    // Nothing visible before the set is made.
    EXPECT_TRUE(kept_folders(p.folder.path()).empty());
    const std::optional<std::string> kept = set.commit(model_stamp(p.sys), {true, -1});
    ASSERT_TRUE(kept) << last_error();
    EXPECT_EQ(kept_results_in(*kept), (FileBytes{{"p.Bdsp", "got D"}, {"p.log", "got log"}}));
    EXPECT_EQ(set.record().files.size(), 2u);
    fs::remove_all(*kept);
  }
  KeptSetWriter set(p.sys, kKeptTime);
  p.folder.write(fs::relative(set.file_path(kExtLog), p.folder.path()).string(), "got log");
  {
    const test::SyncFault fault(1);
    EXPECT_FALSE(set.commit(model_stamp(p.sys), {}));
  }
  const std::optional<std::string> left = set.reveal();
  ASSERT_TRUE(left) << last_error();
  EXPECT_EQ(*left, p.folder.file("p_kept_20240131_090500"));
  EXPECT_EQ(regular_files_in(*left), (FileBytes{{"p.log", "got log"}}));
  // Without a record it is no set: the user's.
  EXPECT_TRUE(p.sets().empty());
  EXPECT_TRUE(fs::exists(*left));
}

// The sets are found from the folder's listing alone, oldest first; a
// folder is one only when it is no link and its record reads and names
// the project.
TEST(KeptResults, SetsAreFoundFromTheFolderAloneOldestFirst) {
  const AnalysedProject p;
  const std::optional<std::string> older = p.keep({}, time_of(2024, 1, 31, 9, 5, 0));
  p.hand_over();
  // Named for an earlier time, kept later.
  const std::optional<std::string> newer = p.keep({}, time_of(2023, 1, 1, 0, 0, 0));
  ASSERT_TRUE(older && newer);
  // Not sets: a hidden folder, a link to a set, a folder without a record,
  // one whose record names another project, and one of another name.
  fs::copy(*older, p.folder.file(".p_kept_20240101_000000"));
  fs::create_directory_symlink(*older, p.folder.file("p_kept_20240202_000000"));
  fs::create_directory(p.folder.file("p_kept_20240303_000000"));
  fs::copy(*older, p.folder.file("p_kept_20240404_000000"));
  KeptRecord other = *read_kept_record(*older + "/" + std::string(kKeptRecordName));
  other.project_name = "b.sys";
  ASSERT_TRUE(write_kept_record(p.folder.file("p_kept_20240404_000000/") + std::string(kKeptRecordName), other));
  fs::copy(*older, p.folder.file("results_20240505"));

  std::vector<std::string> found;
  for (const KeptResults& set : p.sets()) found.push_back(set.folder);
  EXPECT_EQ(found, (std::vector<std::string>{*older, *newer}));
  // The project's name in another case finds them too.
  EXPECT_EQ(find_kept_results(p.folder.file("P.SYS"), FolderNames(p.folder.path())).size(), 2u);
}

// A look removes the hidden folders of the project's sets that nobody
// holds (a maker or a discard that died), with the set's files in them;
// one a live maker holds, and anything else, stays.
TEST(KeptResults, ALookRemovesWhatADeadMakerLeftAndNothingElse) {
  const AnalysedProject p;
  KeptSetWriter live(p.sys, kKeptTime);
  ASSERT_TRUE(live.is_open());
  p.folder.write(fs::relative(live.file_path(kExtBdsp), p.folder.path()).string(), "coming");
  const std::string making = fs::path(live.file_path(kExtBdsp)).parent_path().filename().string();
  // Left by dead programs: a set being made, one being given up (with a
  // user's file in it), with the temporary files of a copy and a record.
  for (const std::string name : {".p_kept_20240101_000000.qv~new-Ab12Cd", ".p_kept_20240102_000000.qv~gone-Zz99aa"}) {
    fs::create_directory(p.folder.file(name));
    p.folder.write(name + "/p.Bdsp", "D");
    p.folder.write(name + "/p.LOG", "log");
    p.folder.write(name + "/" + std::string(kKeptRecordName), "record");
    p.folder.write(name + "/." + std::string(kKeptRecordName) + ".qv~Ab12Cd", "part of a record");
    p.folder.write(name + "/.p.log.qv~Ab12Cd", "part of a log");
  }
  p.folder.write(".p_kept_20240102_000000.qv~gone-Zz99aa/notes.txt", "mine");
  // Not the project's: another project's, a user's hidden folder, and one
  // that is no set's name.
  for (const std::string name : {".q_kept_20240101_000000.qv~new-Ab12Cd", ".p_kept_mine", ".p_kept_1.qv~new-Ab12C!"}) {
    fs::create_directory(p.folder.file(name));
    p.folder.write(name + "/p.Bdsp", "D");
  }
  EXPECT_TRUE(p.sets().empty());
  std::vector<std::string> staying = {".p_kept_1.qv~new-Ab12C!", ".p_kept_20240102_000000.qv~gone-Zz99aa",
                                      ".p_kept_mine", ".q_kept_20240101_000000.qv~new-Ab12Cd", making};
  std::sort(staying.begin(), staying.end());
  EXPECT_EQ(beside_the_project(p), staying);
  EXPECT_EQ(regular_files_in(p.folder.file(".p_kept_20240102_000000.qv~gone-Zz99aa")),
            (FileBytes{{"notes.txt", "mine"}}));
  EXPECT_EQ(regular_files_in(p.folder.file(making)), (FileBytes{{"p.Bdsp", "coming"}}));
}

// A set given up is hidden at once, then emptied: a user's file in it
// stays, under the hidden name, for the user to find.
TEST(KeptResults, ASetGivenUpIsHiddenFirst) {
  const AnalysedProject p;
  const std::optional<std::string> kept = p.keep();
  ASSERT_TRUE(kept);
  const std::vector<KeptResults> sets = p.sets();
  ASSERT_EQ(sets.size(), 1u);
  {
    // Killed right after the folder was hidden: no set is left.
    const int status = test::run_in_child([&] {
      const test::RenameFault fault(1, test::RenameFault::Effect::kill);
      discard_kept_results(sets[0]);
      return 0;
    });
    ASSERT_TRUE(test::killed_by(status, SIGKILL));
  }
  EXPECT_TRUE(kept_folders(p.folder.path()).empty());
  EXPECT_TRUE(p.sets().empty());
  EXPECT_TRUE(beside_the_project(p).empty());

  p.hand_over();
  const std::optional<std::string> again = p.keep();
  ASSERT_TRUE(again);
  p.folder.write(fs::path(*again).filename().string() + "/notes.txt", "mine");
  ASSERT_TRUE(discard_kept_results(p.sets().at(0)));
  const std::vector<std::string> left = beside_the_project(p);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind(".p_kept_20240131_090500.qv~gone-", 0), 0u);
  EXPECT_EQ(regular_files_in(p.folder.file(left[0])), (FileBytes{{"notes.txt", "mine"}}));
}

}  // namespace
}  // namespace qv
