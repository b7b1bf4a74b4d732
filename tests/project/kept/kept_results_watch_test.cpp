// Results handed over and kept sets as the programs' watch handles them:
// the set made and placed at once or kept with why, the newest set of a
// project first, a set left told once and not tried again until the
// project or the set changes, one listing of the folder a look, and the
// watched projects found again by the program's next run.
#include "project/kept/kept_results_watch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/files/project_settle.h"
#include "common/language/localize.h"
#include "common/language/system_reasons.h"
#include "kept_fixture.h"
#include "platform/system.h"
#include "project/kept/kept_watch_list.h"
#include "support/folder_listings.h"
#include "support/other_commit.h"
#include "support/child_run.h"
#include "support/sync_fault.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using Kind = KeptNotice::Kind;
using End = HandoverOutcome::End;
using test::AnalysedProject;
using test::FileBytes;
using test::kept_folders;
using test::read_bytes;
using test::time_of;

std::vector<Kind> kinds_of(const std::vector<KeptNotice>& notices) {
  std::vector<Kind> kinds;
  for (const KeptNotice& notice : notices) kinds.push_back(notice.kind);
  return kinds;
}

std::string left_text(std::string_view why, const std::string& folder) {
  return std::string(why) + "\n" + folder + "\n" + std::string(kKeptFolderIsYoursText);
}

Localize english() {
  Localize localize;
  localize.AddMessages(kKeptResultsMessages);
  return localize;
}

// Hands the run's results over as a program does: the project watched,
// the set made, then placed waiting as `wait` says.
HandoverOutcome hand_over(KeptResultsWatch& watch, const AnalysedProject& p, const std::optional<ModelStamp>& model,
                          const GroupWait& wait = GroupWait{0}, const Localize& localize = Localize()) {
  watch.watch(p.sys);
  KeptSetWriter set(p.sys, test::kKeptTime);
  for (const ResultToKeep& result : p.results()) EXPECT_TRUE(set.take(result));
  return watch.hand_over(p.sys, set, model, {true, -1}, wait, kChangedAfterAnalysisText, true, localize);
}

