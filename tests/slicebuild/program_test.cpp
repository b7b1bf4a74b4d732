// The slicebuild program itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include "platform/child_process.h"
#include "support/signal_status.h"

namespace slicebuild::test {
namespace {

// Passes only when the program ignores SIGXFSZ, so a write past the file-size limit fails with
// EFBIG rather than the signal ending the process.
TEST(SlicebuildProgram, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProgram) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The child inherits QT_QPA_PLATFORM=offscreen from just above, so it starts without a display.
  auto program = qv::ChildProcess::start({QV_SLICEBUILD_BINARY}, "");
  ASSERT_TRUE(program);
  EXPECT_TRUE(qv::test::wait_until_ignored(*program, SIGXFSZ));
  program->stop();
}

}  // namespace
}  // namespace slicebuild::test
