// Another program copying a project into its folder while the project's
// tidies run: rsync writes each file under a temporary name beside it, "."
// + its name + "." + six letters or digits, and holds no lock on it, the
// shape of the hidden files a group keeps beside its anchor, without the
// suite's mark. Every copy goes through, with the bytes of its source.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/child_process.h"
#include "platform/files/file_group.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using test::read_bytes;
using test::TempFolder;

TEST(FileGroupBesideRsync, EveryCopyIntoTheProjectsFolderGoesThroughWhileItIsTidied) {
  constexpr int kCopies = 10;
  // Large enough that rsync writes each for a while under its temporary name.
  constexpr std::size_t kFileBytes = 1 << 20;
  const char* const names[] = {"proj.sys", "proj.ctm"};
  // Two versions of the project, copied in turn, so that each copy changes
  // every file.
  TempFolder versions[2], project;
  for (int v = 0; v < 2; ++v)
    for (const char* name : names) versions[v].write(name, std::string(kFileBytes, static_cast<char>('a' + v)) + name);

  std::atomic<bool> copying = true;
  std::thread tidies([&] {
    do {
      EXPECT_EQ(tidy_file_group(project.file("proj.sys")), 1);
    } while (copying);
  });
  for (int copy = 0; copy < kCopies; ++copy) {
    SCOPED_TRACE(copy);
    const TempFolder& source = versions[copy % 2];
    const auto rsync = ChildProcess::start(
        {"/usr/bin/rsync", "--recursive", "--whole-file", "--ignore-times", source.path() + "/", project.path()}, "",
        ChildProcess::Output::Discard);
    if (!rsync) {
      ADD_FAILURE() << "/usr/bin/rsync could not be started";
      break;
    }
    EXPECT_EQ(rsync->wait(1), 0);
    for (const char* name : names) EXPECT_TRUE(read_bytes(project.file(name)) == read_bytes(source.file(name))) << name;
  }
  copying = false;
  tidies.join();
}

}  // namespace
}  // namespace qv
