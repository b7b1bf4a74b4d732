// The last error of a library call: each thread keeps its own, and keeping
// it when memory is short tells the caller so instead of ending the program.
#include "platform/last_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

#include "support/child_run.h"
#include "support/failing_allocations.h"

namespace qv::test {
namespace {

struct Seen {
  std::string text;
  int number = -1;
};

Seen last_seen() { return {last_error(), last_error_number()}; }

TEST(LastError, EachThreadKeepsItsOwn) {
  set_last_error("kept here, a text longer than a short string holds", EIO);
  Seen fresh, own;
  std::thread other([&] {
    fresh = last_seen();
    set_last_error("kept there", ENOENT);
    own = last_seen();
  });
  other.join();
  EXPECT_EQ(fresh.text, "");
  EXPECT_EQ(fresh.number, 0);
  EXPECT_EQ(own.text, "kept there");
  EXPECT_EQ(own.number, ENOENT);
  EXPECT_EQ(last_error(), "kept here, a text longer than a short string holds");
  EXPECT_EQ(last_error_number(), EIO);
  set_last_error("no system error");
  EXPECT_EQ(last_error_number(), 0);
}

// A thread's first last error, each allocation on its way made to fail in
// turn (among them any registration of the thread's storage with the C
// library, which would end the process): the error reads "out of memory"
// with ENOMEM, or is kept whole; either way the next one is kept. Each
// thread runs in a process of its own, so that an end of the process fails
// the test alone.
TEST(LastError, AThreadsFirstErrorWithoutMemoryReadsAsMemoryRunningOut) {
  // The text fits in a short string: keeping it takes no memory of its own.
  const std::string kText = "refused";
  enum Outcome { kKept, kOutOfMemory, kWrong, kPastTheLastAllocation = 4 };
  for (int64_t n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    const int status = run_in_child([&] {
      int outcome = kWrong;
      bool failed = false;
      std::thread worker([&] {
        Seen first;
        {
          FailingAllocations failing(n);
          set_last_error(kText, EINVAL);
          first = {std::string(last_error()), last_error_number()};
          failed = failing.failed();
        }
        set_last_error("then", EIO);
        const Seen then = last_seen();
        if (then.text != "then" || then.number != EIO) return;
        if (first.text == kText && first.number == EINVAL) outcome = kKept;
        if (first.text == "out of memory" && first.number == ENOMEM) outcome = kOutOfMemory;
      });
      worker.join();
      return outcome + (failed ? 0 : kPastTheLastAllocation);
    });
    ASSERT_TRUE(status != -1 && WIFEXITED(status)) << "the process ended (wait status " << status << ")";
    const int code = WEXITSTATUS(status);
    ASSERT_NE(code % kPastTheLastAllocation, kWrong);
    if (code >= kPastTheLastAllocation) {
      EXPECT_EQ(code, kKept + kPastTheLastAllocation);
      EXPECT_GT(n, 1) << "no allocation was made to fail";
      break;
    }
  }
}

}  // namespace
}  // namespace qv::test
