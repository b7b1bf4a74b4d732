/*
 * Starts outside programs through ChildProcess::start, given an argument vector and a working
 * folder. Output is collected with drain_output and read_output, then exit codes, process groups
 * and cleanup are checked. The helpers poll output in 5 ms steps and read /proc to tell whether a
 * pid still runs. Covered are arguments passed whole, a folder that applies only to the child,
 * empty standard input, signal settings put back to their defaults, bounded reads, stop and drop
 * reaping the child and its group, discarded output, and starts that fail and set last_error.
 */
#include "platform/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/last_error.h"
#include "platform/system.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using test::TempFolder;

// Everything the child prints until it has ended and closed its output.
std::string output_until_end(ChildProcess& child) {
  // Polls up to 2000 times at 5 ms, about 10 s, and stops once drain_output turns negative, which
  // these tests take as the end of the output.
  std::string text;
  for (int i = 0; i < 2000; ++i) {
    if (child.drain_output(text) < 0) break;
    sleep_ms(5);
  }
  child.wait(5);
  return text;
}

// Reads until the output holds a whole line.
std::string first_line(ChildProcess& child) {
  std::string text;
  // Stops at the first newline or after 2000 polls, and returns the text before that newline, or
  // all of it if none came.
  for (int i = 0; i < 2000 && text.find('\n') == std::string::npos; ++i) {
    child.drain_output(text);
    sleep_ms(5);
  }
  return text.substr(0, text.find('\n'));
}

// The process is gone or no more than a zombie of someone else: not running.
bool process_gone(pid_t pid) {
  // No stat file means the pid is gone. The name in parentheses may itself hold ')' or spaces, so
  // the state letter is read two characters after the last ')', and 'Z' marks a zombie.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  std::size_t close = line.rfind(')');
  return close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'Z';
}

TEST(ChildProcess, EachArgumentArrivesWholeAndTheFolderIsTheChildsOnly) {
  TempFolder temp;
  std::string folder = temp.file("work folder ü 日本");
  std::filesystem::create_directory(folder);
  std::string parent_folder = std::filesystem::current_path().string();

  // Each argument is wrapped in brackets on its own line, so spaces, a backslash, an empty
  // argument and non-ASCII text each show up as one whole argument.
  auto args = ChildProcess::start({"/usr/bin/printf", "[%s]\\n", "a b", "c:\\x y", "", "ü name.sys"}, folder);
  ASSERT_TRUE(args) << last_error();
  EXPECT_EQ(output_until_end(*args), "[a b]\n[c:\\x y]\n[]\n[ü name.sys]\n");
  EXPECT_EQ(args->exit_code(), 0);

  auto pwd = ChildProcess::start({"/bin/pwd"}, folder);
  ASSERT_TRUE(pwd) << last_error();
  EXPECT_EQ(output_until_end(*pwd), folder + "\n");
  // Only the child moved to the folder; the parent's current folder is unchanged.
  EXPECT_EQ(std::filesystem::current_path().string(), parent_folder);
}

TEST(ChildProcess, StandardInputIsEmptyAndTheExitCodeIsKept) {
  // cat ends at once on /dev/null; a terminal or the parent's input would hang it.
  auto child = ChildProcess::start({"/bin/sh", "-c", "cat; echo done; exit 3"}, "");
  ASSERT_TRUE(child) << last_error();
  EXPECT_EQ(output_until_end(*child), "done\n");
  EXPECT_FALSE(child->running());
  EXPECT_EQ(child->exit_code(), 3);
  std::string rest;
  EXPECT_EQ(child->read_output(rest, 100), -1);
}

// The programs ignore SIGXFSZ and SIGPIPE for themselves; an outside
// program they start gets the defaults it was written for.
TEST(ChildProcess, SignalsTheParentIgnoresAreBackToTheirDefaults) {
  // Both signals are ignored in the parent only around start, then restored, so the child's mask
  // shows what start itself passes on.
  const auto saved_fsz = ::signal(SIGXFSZ, SIG_IGN);
  const auto saved_pipe = ::signal(SIGPIPE, SIG_IGN);
  auto child = ChildProcess::start({"/bin/sh", "-c", "grep SigIgn /proc/self/status"}, "");
  ::signal(SIGXFSZ, saved_fsz);
  ::signal(SIGPIPE, saved_pipe);
  ASSERT_TRUE(child) << last_error();
  const std::string line = output_until_end(*child);
  ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
  // SigIgn is a hex mask in which bit n-1 stands for signal n.
  const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_EQ(ignored >> (SIGXFSZ - 1) & 1, 0u);
  EXPECT_EQ(ignored >> (SIGPIPE - 1) & 1, 0u);
}