TEST(KeptResultsWatch, HandedOverResultsArePlacedAtOnceOrKeptWithWhy) {
  {
    SCOPED_TRACE("placed");
    const AnalysedProject p;
    KeptResultsWatch watch;
    const HandoverOutcome outcome = hand_over(watch, p, model_stamp(p.sys));
    EXPECT_EQ(outcome.end, End::placed);
    EXPECT_EQ(read_bytes(p.file(".Bdsp")), "new D");
    EXPECT_EQ(p.header().status[COMP_BDSP], 1);
    EXPECT_TRUE(kept_folders(p.folder.path()).empty());
  }
  {
    SCOPED_TRACE("another program writing the project past the wait");
    const AnalysedProject p;
    test::OtherCommit other(p.sys);
    ASSERT_TRUE(other.begin());
    KeptResultsWatch watch;
    const HandoverOutcome outcome = hand_over(watch, p, model_stamp(p.sys), other.wait(50));
    EXPECT_EQ(outcome.end, End::kept);
    EXPECT_TRUE(outcome.placed_later);
    EXPECT_EQ(outcome.folder, p.folder.file("p_kept_20240131_090500"));
    EXPECT_EQ(outcome.text, std::string(kResultsKeptText) + "\n" + outcome.folder + "\n" +
                                std::string(kProjectWrittenNowText) + "\n" + std::string(kKeptPlacedLaterText));
    // The next look once the write is over puts them in.
    other.end();
    EXPECT_EQ(kinds_of(watch.place_watched(Localize())), std::vector<Kind>{Kind::placed});
    EXPECT_EQ(read_bytes(p.file(".Bdsp")), "new D");
  }
  {
    SCOPED_TRACE("the project changed after the analysis began");
    const AnalysedProject p;
    const ModelStamp analysed = model_stamp(p.sys);
    p.folder.write("p.geom", "meshed anew");
    KeptResultsWatch watch;
    const HandoverOutcome outcome = hand_over(watch, p, analysed, GroupWait{0}, english());
    EXPECT_EQ(outcome.end, End::kept);
    EXPECT_FALSE(outcome.placed_later);
    EXPECT_EQ(outcome.text, "The project changed after its analysis began: the results were kept in this folder:\n" +
                                outcome.folder + "\n" +
                                "This folder holds the results of an earlier analysis and is left to you: delete it, "
                                "or copy the results into the project by hand.");
    EXPECT_FALSE(fs::exists(p.file(".Bdsp")));
    // Told once: the next look says nothing, nor a look of the next run.
    EXPECT_TRUE(watch.place_watched(Localize()).empty());
    EXPECT_TRUE(KeptResultsWatch().place(p.sys, Localize()).empty());
  }
  {
    SCOPED_TRACE("a model nobody noted");
    const AnalysedProject p;
    KeptResultsWatch watch;
    const HandoverOutcome outcome = hand_over(watch, p, std::nullopt);
    EXPECT_EQ(outcome.end, End::kept);
    EXPECT_EQ(outcome.text, left_text(kKeptModelUnknownText, outcome.folder));
  }
  {
    SCOPED_TRACE("the set cannot be made: the results stay where they were");
    const AnalysedProject p;
    KeptResultsWatch watch;
    const FileBytes work = test::regular_files_in(p.work.path());
    HandoverOutcome outcome;
    watch.watch(p.sys);
    KeptSetWriter set(p.sys, test::kKeptTime);
    for (const ResultToKeep& result : p.results()) ASSERT_TRUE(set.take(result));
    {
      const test::SyncFault fault(1);
      outcome = watch.hand_over(p.sys, set, model_stamp(p.sys), {}, GroupWait{0}, kChangedAfterAnalysisText, false,
                                Localize());
    }
    EXPECT_EQ(outcome.end, End::not_kept);
    EXPECT_EQ(outcome.folder, "");
    EXPECT_EQ(outcome.text.rfind(std::string(kResultsNotKeptText) + "\n" + p.folder.path() + ": ", 0), 0u)
        << outcome.text;
    EXPECT_EQ(test::regular_files_in(p.work.path()), work);
    EXPECT_TRUE(kept_folders(p.folder.path()).empty());
  }
}

TEST(KeptResultsWatch, TheNewestSetGoesInWithTheStatusAndTheOlderIsLeftToldOnce) {
  const AnalysedProject p;
  const std::optional<std::string> older = p.keep({true, 0}, time_of(2024, 1, 1, 0, 0, 1));
  p.hand_over({{".Bdsp", "newer D"}, {".Bstr", "newer S"}, {".log", "newer log"}});
  const std::optional<std::string> newer = p.keep({true, 1}, time_of(2024, 1, 1, 0, 0, 0));
  ASSERT_TRUE(older && newer);
  KeptResultsWatch watch;
  const std::vector<KeptNotice> notices = watch.place(p.sys, Localize());
  EXPECT_EQ(kinds_of(notices), (std::vector<Kind>{Kind::placed, Kind::left}));
  EXPECT_EQ(notices[0].text, std::string(kKeptResultsPlacedText) + "\n" + p.sys);
  EXPECT_EQ(notices[1].text, left_text(kKeptResultsOlderText, *older));
  EXPECT_EQ(read_bytes(p.file(".Bdsp")), "newer D");
  EXPECT_EQ(p.header().status[COMP_BDSP], 1);
  EXPECT_EQ(p.settings().partial_result, 1);
  EXPECT_EQ(kept_folders(p.folder.path()), std::vector<std::string>{*older});

  // Watched while the older set remains, which is never said again.
  EXPECT_TRUE(watch.watches(p.sys));
  EXPECT_TRUE(watch.place_watched(Localize()).empty());
  fs::remove_all(*older);
  EXPECT_TRUE(watch.place_watched(Localize()).empty());
  EXPECT_FALSE(watch.watches(p.sys));
}

