// Runs a piece of a test in a forked child process, for what must not
// happen to the test process itself: a kill half-way through a commit, a
// file-size limit, a signal. The child ends with _exit, so neither the
// test's own checks nor exit handlers run there.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace qv::test {

// Runs `body` in a child and waits for it: the wait status (WIFEXITED with
// body's result as exit code, or WIFSIGNALED when a signal ended it).
inline int run_in_child(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return status;
}

inline bool killed_by(int status, int signal) { return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == signal; }

inline bool exited_with(int status, int code) {
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

}  // namespace qv::test
