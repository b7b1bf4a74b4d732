// Results kept beside their project and placed later: the kept folder's
// name and making, the record read as outside input, the sets found again
// from the folder alone, and the placing that never replaces newer results
// and removes only what the keep made.
#include "project/kept/kept_results.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "project/kept/kept_record.h"
#include "platform/last_error.h"
#include "support/file_size_limit.h"
#include "support/kept_folders.h"
#include "support/other_commit.h"
#include "support/rename_fault.h"
#include "support/temp_folder.h"
#include "support/truncation_sweep.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::FileBytes;
using test::kept_folders;
using test::kept_results_in;
using test::read_bytes;
using test::TempFolder;

constexpr AfterPlacing kAfter{true, 1};

std::tm time_of(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}
const std::tm kTime = time_of(2024, 1, 31, 9, 5, 0);

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A project "<name>" (its ".sys" path given) with its header, and results
// handed over in a work folder of their own.
struct Handover {
  explicit Handover(const std::string& sys_name = "a.sys") : sys(project.write(sys_name, "header")) { hand_over(); }

  // The results of a run, in the work folder.
  void hand_over() const {
    for (const auto& [name, bytes] : FileBytes{{"r.Bdsp", "new D"}, {"r.Bstr", "new S"}, {"r.log", "new log"}})
      work.write(name, bytes);
  }

  // The results to keep: the result files moved, the log copied.
  std::vector<ResultToKeep> results() const {
    return {{work.file("r.log"), kExtLog, false}, {work.file("r.Bdsp"), kExtBdsp, true},
            {work.file("r.Bstr"), kExtBstr, true}};
  }

  std::optional<std::string> keep(const std::tm& time = kTime) const {
    return keep_results(sys, results(), held_results(sys), kAfter, time);
  }

  TempFolder project, work;
  std::string sys;
};

TEST(KeptResults, KeepMakesAVisibleFolderNamedAfterTheProjectAndTheTime) {
  struct Case {
    const char* sys_name;
    std::string folder;  // the kept folder's name
  };
  const Case cases[] = {
      {"a.sys", "a_kept_20240131_090500"},
      {".hidden.sys", "hidden_kept_20240131_090500"},
      {"解析 1.sys", "解析 1_kept_20240131_090500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sys_name);
    const Handover h(c.sys_name);
    const std::optional<std::string> kept = h.keep();
    ASSERT_TRUE(kept) << last_error();
    EXPECT_EQ(*kept, h.project.file(c.folder));
    const std::string base = std::string(c.sys_name).substr(0, std::string(c.sys_name).size() - 4);
    EXPECT_EQ(kept_results_in(*kept), (FileBytes{{base + ".Bdsp", "new D"}, {base + ".Bstr", "new S"},
                                                 {base + ".log", "new log"}}));
    // The results moved, the log copied.
    EXPECT_EQ(test::regular_files_in(h.work.path()), (FileBytes{{"r.log", "new log"}}));
  }
}

TEST(KeptResults, ANameTooLongForAFolderIsCutAtACharacter) {
  // "あ" is 3 bytes: 70 of them, 210 bytes, cut to 66 (198 bytes).
  std::string stem;
  for (int i = 0; i < 70; ++i) stem += "あ";
  const Handover h(stem + ".sys");
  const std::optional<std::string> kept = h.keep();
  ASSERT_TRUE(kept) << last_error();
  EXPECT_EQ(fs::path(*kept).filename().string(), stem.substr(0, 198) + "_kept_20240131_090500");
  EXPECT_EQ(kept_results_in(*kept).count(stem + ".Bdsp"), 1u);
}

// Keeps in one second never share a folder, and a folder already there
// under the name (a user's, say) is never used.
TEST(KeptResults, AKeepInTheSameSecondTakesAFreshFolder) {
  const Handover first;
  fs::create_directory(first.project.file("a_kept_20240131_090500"));
  first.project.write("a_kept_20240131_090500/notes.txt", "mine");
  const std::optional<std::string> a = first.keep();
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, first.project.file("a_kept_20240131_090500_2"));
  first.hand_over();
  const std::optional<std::string> b = first.keep();
  ASSERT_TRUE(b);
  EXPECT_EQ(*b, first.project.file("a_kept_20240131_090500_3"));
  EXPECT_EQ(test::regular_files_in(first.project.file("a_kept_20240131_090500")),
            (FileBytes{{"notes.txt", "mine"}}));
}

// A keep that cannot be made whole leaves nothing of itself and every
// source as it was: here the copy of the log cannot be written.
TEST(KeptResults, AKeepThatFailsLeavesNothingAndEverySource) {
  const Handover h;
  h.work.write("r.log", std::string(100000, 'L'));
  const FileBytes work = test::regular_files_in(h.work.path());
  {
    const test::FileSizeLimit limit(50000);
    EXPECT_FALSE(h.keep());
  }
  EXPECT_NE(last_error_number(), 0);
  EXPECT_EQ(h.project.names(), std::vector<std::string>{"a.sys"});
  EXPECT_EQ(test::regular_files_in(h.work.path()), work);
}