// A disk that refuses a sync of the commit that places the set: the set is
// kept, the message names what the sync failed on (the new file's target,
// the journal's temporary file, the project's folder) with the system's
// reason, and says the results go in at the next look, which puts them in.
// Nothing is said of another program: none holds the project.
TEST(KeptResultsWatch, ACommitSyncRefusedNamesWhatFailedAndTheNextLookPlacesTheSet) {
  std::vector<std::string> synced;
  {
    const AnalysedProject p;
    KeptResultsWatch watch;
    const test::SyncFault counter;
    ASSERT_EQ(hand_over(watch, p, model_stamp(p.sys)).end, End::placed);
    synced = counter.synced();
  }
  // The commit's: its five staged files (the results, the header and the
  // settings), its journal's temporary file, and the folder twice, before
  // and after the files move.
  const auto first_staged = std::find_if(synced.begin(), synced.end(), [](const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    return name.rfind(".p.sys.qv~", 0) == 0 && name.size() > std::strlen(".p.sys.qv~Ab12Cd");
  });
  ASSERT_NE(first_staged, synced.end());
  const int first = static_cast<int>(first_staged - synced.begin()) + 1;
  for (int n = first; n < first + 8; ++n) {
    SCOPED_TRACE(n);
    const AnalysedProject p;
    KeptResultsWatch watch;
    HandoverOutcome outcome;
    std::string failed;
    {
      const test::SyncFault fault(n);
      outcome = hand_over(watch, p, model_stamp(p.sys));
      failed = fault.synced().back();
    }
    const std::string name = fs::path(failed).filename().string();
    ASSERT_EQ(name.rfind(n < first + 6 ? ".p.sys.qv~" : "qvtest.", 0), 0u) << failed;
    // A staged file is named after its target; the journal's temporary
    // file and the folder are named as they are.
    const std::string where = n < first + 5    ? p.file(name.substr(std::strlen(".p.sys.qv~Ab12Cd")))
                              : n == first + 5 ? failed
                                               : p.folder.path();
    ASSERT_EQ(outcome.end, End::kept);
    EXPECT_TRUE(outcome.placed_later);
    EXPECT_EQ(outcome.text, std::string(kResultsKeptText) + "\n" + outcome.folder + "\n" + where +
                                ": 入出力エラーが発生しました\n" + std::string(kKeptPlacedAtNextLookText));
    EXPECT_FALSE(fs::exists(p.file(".Bdsp")));
    EXPECT_EQ(kinds_of(watch.place_watched(Localize())), std::vector<Kind>{Kind::placed});
    EXPECT_EQ(read_bytes(p.file(".Bdsp")), "new D");
  }
}

