// The list of watched projects is durable once written: the step that
// watches a project goes on only once a power cut can no longer take the
// project off the list.
#include "project/kept/kept_watch_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/sync_fault.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The new list is synced under its temporary name before it takes the
// list's, then the folder's entries; either sync failing answers false,
// and a list whose content the disk refused leaves the old one.
TEST(KeptWatchList, AListIsSyncedThenNamedThenItsFolderSynced) {
  const test::TempFolder work;
  const std::string list = work.file("kept.qvwatch");
  const std::string folder = fs::canonical(work.path()).string();
  const std::set<std::string> before = {"/projects/a.sys"};
  const std::set<std::string> after = {"/projects/a.sys", "/projects/b.sys"};
  ASSERT_TRUE(write_watch_list(list, before));
  {
    const test::SyncFault syncs;
    ASSERT_TRUE(write_watch_list(list, after));
    ASSERT_EQ(syncs.synced().size(), 2u);
    EXPECT_EQ(syncs.synced()[0].rfind(folder + "/.kept.qvwatch.qv~", 0), 0u) << syncs.synced()[0];
    EXPECT_EQ(syncs.synced()[1], folder);
  }
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(write_watch_list(list, before));
    {
      const test::SyncFault fault(n);
      EXPECT_FALSE(write_watch_list(list, after));
    }
    EXPECT_EQ(read_watch_list(list), n == 1 ? before : after);
  }
}

}  // namespace
}  // namespace qv
