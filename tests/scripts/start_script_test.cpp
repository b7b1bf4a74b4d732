// scripts/start, run as the user runs it, in a tree of its own: a copy of
// the script with the programs' folders and an installation root whose
// language file the test writes. A program that runs once at a time while
// a copy of it runs is said to run, and the script ends before it builds
// anything; it says so, and shows its usage, in the installation's language.
// Past its build (one with nothing to do), relayjob's stand-in server that
// cannot start is explained in that language too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/child_process.h"
#include "platform/single_instance.h"
#include "platform/system.h"
#include "standin_server/standin_server.h"
#include "support/lock_folder.h"
#include "support/temp_folder.h"

namespace qv::test {
namespace {

// Writes an executable shell script `body` at `path` (in `tree`, or
// absolute), after `first_line`.
void program(const TempFolder& tree, const std::string& path, const std::string& body,
             const std::string& first_line = "#!/bin/sh\n") {
  const std::string file = path.front() == '/' ? path : tree.file(path);
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream(file, std::ios::binary) << first_line << body;
  std::filesystem::permissions(file, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
}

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

  // What the script says and its exit code, started in `folder` ("" for
  // the test's own). Quick: a script that goes on past its checks is
  // stopped.
  std::pair<std::string, int> run(const std::vector<std::string>& arguments, const std::string& folder = "") {
    std::vector<std::string> command{"/bin/bash", script()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    auto start = ChildProcess::start(command, folder);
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

// A built tree in which the build has nothing left to do for relayjob: the
// packages checked, every target there, the sample's maker and the program
// doing nothing. `build_file` replaces the build's own.
void built_tree(const TempFolder& tree, const std::string& build_file = "") {
  tree.write("scripts/deps.sh", "qv_install_deps() { :; }\n");
  tree.write("build/release/packages-checked", "qv_install_deps() { :; }\n");
  tree.write("build/release/build.ninja", build_file.empty() ? "build relayjob: phony\nbuild sample_setup: phony\n"
                                                               "build standin_server: phony\n"
                                                             : build_file);
  program(tree, "build/release/tools/sample_project/sample_setup", "exit 0\n");
  program(tree, "build/release/root/bin/relayjob/relayjob", "exit 0\n");
}

// Lines that are the build tool's own, which English output shows as they
// come.
std::string without_build_lines(const std::string& said) {
  std::istringstream lines(said);
  std::string kept;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("ninja: ", 0) != 0) kept += line + "\n";
  return kept;
}

// The stand-in server of relayjob that does not start: the reason in the
// installation's language, with advice that fits it (a free port only for a
// port in use), every file named by its absolute path though the script is
// started from another folder; the stand-in's own words stay in its log,
// and Japanese output holds no English line of the build tool's.
TEST_F(StartScript, TheStandInServersFailureFitsItsCause) {
  built_tree(tree_);
  const std::string standin = tree_.file("build/release/tools/standin_server/standin_server");
  std::filesystem::create_directories(std::filesystem::path(standin).parent_path());
  const std::string log = tree_.file("build/release/root/temp/standin_server.out");
  const std::string ini = tree_.file("build/release/root/temp/relayjob.ini");
  std::filesystem::create_directories(tree_.file("build/release/root/temp"));
  const standin::StandinServer other_program;  // holds a port of its own
  ASSERT_TRUE(other_program.is_listening());
  const std::string taken = std::to_string(other_program.port());
  const std::string free = std::to_string(standin::StandinServer().port());  // given back at once

  enum class Standin { real, failing, missing, not_executable, bad_interpreter };
  const std::pair<std::string, std::string> port_in_use = {
      "ポート " + taken + " は他のプログラムが使っているため、代替解析サーバーを起動できませんでした。詳細は " + log +
          " にあります。\n" + ini + " の PORTNO に空いているポートを指定して、もう一度起動してください。\n",
      "The stand-in analysis server did not start: port " + taken + " is in use by another program. Details are in " +
          log + ".\nName a free port as PORTNO in " + ini + " and start again.\n"};
  const std::pair<std::string, std::string> cannot_run = {
      "代替解析サーバー " + standin + " を実行できないため、起動できませんでした。\n",
      "The stand-in analysis server did not start: " + standin + " cannot be run.\n"};
  const std::pair<std::string, std::string> other_failure = {
      "代替解析サーバーをポート " + free + " で起動できませんでした。詳細は " + log + " にあります。\n",
      "The stand-in analysis server did not start on port " + free + ". Details are in " + log + ".\n"};
  const struct {
    const char* what;
    Standin standin;
    std::string port;
    std::pair<std::string, std::string> said;  // Japanese, English
    std::string log;                           // in its log: the stand-in's or the shell's words ("": none)
  } cases[] = {
      {"the port in use", Standin::real, taken, port_in_use, "cannot listen on 127.0.0.1:" + taken + "\n"},
      {"the stand-in missing", Standin::missing, free, cannot_run, ""},
      {"the stand-in not executable", Standin::not_executable, free, cannot_run, ""},
      {"the stand-in's interpreter missing", Standin::bad_interpreter, free, cannot_run,
       standin + ": "},
      {"another failure", Standin::failing, free, other_failure, "out of sockets\n"},
  };
  const TempFolder elsewhere;
  const LockFolder locks;
  for (const auto& c : cases) {
    std::filesystem::remove(standin);
    switch (c.standin) {
      case Standin::real: std::filesystem::create_symlink(QV_STANDIN_SERVER_BINARY, standin); break;
      case Standin::failing: program(tree_, standin, "echo out of sockets >&2\nexit 1\n"); break;
      case Standin::missing: break;
      case Standin::not_executable: std::ofstream(standin) << "#!/bin/sh\necho listening on\n"; break;
      case Standin::bad_interpreter: program(tree_, standin, "", "#!/no/such/shell\n"); break;
    }
    std::ofstream(ini, std::ios::binary) << "HOSTNAME  127.0.0.1\nPORTNO    " + c.port + "\n";
    for (const bool japanese : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (japanese ? ", Japanese" : ", English"));
      language_file(japanese ? "XP_LANG=japanese\n" : "XP_LANG=C\n");
      const auto [said, code] = run({"relayjob"}, elsewhere.path());
      EXPECT_EQ(code, 0);
      if (japanese)
        EXPECT_EQ(said, c.said.first);
      else
        EXPECT_EQ(without_build_lines(said), c.said.second);
      const std::string logged = read_bytes(log);
      EXPECT_TRUE(c.log.empty() ? logged.empty() : logged.find(c.log) != std::string::npos) << logged;
    }
  }
}

// A build that fails: in English the build tool's lines come as they are;
// in Japanese they go to a log, whose path and last lines are shown.
TEST_F(StartScript, AFailedBuildIsShownInTheInstallationsLanguage) {
  built_tree(tree_,
             "rule broken\n  command = echo cannot compile main.cpp && false\n"
             "build relayjob: broken\nbuild sample_setup: phony\nbuild standin_server: phony\n");
  const std::string log = tree_.file("build/release/start-build.log");
  const TempFolder elsewhere;
  language_file("XP_LANG=japanese\n");
  auto [said, code] = run({"relayjob"}, elsewhere.path());
  EXPECT_EQ(code, 1);
  const std::string heading = "ビルドに失敗しました。記録は " + log + " にあります。その最後の部分:\n";
  ASSERT_EQ(said.substr(0, heading.size()), heading) << said;
  EXPECT_EQ(said.substr(heading.size()), read_bytes(log));
  EXPECT_NE(read_bytes(log).find("cannot compile main.cpp"), std::string::npos);

  language_file("XP_LANG=C\n");
  std::tie(said, code) = run({"relayjob"}, elsewhere.path());
  EXPECT_EQ(code, 1);
  EXPECT_NE(said.find("cannot compile main.cpp"), std::string::npos) << said;
  EXPECT_EQ(said.find("ビルド"), std::string::npos) << said;
}

}  // namespace
}  // namespace qv::test
