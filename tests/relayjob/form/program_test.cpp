// The relayjob program itself: one instance at a time.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include "platform/child_process.h"
#include "platform/single_instance.h"
#include "support/lock_folder.h"
#include "support/signal_status.h"

namespace qv::relayjob::test {
namespace {

constexpr char kInstanceName[] = "QV_RBATCH";

// Gives this test and the programs it starts a lock folder of their own.
class RelayjobProgram : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("QT_QPA_PLATFORM", "offscreen", 1); }

  qv::test::LockFolder locks_;
};

TEST_F(RelayjobProgram, ASecondInstanceEndsAtOnce) {
  auto held = SingleInstanceLock::acquire(kInstanceName);
  ASSERT_TRUE(held);
  auto second = ChildProcess::start({QV_RELAYJOB_BINARY}, "");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->wait(10), 1);
}

TEST_F(RelayjobProgram, TheFirstInstanceHoldsTheLock) {
  auto first = ChildProcess::start({QV_RELAYJOB_BINARY}, "");
  ASSERT_TRUE(first);
  EXPECT_TRUE(qv::test::wait_for_instance_lock(kInstanceName, *first));
  EXPECT_FALSE(SingleInstanceLock::acquire(kInstanceName));
  // A result written past the file-size limit fails like any other write
  // instead of ending the client.
  EXPECT_TRUE(qv::test::ignores_signal(first->pid(), SIGXFSZ));
  first->stop();
  EXPECT_TRUE(SingleInstanceLock::acquire(kInstanceName));
}

}  // namespace
}  // namespace qv::relayjob::test
