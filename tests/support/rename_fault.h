// Makes renames fail, or the process die right after one, or something
// happen just before one, so a test can watch a writer fail after it wrote
// every byte, find what a kill half-way through a commit left, or let
// another process step in. The test binary that includes this must also
// compile tests/support/rename_fault.cpp, which stands in for the C
// library's rename() and renameat2() and passes every other call through.
#pragma once

#include <functional>
#include <string>

namespace qv::test {

class RenameFault {
 public:
  enum class Effect {
    fail,         // the rename fails with EIO
    kill,         // the rename is made, then the process is killed (SIGKILL)
    kill_before,  // the process is killed in its place
  };

  // While one lives, renames onto a path ending in `suffix` fail with EIO.
  explicit RenameFault(std::string suffix);
  // While one lives, the `nth` rename from now (1: the next one) has
  // `effect`; the others are made.
  RenameFault(int nth, Effect effect);
  // While one lives, `action` runs just before the `nth` rename from now,
  // which is then made: another process's work at that moment.
  RenameFault(int nth, std::function<void()> action);
  // While one lives, `before_each` runs just before every rename with its
  // count from now (1: the next one), which is then made.
  explicit RenameFault(std::function<void(int nth)> before_each);
  ~RenameFault();
  RenameFault(const RenameFault&) = delete;
  RenameFault& operator=(const RenameFault&) = delete;

  // The renames asked for since this one was made.
  int renames() const;
};

}  // namespace qv::test
