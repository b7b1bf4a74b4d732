/*
 * Tests that SingleInstanceLock::acquire grants a name to one holder at a time, across processes
 * and within one process. A forked child holds the lock until it is killed, then the parent takes
 * it over. It also checks that processor_count is at least one.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/system.h"

namespace qv {
namespace {

// Putting the process id in the name keeps concurrent test runs from sharing a lock.
std::string unique_name() { return "QV_TEST_" + std::to_string(::getpid()); }

TEST(SingleInstanceLock, SecondHolderRefusedUntilTheFirstIsKilled) {
  const std::string name = unique_name();
  // The pipe lets the child report its acquire before the parent tries its own.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    auto lock = SingleInstanceLock::acquire(name);
    char c = lock ? '1' : '0';
    (void)!::write(ready[1], &c, 1);
    // The child keeps the lock and never returns into the test framework until it is killed.
    for (;;) ::pause();
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, '1');
  EXPECT_EQ(SingleInstanceLock::acquire(name), nullptr);

  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  // The child died without any cleanup, after waitpid confirmed it was gone, and its lock is free
  // again.
  auto lock = SingleInstanceLock::acquire(name);
  EXPECT_NE(lock, nullptr);
  EXPECT_EQ(SingleInstanceLock::acquire(name), nullptr) << "refused within one process too";
  // Resetting the pointer releases the lock, so the next acquire succeeds.
  lock.reset();
  EXPECT_NE(SingleInstanceLock::acquire(name), nullptr);
  ::unlink(SingleInstanceLock::lock_file_path(name).c_str());
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(System, ProcessorCountIsPositive) { EXPECT_GE(processor_count(), 1); }

}  // namespace
}  // namespace qv
