// Kept results put in place by the programs' watch: the newest set of a
// project first, the project's status then brought up to date as the run
// or the fetch would have, and a set left or failing said once.
#include "project/kept/kept_results_watch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/files/project_settle.h"
#include "common/language/localize.h"
#include "project/set_file.h"
#include "project/sys_file.h"
#include "support/kept_folders.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using Kind = KeptNotice::Kind;
using test::kept_folders;
using test::read_bytes;
using test::TempFolder;

std::tm at_second(int second) {
  std::tm t{};
  t.tm_year = 124;
  t.tm_mday = 1;
  t.tm_sec = second;
  return t;
}

// A project with a header and settings, analysed but without results.
struct Project {
  Project() : sys(folder.file("p.sys")) {
    write_sys_file(sys, new_project_sys_data());
    write_set_file(folder.file("p.set"), new_project_set_data());
  }

  // Keeps a set whose displacement file holds `bytes`.
  std::string keep(const std::string& bytes, int second, const AfterPlacing& after) const {
    work.write("d", bytes);
    const std::optional<std::string> kept =
        keep_results(sys, {{work.file("d"), kExtBdsp, true}}, held_results(sys), after, at_second(second));
    EXPECT_TRUE(kept);
    return kept.value_or("");
  }

  TempFolder folder, work;
  std::string sys;
};

std::vector<Kind> kinds_of(const std::vector<KeptNotice>& notices) {
  std::vector<Kind> kinds;
  for (const KeptNotice& notice : notices) kinds.push_back(notice.kind);
  return kinds;
}

TEST(KeptResultsWatch, TheNewestSetGoesInWithTheStatusAndTheOlderIsLeftSaidOnce) {
  const Project p;
  const std::string older = p.keep("older", 1, {true, 0});
  const std::string newer = p.keep("newer", 0, {true, 1});  // named earlier, kept later
  KeptResultsWatch watch;
  const Localize japanese;
  const std::vector<KeptNotice> notices = watch.place(p.sys, japanese);
  EXPECT_EQ(kinds_of(notices), (std::vector<Kind>{Kind::placed, Kind::left}));
  EXPECT_EQ(notices[0].text, std::string(kKeptResultsPlacedText) + "\n" + p.sys);
  EXPECT_TRUE(notices[0].status_updated);
  EXPECT_EQ(notices[1].text, std::string(kKeptResultsOlderText) + "\n" + older);
  EXPECT_EQ(read_bytes(p.folder.file("p.Bdsp")), "newer");
  SysData sys{};
  ASSERT_EQ(read_sys_file(p.sys, sys), 1);
  EXPECT_EQ(sys.status[COMP_BDSP], 1);
  SetData set{};
  ASSERT_EQ(read_set_file(p.folder.file("p.set"), set), 1);
  EXPECT_EQ(set.partial_result, 1);
  EXPECT_EQ(kept_folders(p.folder.path()), std::vector<std::string>{older});

  // Watched while the older set remains, which is never said again.
  EXPECT_TRUE(watch.watches(p.sys));
  EXPECT_TRUE(watch.place_watched(japanese).empty());
  std::filesystem::remove_all(older);
  EXPECT_TRUE(watch.place_watched(japanese).empty());
  EXPECT_FALSE(watch.watches(p.sys));
}

// A newest set that cannot go in holds back every older one, which would
// otherwise go in over nothing newer; its failure is said once, with the
// folder and the system's reason.
TEST(KeptResultsWatch, ANewestSetThatFailsHoldsBackTheOlderOnes) {
  const Project p;
  p.keep("older", 0, {});
  const std::string newer = p.keep("newer", 1, {});
  std::filesystem::remove(newer + "/p.Bdsp");
  KeptResultsWatch watch;
  Localize english;
  english.AddMessages(kKeptResultsMessages);
  const std::vector<KeptNotice> notices = watch.place(p.sys, english);
  ASSERT_EQ(kinds_of(notices), std::vector<Kind>{Kind::not_placed});
  EXPECT_EQ(notices[0].text.rfind("The kept results could not be put into the project.\n" + newer + ": ", 0), 0u)
      << notices[0].text;
  EXPECT_TRUE(watch.place(p.sys, english).empty());
  EXPECT_FALSE(std::filesystem::exists(p.folder.file("p.Bdsp")));
  EXPECT_EQ(kept_folders(p.folder.path()).size(), 2u);
  EXPECT_TRUE(watch.watches(p.sys));
}

}  // namespace
}  // namespace qv
