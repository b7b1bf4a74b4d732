// scripts/start, run as the user runs it, in a tree of its own: a copy of
// the script with the programs' folders and an installation root whose
// language file the test writes. A program that runs once at a time while
// a copy of it runs is said to run, and the script ends before it builds
// anything; it says so, and shows its usage, in the installation's language.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/single_instance.h"
#include "platform/system.h"
#include "support/lock_folder.h"
#include "support/temp_folder.h"

namespace qv::test {
namespace {

class StartScript : public ::testing::Test {
 protected:
  StartScript() {
    std::filesystem::create_directories(tree_.file("scripts"));
    std::filesystem::copy_file(QV_SOURCE_DIR "/scripts/start", script());
    for (const char* program : {"jobdeck", "relayjob", "slicebuild"}) {
      std::filesystem::create_directories(tree_.file("apps/") + program);
      tree_.write(std::string("apps/") + program + "/CMakeLists.txt", "");
    }
    std::filesystem::create_directories(tree_.file("build/release/root"));
  }

  std::string script() const { return tree_.file("scripts/start"); }

  // The language file of the root; null: none.
  void language_file(const char* content) {
    std::filesystem::remove(tree_.file("build/release/root/avsenv"));
    if (content) tree_.write("build/release/root/avsenv", content);
  }

  // What the script says and its exit code. Quick: a script that goes on
  // past its checks is stopped.
  std::pair<std::string, int> run(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"/bin/bash", script()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    auto start = ChildProcess::start(command, "");
    if (!start) return {"(not started)", -1};
    std::string said;
    for (int i = 0; i < 400 && start->running(); ++i) {
      start->drain_output(said);
      sleep_ms(25);
    }
    if (start->running()) start->stop();
    start->drain_output(said);
    return {said, start->exit_code()};
  }

  TempFolder tree_;
};

TEST_F(StartScript, AProgramAlreadyRunningIsSaidSoInTheInstallationsLanguage) {
  const struct {
    const char* what;
    const char* avsenv;  // null: none yet
    bool japanese;
  } languages[] = {
      {"Japanese", "XP_LANG=japanese\n", true},
      {"Japanese, CR LF", "# set by the installer\r\nXP_LANG=japanese\r\n", true},
      {"English", "XP_LANG=C\n", false},
      {"no language file", nullptr, false},
      {"only the first long enough line counts", "XP_LANG=\nXP_LANG=C\nXP_LANG=japanese\n", false},
  };
  const struct {
    const char* program;
    const char* lock;  // the lock the running copy holds
  } programs[] = {{"jobdeck", "QV_BATCH"}, {"relayjob", "QV_RBATCH"}};
  for (const auto& l : languages) {
    language_file(l.avsenv);
    for (const auto& p : programs) {
      SCOPED_TRACE(std::string(l.what) + ", " + p.program);
      const LockFolder locks;
      auto running_copy = SingleInstanceLock::acquire(p.lock);
      ASSERT_TRUE(running_copy);
      const auto [said, code] = run({p.program});
      EXPECT_EQ(code, 1);
      EXPECT_EQ(said, std::string(p.program) + (l.japanese ? " は既に起動しています。\n" : " is already running.\n"));
    }
  }
}

TEST_F(StartScript, TheUsageInBothLanguages) {
  const std::string programs = "jobdeck relayjob slicebuild";
  language_file("XP_LANG=japanese\n");
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"unknown"}}) {
    EXPECT_EQ(run(arguments), std::make_pair("使い方: scripts/start <プログラム>\nプログラム: " + programs + "\n", 2));
  }
  language_file("XP_LANG=C\n");
  EXPECT_EQ(run({}), std::make_pair("usage: scripts/start <program>\nprograms: " + programs + "\n", 2));
}

}  // namespace
}  // namespace qv::test
