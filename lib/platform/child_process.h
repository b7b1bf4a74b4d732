// Child programs started from an argument vector, never through a shell:
// each argument reaches the child whole, blanks and all. The child gets its
// own working folder (the parent's current folder never changes), standard
// input from /dev/null, standard output on a pipe that the parent reads
// without blocking (or discarded), standard error shared with the parent, and
// a process group of its own, so that a stop ends the child and everything it
// started.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class ChildProcess {
 public:
  enum class Output { Pipe, Discard };

  // Starts argv[0] (a path; no search along PATH) with `argv` as its
  // argument vector in `working_folder` (an empty folder keeps the parent's).
  // The child, or null when the pipe or the process cannot be made or the
  // program cannot be run (last_error() says why).
  static std::unique_ptr<ChildProcess> start(const std::vector<std::string>& argv,
                                             const std::string& working_folder,
                                             Output output = Output::Pipe);

  // A child that still runs is stopped and reaped: none outlives its owner.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // True while the child runs. The first call that sees it ended reaps it
  // (no zombie is left) and keeps its exit code.
  bool running();

  // The exit status once running() has returned false: the child's own code,
  // or 128 + the signal that ended it. -1 before that.
  int exit_code() const { return exit_code_; }

  // Appends at most `max_bytes` of what the child has printed so far, without
  // waiting. 1 bytes read; 0 nothing there yet; -1 the pipe is at its end
  // (every writer closed it), closed here, or failed.
  int read_output(std::string& text, std::size_t max_bytes);

  // Appends everything the pipe holds now, without waiting. The result of the
  // last read as read_output gives it.
  int drain_output(std::string& text);

  // Ends the child's whole process group at once (SIGKILL) and reaps the
  // child. Nothing happens when it has already ended.
  void stop();

  // Closes the parent's end of the output pipe.
  void close_output();

  // Polls every `poll_ms` until the child has ended; its exit code.
  int wait(int poll_ms);

 private:
  ChildProcess(pid_t pid, int output_fd) : pid_(pid), output_fd_(output_fd) {}
  void reaped(int status);

  pid_t pid_;
  int output_fd_;
  bool ended_ = false;
  int exit_code_ = -1;
};

}  // namespace qv