// A download a killed client left cut short is told by the look that
// leaves it to the user, once: the project, the folder and that the
// results in it cannot go in. A whole set the disk does not let the look
// make is told once too, naming what failed, and made by a later look.
TEST(KeptResultsWatch, ALookTellsOfWhatDeadMakersLeftOnce) {
  const ReceivedResults received{{kExtBdsp, kExtLog}, std::nullopt, {}};
  const auto left_by_a_dead_maker = [&](const AnalysedProject& p, int64_t log_size) {
    const int status = test::run_in_child([&] {
      KeptSetWriter set(p.sys, test::kKeptTime, received);
      set.note_size(kExtBdsp, 8);
      std::ofstream(set.file_path(kExtBdsp), std::ios::binary) << std::string("BDS8.0\0\0", 8);
      set.note_size(kExtLog, log_size);
      std::ofstream(set.file_path(kExtLog), std::ios::binary) << "log";
      ::_exit(0);
      return 0;
    });
    ASSERT_TRUE(test::exited_with(status, 0));
  };
  {
    SCOPED_TRACE("cut short");
    const AnalysedProject p;
    left_by_a_dead_maker(p, 4);
    KeptResultsWatch watch;
    watch.watch(p.sys);
    const std::vector<KeptNotice> notices = watch.place_watched(english());
    ASSERT_EQ(kinds_of(notices), std::vector<Kind>{Kind::cut_short});
    const std::string folder = p.folder.file("p_kept_20240131_090500");
    EXPECT_EQ(notices[0].folder, folder);
    EXPECT_EQ(notices[0].text, "The download of this project's results was cut short:\n" + p.sys +
                                   "\nThe results received were left as they are in this folder:\n" + folder +
                                   "\nThe results in this folder are incomplete and cannot go into the project: "
                                   "delete the folder once you no longer need it.");
    EXPECT_TRUE(watch.place(p.sys, english()).empty());
    EXPECT_FALSE(watch.watches(p.sys));
    EXPECT_EQ(test::regular_files_in(folder), (FileBytes{{"p.Bdsp", std::string("BDS8.0\0\0", 8)}, {"p.log", "log"}}));
  }
  {
    SCOPED_TRACE("whole, the disk refusing");
    const AnalysedProject p;
    left_by_a_dead_maker(p, 3);
    KeptResultsWatch watch;
    watch.watch(p.sys);
    for (int look = 0; look < 2; ++look) {
      const test::SyncFault fault(1);
      const std::vector<KeptNotice> notices = watch.place_watched(Localize());
      if (look > 0) {
        EXPECT_TRUE(notices.empty());
        continue;
      }
      ASSERT_EQ(kinds_of(notices), std::vector<Kind>{Kind::not_placed});
      EXPECT_EQ(notices[0].text, std::string(kKeptResultsNotPlacedText) + "\n" + notices[0].folder +
                                     "/p.Bdsp: 入出力エラーが発生しました");
    }
    EXPECT_TRUE(watch.watches(p.sys));
    EXPECT_TRUE(kept_folders(p.folder.path()).empty());
    // Made at last, but another model's results: left, and said so.
    EXPECT_EQ(kinds_of(watch.place_watched(Localize())), std::vector<Kind>{Kind::left});
    EXPECT_EQ(kept_folders(p.folder.path()).size(), 1u);
  }
}