KeptRecord sample_record() {
  KeptRecord record;
  record.project_name = "p.sys";
  record.kept_ns = 1706691900123456789;
  record.after = {true, 0};
  record.files = {{0, 5}, {1, 7}, {5, 0}};
  record.held[0] = FileIdentity{64769, 1234567, 5, 1706691800000000001};
  record.held[5] = FileIdentity{64769, 7654321, 0, 1706691700000000002};
  return record;
}

TEST(KeptRecord, ReadsBackWhatWasWrittenAndRefusesEveryPrefix) {
  TempFolder dir;
  const KeptRecord record = sample_record();
  ASSERT_TRUE(write_kept_record(dir.file("r"), record));
  EXPECT_EQ(read_kept_record(dir.file("r")), record);
  test::expect_every_prefix_refused(read_bytes(dir.file("r")), [](const std::string& path) {
    return read_kept_record(path) ? 1 : -1;
  });
}

// Every field outside what a keep writes refuses the record whole.
TEST(KeptRecord, AFieldOutOfRangeRefusesTheRecord) {
  const std::function<void(KeptRecord&)> damages[] = {
      [](KeptRecord& r) { r.project_name = "../p.sys"; },
      [](KeptRecord& r) { r.project_name = ".."; },
      [](KeptRecord& r) { r.project_name = std::string(256, 'p'); },
      [](KeptRecord& r) { r.project_name = std::string(251, 'p') + ".sys"; },  // its results' names too long
      [](KeptRecord& r) { r.after.partial_result = 2; },
      [](KeptRecord& r) { r.after.partial_result = -2; },
      [](KeptRecord& r) { r.files.clear(); },
      [](KeptRecord& r) { r.files = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 1}}; },
      [](KeptRecord& r) { r.files = {{1, 1}, {0, 1}}; },
      [](KeptRecord& r) { r.files = {{1, 1}, {1, 1}}; },
      [](KeptRecord& r) { r.files = {{6, 1}}; },
      [](KeptRecord& r) { r.files = {{-1, 1}}; },
      [](KeptRecord& r) { r.files = {{0, -1}}; },
  };
  TempFolder dir;
  for (std::size_t i = 0; i < std::size(damages); ++i) {
    SCOPED_TRACE(i);
    KeptRecord record = sample_record();
    damages[i](record);
    ASSERT_TRUE(write_kept_record(dir.file("r"), record));
    EXPECT_FALSE(read_kept_record(dir.file("r")));
  }
  // Byte-level damage: the magic, a flag of 2, an absent result with an
  // identity, a byte left over. Offsets: magic 0, time 8, name 16 (4 + 5),
  // mark-solved 25.
  ASSERT_TRUE(write_kept_record(dir.file("r"), sample_record()));
  const std::string good = read_bytes(dir.file("r"));
  // The second held result (absent) begins 16 bytes before the last three.
  const std::size_t second_held = good.size() - 6 * 36 + 36;
  const std::pair<std::size_t, char> bytes[] = {{0, 'X'}, {25, 2}, {second_held, 2}, {second_held + 4, 1}};
  for (const auto& [at, value] : bytes) {
    SCOPED_TRACE(at);
    std::string damaged = good;
    damaged[at] = value;
    dir.write("r", damaged);
    EXPECT_FALSE(read_kept_record(dir.file("r")));
  }
  dir.write("r", good + "x");
  EXPECT_FALSE(read_kept_record(dir.file("r")));
  // A link is not taken for the record it points at.
  dir.write("good", good);
  fs::create_symlink(dir.file("good"), dir.file("link"));
  EXPECT_TRUE(read_kept_record(dir.file("good")));
  EXPECT_FALSE(read_kept_record(dir.file("link")));
}

// The sets are found from the folder's listing alone, oldest first; a
// folder is one only when it is no link and its record reads and names
// the project.
TEST(KeptResults, SetsAreFoundFromTheFolderAloneOldestFirst) {
  const Handover h;
  const std::optional<std::string> older = h.keep(time_of(2024, 1, 31, 9, 5, 0));
  h.hand_over();
  // Named for an earlier time, kept later.
  const std::optional<std::string> newer = h.keep(time_of(2023, 1, 1, 0, 0, 0));
  ASSERT_TRUE(older && newer);
  // Not sets: a hidden folder, a link to a set, a folder without a record,
  // one whose record names another project, and one of another name.
  fs::copy(*older, h.project.file(".a_kept_20240101_000000"));
  fs::create_directory_symlink(*older, h.project.file("a_kept_20240202_000000"));
  fs::create_directory(h.project.file("a_kept_20240303_000000"));
  fs::copy(*older, h.project.file("a_kept_20240404_000000"));
  KeptRecord other = *read_kept_record(*older + "/" + std::string(kKeptRecordName));
  other.project_name = "b.sys";
  ASSERT_TRUE(write_kept_record(h.project.file("a_kept_20240404_000000/") + std::string(kKeptRecordName), other));
  fs::copy(*older, h.project.file("results_20240505"));

  std::vector<std::string> found;
  for (const KeptResults& set : find_kept_results(h.sys)) found.push_back(set.folder);
  EXPECT_EQ(found, (std::vector<std::string>{*older, *newer}));
  // The project's name in another case finds them too.
  EXPECT_EQ(find_kept_results(h.project.file("A.SYS")).size(), 2u);
}