TEST(ChildProcess, ReadsAtMostTheBytesAskedFor) {
  // printf pads "x" to 3000 characters. A read limited to 1000 returns 1 with exactly 1000 bytes,
  // and the drain takes the other 2000 and returns -1 once the output has ended.
  auto child = ChildProcess::start({"/bin/sh", "-c", "printf '%3000s' x"}, "");
  ASSERT_TRUE(child);
  child->wait(5);
  std::string text;
  EXPECT_EQ(child->read_output(text, 1000), 1);
  EXPECT_EQ(text.size(), 1000u);
  EXPECT_EQ(child->drain_output(text), -1);
  EXPECT_EQ(text.size(), 3000u);
}

TEST(ChildProcess, NothingToReadWhileASilentChildRuns) {
  auto child = ChildProcess::start({"/bin/sleep", "1000"}, "");
  ASSERT_TRUE(child);
  std::string text;
  // A running child with no output gives 0 and adds nothing.
  EXPECT_EQ(child->read_output(text, 1000), 0);
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(child->running());
}

TEST(ChildProcess, AStoppedHangingChildLeavesNoProcessAndNoZombie) {
  // The child starts a grandchild in its group and hangs waiting for it.
  auto child = ChildProcess::start({"/bin/sh", "-c", "sleep 1000 & echo $!; wait"}, "");
  ASSERT_TRUE(child) << last_error();
  pid_t pid = child->pid();
  // The shell prints the grandchild's pid ($!) before it waits.
  pid_t grandchild = std::stoi(first_line(*child));
  // The child leads its own process group and the grandchild is in it, so stop can reach both.
  EXPECT_EQ(::getpgid(pid), pid);
  EXPECT_EQ(::getpgid(grandchild), pid);
  EXPECT_TRUE(child->running());

  child->stop();
  EXPECT_FALSE(child->running());
  // Reaped: the pid is no child of ours any more and no zombie is left.
  errno = 0;
  // ECHILD shows that stop has already reaped the child.
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_TRUE(process_gone(pid));
  // The grandchild may take a moment to vanish after its group is stopped, so this polls for up to
  // about 1 s.
  for (int i = 0; i < 200 && !process_gone(grandchild); ++i) sleep_ms(5);
  EXPECT_TRUE(process_gone(grandchild));
}

TEST(ChildProcess, DroppingARunningChildStopsIt) {
  pid_t pid;
  {
    auto child = ChildProcess::start({"/bin/sleep", "1000"}, "");
    ASSERT_TRUE(child);
    pid = child->pid();
  }
  EXPECT_TRUE(process_gone(pid));
  errno = 0;
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(ChildProcess, DiscardedOutputHasNothingToRead) {
  auto child = ChildProcess::start({"/bin/echo", "lost"}, "", ChildProcess::Output::Discard);
  ASSERT_TRUE(child);
  EXPECT_EQ(child->wait(5), 0);
  std::string text;
  // With Output::Discard there is nothing to read, so read_output gives -1 at once.
  EXPECT_EQ(child->read_output(text, 100), -1);
  EXPECT_TRUE(text.empty());
}

TEST(ChildProcess, AStartThatCannotRunGivesNoChild) {
  TempFolder temp;
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    std::string folder;
  };
  const Case cases[] = {
      {"missing program", {temp.file("no such program")}, ""},
      {"not executable", {temp.write("plain.txt", "x")}, ""},
      {"missing folder", {"/bin/true"}, temp.file("no such folder")},
      {"empty vector", {}, ""},
  };
  for (const Case& c : cases) {
    // last_error is cleared first, so the check below sees only this start's message.
    set_last_error("");
    EXPECT_FALSE(ChildProcess::start(c.argv, c.folder)) << c.what;
    EXPECT_FALSE(last_error().empty()) << c.what;
  }
}

}  // namespace
}  // namespace qv