// A newest set that cannot go in holds back every older one, which would
// otherwise go in over nothing newer; its failure is said once, naming the
// kept file that is missing or not as it was kept.
TEST(KeptResultsWatch, ANewestSetThatFailsHoldsBackTheOlderOnesAndNamesTheFile) {
  struct Case {
    const char* what;
    void (*damage)(const std::string& newer);
    std::string reason;  // after the file's path
  };
  const Case cases[] = {
      {"gone", [](const std::string& newer) { fs::remove(newer + "/p.Bdsp"); }, ": No such file or directory"},
      {"another size",
       [](const std::string& newer) { std::ofstream(newer + "/p.Bdsp", std::ios::binary) << "longer D"; },
       ": The file is not as it was kept."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AnalysedProject p;
    ASSERT_TRUE(p.keep({}, time_of(2024, 1, 1, 0, 0, 0)));
    p.hand_over();
    const std::optional<std::string> newer = p.keep({}, time_of(2024, 1, 1, 0, 0, 1));
    ASSERT_TRUE(newer);
    c.damage(*newer);
    KeptResultsWatch watch;
    Localize localize = english();
    add_system_reason_messages(localize);
    const std::vector<KeptNotice> notices = watch.place(p.sys, localize);
    ASSERT_EQ(kinds_of(notices), std::vector<Kind>{Kind::not_placed});
    EXPECT_EQ(notices[0].text, "The kept results could not be put into the project.\n" + *newer + "/p.Bdsp" + c.reason);
    EXPECT_TRUE(watch.place(p.sys, localize).empty());
    EXPECT_FALSE(fs::exists(p.file(".Bdsp")));
    EXPECT_EQ(kept_folders(p.folder.path()).size(), 2u);
    EXPECT_TRUE(watch.watches(p.sys));
  }
}

// An earlier write of the project that cannot be settled is named with
// its journal and the advice a build gives.
TEST(KeptResultsWatch, AnUnreadableJournalIsNamedWithTheAdvice) {
  const AnalysedProject p;
  ASSERT_TRUE(p.keep());
  p.folder.write(".p.sys.qv~journal", "damaged");
  KeptResultsWatch watch;
  const std::vector<KeptNotice> notices = watch.place(p.sys, Localize());
  ASSERT_EQ(kinds_of(notices), std::vector<Kind>{Kind::not_placed});
  EXPECT_EQ(notices[0].text, std::string(kKeptResultsNotPlacedText) + "\n" +
                                 project_unsettled_text(p.folder.file(".p.sys.qv~journal"), 0, Localize()));
  EXPECT_NE(notices[0].text.find(std::string(kUnsettledJournalText)), std::string::npos);
}

// A set left is tried again only once the project's results or model, or
// the set, changed: then it goes in when it can.
TEST(KeptResultsWatch, ALeftSetIsTriedAgainOnlyOnceTheProjectOrTheSetChanged) {
  const AnalysedProject p;
  const std::optional<std::string> kept = p.keep();
  ASSERT_TRUE(kept);
  p.folder.write("p.Bdsp", "a newer result");
  KeptResultsWatch watch;
  EXPECT_EQ(kinds_of(watch.place(p.sys, Localize())), std::vector<Kind>{Kind::left});
  {
    const test::FolderListings listings;
    EXPECT_TRUE(watch.place(p.sys, Localize()).empty());
    EXPECT_EQ(listings.count(), 1);
  }
  // The newer result gone: the project holds what it held when the set was
  // made, and the set goes in, told as placed.
  fs::remove(p.file(".Bdsp"));
  EXPECT_EQ(kinds_of(watch.place(p.sys, Localize())), std::vector<Kind>{Kind::placed});
  EXPECT_EQ(read_bytes(p.file(".Bdsp")), "new D");
}

// A set left because the project became another model is told once,
// however often the programs start anew and the project changes while it
// stays left; the next look once the project is again the model the
// results came from puts it in and says so, and its mark goes with it.
TEST(KeptResultsWatch, ASetLeftIsToldOnceAndGoesInOnceTheModelIsBack) {
  const AnalysedProject p;
  const std::optional<std::string> kept = p.keep();
  ASSERT_TRUE(kept);
  const std::string mesh = read_bytes(p.file(".geom"));
  p.folder.write("p.geom", "meshed anew");
  const Localize localize = english();
  KeptResultsWatch watch;
  const std::vector<KeptNotice> notices = watch.place(p.sys, localize);
  ASSERT_EQ(kinds_of(notices), std::vector<Kind>{Kind::left});
  EXPECT_EQ(notices[0].text, "The project is no longer the model these results were computed from: the kept "
                             "results were left where they are.\n" +
                                 *kept + "\nThis folder holds the results of an earlier analysis and is left to you: "
                                         "delete it, or copy the results into the project by hand.");
  for (const char* again : {"meshed anew again", "meshed a third time"}) {
    SCOPED_TRACE(again);
    p.folder.write("p.geom", again);
    EXPECT_TRUE(watch.place(p.sys, localize).empty());
    EXPECT_TRUE(KeptResultsWatch().place(p.sys, localize).empty());
  }
  p.folder.write("p.geom", mesh);
  EXPECT_EQ(kinds_of(KeptResultsWatch().place(p.sys, localize)), std::vector<Kind>{Kind::placed});
  EXPECT_EQ(read_bytes(p.file(".Bdsp")), "new D");
  EXPECT_EQ(p.header().status[COMP_BDSP], 1);
  // Nothing of the set is left, hidden or not, its mark included.
  for (const auto& entry : fs::directory_iterator(p.folder.path())) EXPECT_FALSE(entry.is_directory()) << entry.path();
}

// A set told by one program is told by neither when both start again, each
// with its own list of watched projects.
TEST(KeptResultsWatch, ASetToldByOneProgramIsNotToldAgainByEitherAtTheirNextStart) {
  const AnalysedProject p;
  ASSERT_TRUE(p.keep());
  p.folder.write("p.Bdsp", "a newer result");
  const test::TempFolder work;
  const std::string lists[] = {work.file("jobdeck_kept.qvwatch"), work.file("relayjob_kept.qvwatch")};
  {
    KeptResultsWatch first(lists[0]), second(lists[1]);
    second.watch(p.sys);
    EXPECT_EQ(kinds_of(first.place(p.sys, Localize())), std::vector<Kind>{Kind::left});
  }
  for (const std::string& list : lists) {
    SCOPED_TRACE(list);
    KeptResultsWatch started_anew(list);
    EXPECT_TRUE(started_anew.watches(p.sys));
    EXPECT_TRUE(started_anew.place_watched(Localize()).empty());
  }
}

// One look lists the project's folder once, however many sets are left
// beside however many files: the first look, which tells of them, and
// every later one.
TEST(KeptResultsWatch, ALookListsTheFolderOnceWhateverItHolds) {
  const AnalysedProject p;
  const std::optional<std::string> kept = p.keep();
  ASSERT_TRUE(kept);
  for (int i = 1; i < 200; ++i)
    fs::copy(*kept, p.folder.file("p_kept_20240131_0905" + std::to_string(1000 + i).substr(1)));
  for (int i = 0; i < 10000; ++i) p.folder.write("slice" + std::to_string(i) + ".bmp", "");
  p.folder.write("p.geom", "meshed anew");
  KeptResultsWatch watch;
  {
    const test::FolderListings listings;
    const std::vector<KeptNotice> notices = watch.place(p.sys, Localize());
    EXPECT_EQ(notices.size(), 200u);
    EXPECT_EQ(kinds_of(notices), std::vector<Kind>(200, Kind::left));
    EXPECT_EQ(listings.count(), 1);
  }
  for (int look = 0; look < 3; ++look) {
    const test::FolderListings listings;
    EXPECT_TRUE(watch.place_watched(Localize()).empty());
    EXPECT_EQ(listings.count(), 1);
  }
}

// A folder that cannot be listed for a while (a share gone) keeps its
// project watched, and its sets go in once it can be listed again.
TEST(KeptResultsWatch, AFolderThatCannotBeListedKeepsItsProjectWatched) {
  const AnalysedProject p;
  ASSERT_TRUE(p.keep());
  KeptResultsWatch watch;
  watch.watch(p.sys);
  {
    const test::FolderListings unreadable(EACCES);
    EXPECT_TRUE(watch.place_watched(Localize()).empty());
  }
  EXPECT_TRUE(watch.watches(p.sys));
  EXPECT_EQ(kinds_of(watch.place_watched(Localize())), std::vector<Kind>{Kind::placed});
}

// The watched projects are on a list in the program's work folder, so that
// the next run finds the sets a kill or a power cut left.
TEST(KeptResultsWatch, TheNextRunFindsTheWatchedProjects) {
  const AnalysedProject p;
  const test::TempFolder work;
  const std::string list = work.file("watched");
  {
    KeptResultsWatch watch(list);
    watch.watch(p.sys);
    EXPECT_EQ(read_watch_list(list), std::set<std::string>{p.sys});
    ASSERT_TRUE(p.keep());
  }
  KeptResultsWatch next_run(list);
  EXPECT_TRUE(next_run.watches(p.sys));
  EXPECT_EQ(kinds_of(next_run.place_watched(Localize())), std::vector<Kind>{Kind::placed});
  EXPECT_FALSE(next_run.watches(p.sys));
  EXPECT_EQ(read_watch_list(list), std::set<std::string>{});
  // A damaged list names no project.
  work.write("watched", "QVWATCH1damaged");
  EXPECT_FALSE(KeptResultsWatch(list).watches(p.sys));
}

}  // namespace
}  // namespace qv
