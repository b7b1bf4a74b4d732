// A kept set put into its project: its results with the status they give
// the project in one commit, only into the model they came from and never
// over newer results, the true reason when a step is refused, and a placing
// cut short or met by a rebuild at any moment ending whole one way or the
// other.
#include "project/kept/kept_placing.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "kept_fixture.h"
#include "platform/child_process.h"
#include "platform/files/file_group.h"
#include "platform/last_error.h"
#include "support/child_run.h"
#include "support/other_commit.h"
#include "support/rename_fault.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::AnalysedProject;
using test::FileBytes;
using test::kept_folders;
using test::read_bytes;
using test::regular_files_in;

void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The project's result files with their bytes (the model's files aside).
FileBytes results_of(const AnalysedProject& p) {
  FileBytes results;
  for (const auto& [name, bytes] : regular_files_in(p.folder.path()))
    for (std::string_view extension : kResultExtensions)
      if (equals_ignoring_ascii_case(name, p.stem + std::string(extension))) results[name] = bytes;
  return results;
}

TEST(KeptPlacing, ASetGoesInWithTheStatusItGivesTheProject) {
  struct Case {
    const char* what;
    bool keep_restart;
    FileBytes handed_over;      // by extension
    FileBytes project_before;   // results the project holds, by name
    AfterPlacing after;
    FileBytes results_after;    // by name
    int32_t restart_status;     // COMP_RST once placed (-1: the header unchanged)
    int32_t partial_result;
  };
  const FileBytes run = test::kRunResults;
  FileBytes with_restart = run;
  with_restart.insert({{".rst", "new R"}, {".sol", "new O"}, {".shl", "new H"}});
  const FileBytes placed = {{"p.Bdsp", "new D"}, {"p.Bstr", "new S"}, {"p.log", "new log"}};
  FileBytes placed_with_restart = placed;
  placed_with_restart.insert({{"p.rst", "new R"}, {"p.sol", "new O"}, {"p.shl", "new H"}});
  const Case cases[] = {
      {"solved", false, run, {{"p.Bdsp", "old D"}, {"p.LOG", "old log"}}, {true, -1}, {{"p.Bdsp", "new D"}, {"p.Bstr", "new S"}, {"p.LOG", "new log"}}, 0, 0},
      {"solved, partial", false, run, {}, {true, 1}, placed, 0, 1},
      {"restart kept", true, with_restart, {}, {true, 0}, placed_with_restart, 1, 0},
      {"restart let go, an old one with it", false, with_restart, {{"p.rst", "old R"}}, {true, -1}, placed, 0, 0},
      {"no restart came: the old companions go", true, run, {{"p.sol", "old O"}, {"p.shl", "old H"}}, {true, -1},
       placed, 0, 0},
      {"an old restart stays when kept", true, run, {{"p.rst", "old R"}}, {true, -1},
       {{"p.Bdsp", "new D"}, {"p.Bstr", "new S"}, {"p.log", "new log"}, {"p.rst", "old R"}}, 1, 0},
      {"not marked", false, run, {}, {false, -1}, placed, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AnalysedProject p("p", c.keep_restart);
    for (const auto& entry : fs::directory_iterator(p.work.path())) fs::remove(entry.path());
    p.hand_over(c.handed_over);
    for (const auto& [name, bytes] : c.project_before) p.folder.write(name, bytes);
    const SysData header_before = p.header();
    ASSERT_TRUE(p.keep(c.after));
    ASSERT_EQ(p.place(p.sets().at(0)).placing, Placing::placed) << last_error();
    EXPECT_EQ(results_of(p), c.results_after);
    const SysData header = p.header();
    const SetData settings = p.settings();
    if (c.restart_status < 0) {
      EXPECT_EQ(std::vector<int32_t>(header.status, header.status + kSysStatusCount),
                std::vector<int32_t>(header_before.status, header_before.status + kSysStatusCount));
      EXPECT_EQ(settings.ready_flag, 1);
    } else {
      for (int component : {COMP_BDSP, COMP_BSTR, COMP_LOG}) EXPECT_EQ(header.status[component], 1);
      EXPECT_EQ(header.status[COMP_RST], c.restart_status);
      EXPECT_EQ(settings.ready_flag, 0);
    }
    EXPECT_EQ(settings.partial_result, c.partial_result);
    EXPECT_TRUE(kept_folders(p.folder.path()).empty());
  }
}

// What keeps a set from going in leaves the project and the set as they
// were, and says why: the failing file or journal named.
TEST(KeptPlacing, ASetThatCannotGoInLeavesEverythingAsItWasAndSaysWhy) {
  struct Case {
    const char* what;
    std::function<void(const AnalysedProject&, const std::string& kept)> change;
    Placing placing;
    std::string where;  // relative to the project's folder
    int error_number;
  };
  const Case cases[] = {
      {"a result added since", [](const AnalysedProject& p, const std::string&) { p.folder.write("p.rst", "R"); },
       Placing::newer_in_project, "", 0},
      {"a result rewritten in place since",
       [](const AnalysedProject& p, const std::string&) { p.folder.write("p.Bdsp", "newer D"); },
       Placing::newer_in_project, "", 0},
      {"the project rebuilt",
       [](const AnalysedProject& p, const std::string&) {
         fs::remove(p.file(".ctm"));
         p.folder.write("p.ctm", "another volume");
       },
       Placing::model_changed, "", 0},
      {"meshed anew", [](const AnalysedProject& p, const std::string&) { p.folder.write("p.geom", "new mesh"); },
       Placing::model_changed, "", 0},
      {"a set that does not say its model",
       [](const AnalysedProject&, const std::string& kept) {
         const std::string record = kept + "/" + std::string(kKeptRecordName);
         KeptRecord without = *read_kept_record(record);
         without.model.reset();
         ASSERT_TRUE(write_kept_record(record, without));
       },
       Placing::model_unknown, "", 0},
      {"a set whose model took no digests, a component copied since",
       [](const AnalysedProject& p, const std::string& kept) {
         const std::string record = kept + "/" + std::string(kKeptRecordName);
         KeptRecord identities_only = *read_kept_record(record);
         identities_only.model->contents = {};
         ASSERT_TRUE(write_kept_record(record, identities_only));
         const std::string volume = read_bytes(p.file(".ctm"));
         fs::remove(p.file(".ctm"));
         p.folder.write("p.ctm", volume);
       },
       Placing::model_unknown, "", 0},
      {"a kept file of another size",
       [](const AnalysedProject&, const std::string& kept) { write_file(kept + "/p.Bstr", "longer S"); },
       Placing::failed, "p_kept_20240131_090500/p.Bstr", 0},
      {"a kept file gone", [](const AnalysedProject&, const std::string& kept) { fs::remove(kept + "/p.log"); },
       Placing::failed, "p_kept_20240131_090500/p.log", ENOENT},
      {"the project gone", [](const AnalysedProject& p, const std::string&) { fs::remove(p.sys); }, Placing::failed,
       "p.sys", ENOENT},
      {"a journal that cannot be read",
       [](const AnalysedProject& p, const std::string&) { p.folder.write(".p.sys.qv~journal", "damaged"); },
       Placing::failed, ".p.sys.qv~journal", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AnalysedProject p;
    p.folder.write("p.Bdsp", "old D");
    const std::optional<std::string> kept = p.keep();
    ASSERT_TRUE(kept);
    c.change(p, *kept);
    const FileBytes project = regular_files_in(p.folder.path());
    const FileBytes set = regular_files_in(*kept);
    const std::vector<KeptResults> sets = p.sets();
    ASSERT_EQ(sets.size(), 1u);
    const PlacingOutcome outcome = p.place(sets[0]);
    EXPECT_EQ(outcome.placing, c.placing);
    EXPECT_EQ(outcome.where, c.where.empty() ? "" : p.folder.file(c.where));
    EXPECT_EQ(outcome.error_number, c.error_number);
    EXPECT_EQ(outcome.kept_file_changed, std::string(c.what) == "a kept file of another size");
    EXPECT_EQ(outcome.unsettled, std::string(c.what) == "a journal that cannot be read");
    EXPECT_EQ(regular_files_in(p.folder.path()), project);
    EXPECT_EQ(regular_files_in(*kept), set);
  }
}

// Runs `argv` (no shell) to its end; true when it exited with 0.
bool run(const std::vector<std::string>& argv) {
  const auto child = ChildProcess::start(argv, "", ChildProcess::Output::Discard);
  return child && child->wait(5) == 0;
}

// Empties `folder` and copies what `copy` put away back into it with `copy`.
void away_and_back(const std::string& folder, const std::function<bool(const std::string&, const std::string&)>& copy) {
  const test::TempFolder away;
  ASSERT_TRUE(copy(folder, away.path()));
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  ASSERT_TRUE(copy(away.path(), folder));
}

// The project's model files: each component, the header and the settings.
std::vector<std::string> model_files(const AnalysedProject& p) {
  std::vector<std::string> files = {p.sys, p.file(".set")};
  for (std::string_view extension : kModelExtensions) files.push_back(p.file(std::string(extension)));
  return files;
}

// `path` with its last byte changed, in place.
void change_last_byte(const std::string& path) {
  std::string bytes = read_bytes(path);
  bytes.back() = static_cast<char>(bytes.back() ^ 0x20);
  write_file(path, bytes);
}

// `path` replaced by a rename with a file of the same size and modification
// time that holds other bytes.
void replace_alike(const std::string& path) {
  std::string bytes = read_bytes(path);
  bytes.front() = static_cast<char>(bytes.front() ^ 0x20);
  const std::string other = path + ".other";
  write_file(other, bytes);
  fs::last_write_time(other, fs::last_write_time(path));
  fs::rename(other, path);
}

// A project whose files hold the bytes it held when the set was made is the
// model the results came from, whatever their inodes and times; any real
// change of a component, the header or the settings makes it another, a
// component replaced by one of the same size and time included. Results
// the project held then and holds again in another inode are no newer.
TEST(KeptPlacing, TheSameBytesAreTheSameModelAndAnyRealChangeIsAnother) {
  struct Case {
    std::string what;
    std::function<void(const AnalysedProject&)> change;
    Placing placing;
  };
  std::vector<Case> cases = {
      {"copied away and back by cp -a",
       [](const AnalysedProject& p) {
         away_and_back(p.folder.path(), [](const std::string& from, const std::string& to) {
           return run({"/bin/cp", "-a", from + "/.", to});
         });
       },
       Placing::placed},
      {"copied away and back by rsync -a",
       [](const AnalysedProject& p) {
         away_and_back(p.folder.path(), [](const std::string& from, const std::string& to) {
           return run({"/usr/bin/rsync", "-a", from + "/", to});
         });
       },
       Placing::placed},
      {"every model file rewritten with its bytes",
       [](const AnalysedProject& p) {
         for (const std::string& file : model_files(p)) {
           const std::string bytes = read_bytes(file);
           fs::remove(file);
           write_file(file, bytes);
         }
       },
       Placing::placed},
      {"a field of the header other than the status",
       [](const AnalysedProject& p) {
         SysData header = p.header();
         header.reserved[0] = 1;
         ASSERT_EQ(write_sys_file(p.sys, header), 1);
       },
       Placing::model_changed},
      {"a setting other than the flags and the floor's note",
       [](const AnalysedProject& p) {
         SetData settings = p.settings();
         settings.processor_count = 2;
         ASSERT_EQ(write_set_file(p.file(".set"), settings), 1);
       },
       Placing::model_changed},
  };
  for (std::string_view extension : {std::string_view(kExtSys), std::string_view(kExtSet)})
    cases.push_back({std::string(extension) + " replaced by one of the same size and time",
                     [extension](const AnalysedProject& p) { replace_alike(p.file(std::string(extension))); },
                     Placing::model_changed});
  for (std::string_view extension : kModelExtensions) {
    cases.push_back({std::string(extension) + " changed in place",
                     [extension](const AnalysedProject& p) { change_last_byte(p.file(std::string(extension))); },
                     Placing::model_changed});
    cases.push_back({std::string(extension) + " replaced by one of the same size and time",
                     [extension](const AnalysedProject& p) { replace_alike(p.file(std::string(extension))); },
                     Placing::model_changed});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AnalysedProject p;
    p.folder.write("p.Bdsp", "old D");
    ASSERT_TRUE(p.keep());
    c.change(p);
    const FileBytes project = regular_files_in(p.folder.path());
    EXPECT_EQ(p.place(p.sets().at(0)).placing, c.placing);
    if (c.placing == Placing::placed) {
      EXPECT_EQ(results_of(p), (FileBytes{{"p.Bdsp", "new D"}, {"p.Bstr", "new S"}, {"p.log", "new log"}}));
      EXPECT_TRUE(kept_folders(p.folder.path()).empty());
    } else {
      EXPECT_EQ(regular_files_in(p.folder.path()), project);
      EXPECT_EQ(kept_folders(p.folder.path()).size(), 1u);
    }
  }
}

// Another program's commit of a flag the model leaves aside, just before
// any rename of a placing: made before the placing's journal, it survives
// (the placing read the settings before it, and goes in at the next look);
// once the journal is there it waits, and the placing goes in whole.
TEST(KeptPlacing, AnotherProgramsFlagCommittedMeanwhileSurvivesThePlacing) {
  int renames = 0;
  {
    const AnalysedProject p;
    ASSERT_TRUE(p.keep({false, 1}));
    const test::RenameFault counter(0, test::RenameFault::Effect::fail);
    ASSERT_EQ(p.place(p.sets().at(0)).placing, Placing::placed);
    renames = counter.renames();
  }
  for (int n = 1; n <= renames; ++n) {
    SCOPED_TRACE(n);
    const AnalysedProject p;
    // Left as it is by the set's status: not marked solved.
    ASSERT_TRUE(p.keep({false, 1}));
    bool cleared = false;
    PlacingOutcome outcome;
    {
      const test::RenameFault theirs(n, [&] {
        FileGroup group(p.sys, GroupWait{0});
        SetData settings = p.settings();
        settings.ready_flag = 0;
        cleared = group.is_open() && write_set_file(group.stage(p.file(".set"), ".set"), settings) == 1 &&
                  group.commit() < 0;
      });
      outcome = p.place(p.sets().at(0));
    }
    if (outcome.placing != Placing::placed) {
      EXPECT_EQ(outcome.placing, Placing::busy);
      ASSERT_EQ(p.place(p.sets().at(0)).placing, Placing::placed);
    }
    EXPECT_EQ(p.settings().ready_flag, cleared ? 0 : 1);
    EXPECT_EQ(p.settings().partial_result, 1);
    EXPECT_EQ(results_of(p).size(), 3u);
    EXPECT_TRUE(kept_folders(p.folder.path()).empty());
  }
}

TEST(KeptPlacing, AnotherProgramsWriteIsWaitedForAsAsked) {
  const AnalysedProject p;
  ASSERT_TRUE(p.keep());
  test::OtherCommit other(p.sys);
  ASSERT_TRUE(other.begin());
  EXPECT_EQ(p.place(p.sets().at(0)).placing, Placing::busy);
  EXPECT_EQ(kept_folders(p.folder.path()).size(), 1u);
  EXPECT_FALSE(fs::exists(p.file(".Bdsp")));
  // A wait through which the write ends.
  EXPECT_EQ(p.place(p.sets().at(0), other.wait(10000, 2)).placing, Placing::placed);
  EXPECT_EQ(results_of(p).size(), 3u);
}

// A rebuild of the project, as another program commits it, new header,
// settings, volume and scan record with the old mesh and results gone.
// True when it went in; it waits for nobody.
bool rebuild(const AnalysedProject& p) {
  FileGroup group(p.sys, GroupWait{0});
  SysData header = new_project_sys_data();
  header.reserved[0] = 7;
  if (!group.is_open() || write_sys_file(group.stage(p.sys, ".sys"), header) != 1 ||
      write_set_file(group.stage(p.file(".set"), ".set"), new_project_set_data()) != 1)
    return false;
  write_file(group.stage(p.file(".ctm"), ".ctm"), "rebuilt volume");
  write_file(group.stage(p.file(".pai"), ".pai"), "rebuilt scan");
  for (const char* gone : {".geom", ".prop", ".Bdsp", ".Bstr", ".log"}) group.stage_removal(p.file(gone));
  return group.commit() < 0;
}

// True when the project is wholly the rebuild: its volume, no mesh, no
// results, and its own header and settings untouched.
bool is_rebuilt(const AnalysedProject& p) {
  const SysData header = p.header();
  const SetData settings = p.settings();
  return read_bytes(p.file(".ctm")) == "rebuilt volume" && !fs::exists(p.file(".geom")) && results_of(p).empty() &&
         header.reserved[0] == 7 && header.status[COMP_BDSP] == 0 && settings.ready_flag == 0;
}

// True when the project holds the run's results with their status and the
// old model, and no set is left.
bool holds_the_run(const AnalysedProject& p) {
  const SysData header = p.header();
  return results_of(p) == FileBytes{{"p.Bdsp", "new D"}, {"p.Bstr", "new S"}, {"p.log", "new log"}} &&
         header.status[COMP_BDSP] == 1 && header.status[COMP_LOG] == 1 && p.settings().ready_flag == 0 &&
         read_bytes(p.file(".geom")) == ".geom of p" && kept_folders(p.folder.path()).empty();
}

// A rebuild committed just before any rename of a placing is never partly
// undone: before the placing's journal it wins and the set stays; while
// the journal holds the project the rebuild is refused and the set goes in
// whole; after the placing the rebuild replaces it whole.
TEST(KeptPlacing, ARebuildAtAnyMomentOfAPlacingIsNeverPartlyUndone) {
  int renames = 0;
  {
    const AnalysedProject p;
    ASSERT_TRUE(p.keep());
    const test::RenameFault counter(0, test::RenameFault::Effect::fail);
    ASSERT_EQ(p.place(p.sets().at(0)).placing, Placing::placed);
    renames = counter.renames();
  }
  ASSERT_GT(renames, 5);
  for (int n = 1; n <= renames + 1; ++n) {
    SCOPED_TRACE(n);
    const AnalysedProject p;
    ASSERT_TRUE(p.keep());
    bool rebuilt = false;
    PlacingOutcome outcome;
    {
      const test::RenameFault theirs(n, [&] { rebuilt = rebuild(p); });
      outcome = p.place(p.sets().at(0));
    }
    if (n > renames) rebuilt = rebuild(p);
    if (outcome.placing == Placing::placed) {
      EXPECT_TRUE(rebuilt ? is_rebuilt(p) : holds_the_run(p));
    } else {
      EXPECT_EQ(outcome.placing, Placing::model_changed);
      EXPECT_TRUE(rebuilt && is_rebuilt(p));
      EXPECT_EQ(kept_folders(p.folder.path()).size(), 1u);
    }
  }
}

// A placing killed before or after any of its renames, and the next look:
// the results are there exactly once, in the project with their status, or
// in the set with the project as it was, which the next look then places.
TEST(KeptPlacing, APlacingKilledAnywhereEndsWholeAtTheNextLook) {
  using Effect = test::RenameFault::Effect;
  int renames = 0;
  {
    const AnalysedProject p;
    ASSERT_TRUE(p.keep());
    const test::RenameFault counter(0, Effect::fail);
    ASSERT_EQ(p.place(p.sets().at(0)).placing, Placing::placed);
    renames = counter.renames();
  }
  for (const Effect effect : {Effect::kill_before, Effect::kill}) {
    for (int n = 1; n <= renames; ++n) {
      SCOPED_TRACE(std::to_string(n) + (effect == Effect::kill ? " after" : " before"));
      const AnalysedProject p;
      p.folder.write("p.Bdsp", "old D");
      ASSERT_TRUE(p.keep());
      const FileBytes before = regular_files_in(p.folder.path());
      const int status = test::run_in_child([&] {
        const test::RenameFault fault(n, effect);
        p.place(p.sets().at(0));
        return 0;
      });
      ASSERT_TRUE(test::killed_by(status, SIGKILL));
      ASSERT_EQ(tidy_file_group(p.sys), 1);
      const std::vector<KeptResults> sets = p.sets();
      if (sets.empty()) {
        EXPECT_TRUE(holds_the_run(p));
        continue;
      }
      // The set whole, with the project as it was or, cut short after the
      // commit, holding the set already: the next look ends it.
      const FileBytes now = regular_files_in(p.folder.path());
      const FileBytes run = {{"p.Bdsp", "new D"}, {"p.Bstr", "new S"}, {"p.log", "new log"}};
      EXPECT_TRUE(now == before || results_of(p) == run);
      ASSERT_EQ(sets.size(), 1u);
      EXPECT_EQ(p.place(sets[0]).placing, Placing::placed) << last_error();
      EXPECT_TRUE(holds_the_run(p));
    }
  }
}

}  // namespace
}  // namespace qv
