// A thread's first use of something (its first last error, its first
// sort), each allocation on its way made to fail in turn: among them any
// registration of the thread's storage with the C library, which would end
// the process. Each use runs on a thread of its own in a child process, so
// that an end of the process fails the test alone.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "support/child_run.h"
#include "support/failing_allocations.h"

namespace qv::test {

// What a first use came to.
enum class FirstUse {
  whole,             // as with memory to spare
  short_of_memory,   // a failure the caller sees (-1, a memory reason)
  wrong,             // anything else
};

// Runs `use` on a new thread once for each allocation it makes, the nth
// failing: `use(nth, failed)` makes a FailingAllocations(nth) around the
// use, sets `failed` from it, and tells what it saw. Every run must be
// whole or short of memory; the first one in which no allocation failed
// ends the sweep and must be whole.
inline void sweep_first_use(const std::function<FirstUse(int64_t nth, bool& failed)>& use) {
  constexpr int kPastTheLastAllocation = 4;
  for (int64_t n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    const int status = run_in_child([&] {
      FirstUse outcome = FirstUse::wrong;
      bool failed = false;
      std::thread user([&] { outcome = use(n, failed); });
      user.join();
      return static_cast<int>(outcome) + (failed ? 0 : kPastTheLastAllocation);
    });
    ASSERT_TRUE(status != -1 && WIFEXITED(status)) << "the process ended (wait status " << status << ")";
    const int code = WEXITSTATUS(status);
    ASSERT_NE(code % kPastTheLastAllocation, static_cast<int>(FirstUse::wrong));
    if (code >= kPastTheLastAllocation) {
      EXPECT_EQ(code, static_cast<int>(FirstUse::whole) + kPastTheLastAllocation);
      EXPECT_GT(n, 1) << "no allocation was made to fail";
      break;
    }
  }
}

}  // namespace qv::test
