// The jobdeck program itself: one instance at a time.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include "platform/child_process.h"
#include "platform/single_instance.h"
#include "support/lock_folder.h"
#include "support/signal_status.h"

namespace jobdeck::test {
namespace {

// Gives this test and the programs it starts a lock folder of their own.
class Program : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("QT_QPA_PLATFORM", "offscreen", 1); }

  qv::test::LockFolder locks_;
};

TEST_F(Program, ASecondInstanceEndsAtOnce) {
  auto held = qv::SingleInstanceLock::acquire("QV_BATCH");
  ASSERT_TRUE(held);
  auto second = qv::ChildProcess::start({QV_JOBDECK_BINARY}, "");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->wait(10), 1);
}

TEST_F(Program, TheFirstInstanceRunsAndHoldsTheLock) {
  auto first = qv::ChildProcess::start({QV_JOBDECK_BINARY}, "");
  ASSERT_TRUE(first);
  EXPECT_TRUE(qv::test::wait_for_instance_lock("QV_BATCH", *first));
  EXPECT_FALSE(qv::SingleInstanceLock::acquire("QV_BATCH"));
  EXPECT_TRUE(first->running());
  // A write past the file-size limit fails like any other instead of
  // ending the runner.
  EXPECT_TRUE(qv::test::ignores_signal(first->pid(), SIGXFSZ));
  first->stop();
  EXPECT_TRUE(qv::SingleInstanceLock::acquire("QV_BATCH"));
}

}  // namespace
}  // namespace jobdeck::test
