// scripts/start, run as the user runs it, in a tree of its own: a copy of
// the script with the programs' folders and an installation root whose
// language file the test writes. A program that runs once at a time while
// a copy of it runs is said to run, and the script ends before it builds
// anything; it says so, and shows its usage, in the installation's language.
// Past its build (one with nothing to do), relayjob's stand-in server that
// cannot start is explained in that language too.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/single_instance.h"
#include "platform/system.h"
#include "standin_server/standin_server.h"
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

// The stand-in server of relayjob that does not start: the reason in the
// installation's language, the port in use told apart from any other
// failure; the stand-in's own line stays in its log, and Japanese output
// holds none of it.
TEST_F(StartScript, TheStandInServersFailureInTheInstallationsLanguage) {
  // A built tree with nothing left to do: packages checked, a build whose
  // targets are all there, the sample's maker and the program doing nothing.
  const auto program = [&](const std::string& path, const std::string& script) {
    std::filesystem::create_directories(std::filesystem::path(tree_.file(path)).parent_path());
    tree_.write(path, "#!/bin/sh\n" + script);
    std::filesystem::permissions(tree_.file(path), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
  };
  tree_.write("scripts/deps.sh", "qv_install_deps() { :; }\n");
  tree_.write("build/release/packages-checked", "qv_install_deps() { :; }\n");
  tree_.write("build/release/build.ninja",
              "build relayjob: phony\nbuild sample_setup: phony\nbuild standin_server: phony\n");
  program("build/release/tools/sample_project/sample_setup", "exit 0\n");
  program("build/release/root/bin/relayjob/relayjob", "exit 0\n");
  const std::string standin = tree_.file("build/release/tools/standin_server/standin_server");
  std::filesystem::create_directories(std::filesystem::path(standin).parent_path());
  const std::string log = "build/release/root/temp/standin_server.out";
  const std::string ini = "build/release/root/temp/relayjob.ini";
  std::filesystem::create_directories(tree_.file("build/release/root/temp"));
  const standin::StandinServer other_program;  // holds a port of its own
  ASSERT_TRUE(other_program.is_listening());
  const std::string taken = std::to_string(other_program.port());
  const std::string free = std::to_string(standin::StandinServer().port());  // given back at once

  const struct {
    const char* what;
    std::string port;
    bool real_standin;  // else one that fails for a reason of its own
    std::string japanese;
    std::string english;
    std::string standin_line;
  } cases[] = {
      {"the port in use", taken, true,
       "ポート " + taken + " は他のプログラムが使っているため、代替解析サーバーを起動できませんでした。\n",
       "The stand-in analysis server did not start: port " + taken + " is in use by another program.\n",
       "cannot listen on 127.0.0.1:" + taken + "\n"},
      {"another failure", free, false,
       "代替解析サーバーをポート " + free + " で起動できませんでした。詳細は " + log + " にあります。\n",
       "The stand-in analysis server did not start on port " + free + " (out of sockets).\n", "out of sockets\n"},
  };
  const LockFolder locks;
  for (const auto& c : cases) {
    std::filesystem::remove(standin);
    if (c.real_standin)
      std::filesystem::create_symlink(QV_STANDIN_SERVER_BINARY, standin);
    else
      program("build/release/tools/standin_server/standin_server", "echo out of sockets >&2\nexit 1\n");
    tree_.write(ini, "HOSTNAME  127.0.0.1\nPORTNO    " + c.port + "\n");
    for (const bool japanese : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (japanese ? ", Japanese" : ", English"));
      language_file(japanese ? "XP_LANG=japanese\n" : "XP_LANG=C\n");
      const auto [said, code] = run({"relayjob"});
      EXPECT_EQ(code, 0);
      // What the build says is the build tool's own.
      std::istringstream lines(said);
      std::string script_said;
      for (std::string line; std::getline(lines, line);)
        if (line.rfind("ninja: ", 0) != 0) script_said += line + "\n";
      const std::string advice = japanese ? ini + " の PORTNO に空いているポートを指定して、もう一度起動してください。\n"
                                          : "Name a free port as PORTNO in " + ini + " and start again.\n";
      EXPECT_EQ(script_said, (japanese ? c.japanese : c.english) + advice);
      EXPECT_EQ(read_bytes(tree_.file(log)), c.standin_line);
    }
  }
}

}  // namespace
}  // namespace qv::test
