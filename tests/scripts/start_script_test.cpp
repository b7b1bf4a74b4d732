// scripts/start of a program that runs once at a time while a copy of it
// runs: the script says so and ends before it builds anything.
#include <gtest/gtest.h>

#include <string>

#include "platform/child_process.h"
#include "platform/single_instance.h"
#include "platform/system.h"
#include "support/lock_folder.h"

namespace qv::test {
namespace {

TEST(StartScript, AProgramAlreadyRunningIsSaidSo) {
  const struct {
    const char* program;
    const char* lock;  // the lock the running copy holds
  } cases[] = {{"jobdeck", "QV_BATCH"}, {"relayjob", "QV_RBATCH"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const LockFolder locks;
    auto running_copy = SingleInstanceLock::acquire(c.lock);
    ASSERT_TRUE(running_copy);
    auto start = ChildProcess::start({"/bin/bash", QV_SOURCE_DIR "/scripts/start", c.program}, "");
    ASSERT_TRUE(start);
    // Quick: nothing is built or started. A script that goes on is stopped.
    std::string said;
    for (int i = 0; i < 400 && start->running(); ++i) {
      start->drain_output(said);
      sleep_ms(25);
    }
    if (start->running()) start->stop();
    start->drain_output(said);
    EXPECT_EQ(start->exit_code(), 1);
    EXPECT_EQ(said, std::string(c.program) + " is already running.\n");
  }
}

}  // namespace
}  // namespace qv::test