// Placing puts the set in as one group, then removes the record and the
// kept files, and the folder only when nothing else is in it.
TEST(KeptResults, PlacingPutsTheSetInAndRemovesOnlyWhatTheKeepMade) {
  for (const bool user_file : {false, true}) {
    SCOPED_TRACE(user_file ? "a user's file in the folder" : "only the keep's files");
    const Handover h;
    h.project.write("a.Bdsp", "old D");
    h.project.write("a.LOG", "old log");
    const std::optional<std::string> kept = h.keep();
    ASSERT_TRUE(kept);
    if (user_file) h.project.write(fs::path(*kept).filename().string() + "/notes.txt", "mine");
    const std::vector<KeptResults> sets = find_kept_results(h.sys);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].record.after, kAfter);
    ASSERT_EQ(place_kept_results(h.sys, sets[0]), Placing::placed) << last_error();
    EXPECT_EQ(test::regular_files_in(h.project.path()),
              (FileBytes{{"a.sys", "header"}, {"a.Bdsp", "new D"}, {"a.Bstr", "new S"}, {"a.LOG", "new log"}}));
    if (user_file)
      EXPECT_EQ(test::regular_files_in(*kept), (FileBytes{{"notes.txt", "mine"}}));
    else
      EXPECT_FALSE(fs::exists(*kept));
    EXPECT_TRUE(find_kept_results(h.sys).empty());
  }
}

// What keeps a set from going in leaves the project and the set as they
// were: results changed since it was kept, another program writing the
// project, a kept file that is not the one kept, a project gone.
TEST(KeptResults, ASetThatCannotGoInLeavesEverythingAsItWas) {
  struct Case {
    const char* what;
    std::function<void(const Handover&, const std::string& kept)> change;
    Placing placing;
  };
  const Case cases[] = {
      {"a result added since", [](const Handover& h, const std::string&) { h.project.write("a.rst", "R"); },
       Placing::newer_in_project},
      {"a result rewritten in place since",
       [](const Handover& h, const std::string&) { write_file(h.project.file("a.Bdsp"), "newer D"); },
       Placing::newer_in_project},
      {"a kept file of another size",
       [](const Handover&, const std::string& kept) { write_file(kept + "/a.Bstr", "longer S"); }, Placing::failed},
      {"a kept file gone", [](const Handover&, const std::string& kept) { fs::remove(kept + "/a.log"); },
       Placing::failed},
      {"the project gone", [](const Handover& h, const std::string&) { fs::remove(h.sys); }, Placing::failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Handover h;
    h.project.write("a.Bdsp", "old D");
    const std::optional<std::string> kept = h.keep();
    ASSERT_TRUE(kept);
    c.change(h, *kept);
    const FileBytes project = test::regular_files_in(h.project.path());
    const FileBytes set = test::regular_files_in(*kept);
    EXPECT_EQ(place_kept_results(h.sys, find_kept_results(h.sys).at(0)), c.placing);
    EXPECT_EQ(test::regular_files_in(h.project.path()), project);
    EXPECT_EQ(test::regular_files_in(*kept), set);
  }
}

// Another program's write of the project in the instant before the commit
// (here just before its journal goes in place) wins over the set: the
// results are compared again once the journal keeps other writers off.
TEST(KeptResults, AWriteOfTheProjectJustBeforeTheCommitWins) {
  const Handover h;
  h.project.write("a.Bdsp", "old D");
  const std::optional<std::string> kept = h.keep();
  ASSERT_TRUE(kept);
  const FileBytes set = test::regular_files_in(*kept);
  {
    const test::RenameFault theirs(1, [&] { write_file(h.project.file("a.Bdsp"), "newer D"); });
    EXPECT_EQ(place_kept_results(h.sys, find_kept_results(h.sys).at(0)), Placing::newer_in_project);
    EXPECT_EQ(theirs.renames(), 1);  // the journal's: nothing moved
  }
  EXPECT_EQ(test::regular_files_in(h.project.path()), (FileBytes{{"a.sys", "header"}, {"a.Bdsp", "newer D"}}));
  EXPECT_EQ(test::regular_files_in(*kept), set);
}

TEST(KeptResults, AnotherProgramWritingTheProjectIsNotWaitedFor) {
  const Handover h;
  const std::optional<std::string> kept = h.keep();
  ASSERT_TRUE(kept);
  test::OtherCommit other(h.sys);
  ASSERT_TRUE(other.begin());
  EXPECT_EQ(place_kept_results(h.sys, find_kept_results(h.sys).at(0)), Placing::busy);
  EXPECT_EQ(h.project.names(), (std::vector<std::string>{".a.sys.qv~journal", "a.sys", "a_kept_20240131_090500"}));
  other.end();
  EXPECT_EQ(place_kept_results(h.sys, find_kept_results(h.sys).at(0)), Placing::placed);
}

}  // namespace
}  // namespace qv
