// The jobdeck program itself: one instance at a time.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/child_process.h"
#include "platform/single_instance.h"
#include "platform/system.h"
#include "support/temp_folder.h"

namespace jobdeck::test {
namespace {

// Gives this test and the programs it starts a lock folder of their own.
class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = ::getenv("XDG_RUNTIME_DIR");
    saved_ = old ? old : "";
    had_ = old != nullptr;
    ::setenv("XDG_RUNTIME_DIR", locks_.path().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  void TearDown() override {
    if (had_)
      ::setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }

  qv::test::TempFolder locks_;
  std::string saved_;
  bool had_ = false;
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
  bool locked = false;
  for (int i = 0; i < 500 && !locked && first->running(); ++i) {
    qv::sleep_ms(10);
    locked = !qv::SingleInstanceLock::acquire("QV_BATCH");
  }
  EXPECT_TRUE(locked);
  EXPECT_TRUE(first->running());
  first->stop();
  EXPECT_TRUE(qv::SingleInstanceLock::acquire("QV_BATCH"));
}

}  // namespace
}  // namespace jobdeck::test
