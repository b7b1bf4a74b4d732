/*
 * Starts a program with posix_spawn in its own process group and tracks it until it is reaped.
 * start sets the spawn attributes and file actions, optionally with a close-on-exec pipe carrying
 * the child's standard output, and gives the nonblocking read end to the ChildProcess. running
 * polls with waitpid, and stop kills the whole group and waits; both record the exit code through
 * reaped. read_output and drain_output take what the pipe holds without blocking, and the
 * destructor stops the child and closes the pipe.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/last_error.h"
#include "platform/system.h"

extern char** environ;

namespace qv {
namespace {

// posix_spawn's attribute and file-action objects, destroyed however the
// start ends.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  // Resetting to -1 makes a second call do nothing.
  fd = -1;
}

// The child's own process group, no blocked signals, and SIGPIPE and SIGXFSZ
// back to their defaults, whatever the parent does with them.
int set_attributes(posix_spawnattr_t& attr) {
  sigset_t none;
  sigset_t defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  // Group 0 means the child's own pid, which lets stop signal the whole group through -pid.
  int err = posix_spawnattr_setpgroup(&attr, 0);
  if (!err) err = posix_spawnattr_setsigmask(&attr, &none);
  if (!err) err = posix_spawnattr_setsigdefault(&attr, &defaults);
  // The mask, defaults and group set above take effect only with these flags.
  if (!err)
    err = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  return err;
}

// Standard input from /dev/null, standard output on `pipe_write` (or to
// /dev/null when it is -1), no other descriptor of the parent but standard
// error, and the working folder.
int set_file_actions(posix_spawn_file_actions_t& actions, int pipe_write, const std::string& folder) {
  int err = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!err) {
    // dup2 clears close-on-exec on the copy, so the child keeps its standard output while the
    // O_CLOEXEC originals close.
    err = pipe_write >= 0 ? posix_spawn_file_actions_adddup2(&actions, pipe_write, STDOUT_FILENO)
                          : posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // Every descriptor above standard error closes in the child, including the original pipe ends.
  if (!err) err = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  if (!err && !folder.empty()) err = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  return err;
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv,
                                                  const std::string& working_folder, Output output) {
  if (argv.empty() || argv[0].empty()) {
    set_last_error("no program to start");
    return nullptr;
  }
  int fds[2] = {-1, -1};
  // When output is not Pipe, fds stays -1 and set_file_actions sends standard output to /dev/null.
  if (output == Output::Pipe && ::pipe2(fds, O_CLOEXEC) != 0) {
    set_last_error_from_errno("cannot make the output pipe");
    return nullptr;
  }
  SpawnSetup setup;
  int err = set_attributes(setup.attr);
  if (!err) err = set_file_actions(setup.actions, fds[1], working_folder);

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // args points into argv's strings, which must outlive the spawn. posix_spawn takes char* const*,
  // hence the const_cast.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  // posix_spawn returns its error number instead of setting errno, hence errno = err below.
  // argv[0] is used as a path, with no PATH search.
  if (!err) err = posix_spawn(&pid, argv[0].c_str(), &setup.actions, &setup.attr, args.data(), environ);
  // The parent closes its write end in every case, so the read end reaches end of file once the
  // child side closes.
  close_fd(fds[1]);
  if (err) {
    close_fd(fds[0]);
    errno = err;
    set_last_error_from_errno("cannot start " + argv[0]);
    return nullptr;
  }
  // A nonblocking read end lets read_output return 0 instead of waiting when no data is ready.
  if (fds[0] >= 0) ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid, fds[0]));
}

ChildProcess::~ChildProcess() {
  stop();
  close_output();
}

void ChildProcess::reaped(int status) {
  ended_ = true;
  // exit(3) gives 3, and death by signal s gives 128 + s.
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

bool ChildProcess::running() {
  if (ended_) return false;
  int status = 0;
  pid_t r;
  // WNOHANG returns 0 while the child still runs, and EINTR retries the call.
  do r = ::waitpid(pid_, &status, WNOHANG);
  while (r < 0 && errno == EINTR);
  if (r == 0) return true;
  if (r == pid_) {
    reaped(status);
  } else {
    // Someone else reaped it (or it was never ours): it is gone either way.
    ended_ = true;
  }
  return false;
}

int ChildProcess::read_output(std::string& text, std::size_t max_bytes) {
  if (output_fd_ < 0) return -1;
  // Asking for zero bytes returns 0 without reading.
  if (max_bytes == 0) return 0;
  std::size_t old_size = text.size();
  text.resize(old_size + max_bytes);
  ssize_t n;
  do n = ::read(output_fd_, text.data() + old_size, max_bytes);
  while (n < 0 && errno == EINTR);
  // The text shrinks back to what was read, so on error or end of file it is unchanged.
  text.resize(old_size + (n > 0 ? static_cast<std::size_t>(n) : 0));
  if (n > 0) return 1;
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  // -1 covers both end of file (n == 0) and errors other than EAGAIN and EWOULDBLOCK.
  return -1;
}

int ChildProcess::drain_output(std::string& text) {
  constexpr std::size_t kChunk = 64 * 1024;
  int result;
  // The loop stops at the first 0 (nothing ready) or -1 (end of file or error), and returns it.
  while ((result = read_output(text, kChunk)) == 1) {
  }
  return result;
}

void ChildProcess::stop() {
  if (ended_) return;
  // The leader is not reaped yet, so its pid still names its group.
  ::kill(-pid_, SIGKILL);
  int status = 0;
  pid_t r;
  // This blocks until the killed leader ends.
  do r = ::waitpid(pid_, &status, 0);
  while (r < 0 && errno == EINTR);
  if (r == pid_)
    reaped(status);
  else
    ended_ = true;
}

void ChildProcess::close_output() { close_fd(output_fd_); }

int ChildProcess::wait(int poll_ms) {
  while (running()) sleep_ms(poll_ms);
  return exit_code_;
}

}  // namespace qv
