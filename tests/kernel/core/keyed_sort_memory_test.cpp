// A keyed sort when memory runs out: the thread's first sort fails with -1
// or sorts, whichever allocation on its way fails, and never ends the
// process (the registration of a thread's storage with the C library
// counts among the allocations that can fail).
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <thread>
#include <vector>

#include "kernel/core/keyed_sort.h"
#include "support/child_run.h"
#include "support/failing_allocations.h"

namespace qv::test {
namespace {

TEST(KeyedSortMemory, AThreadsFirstSortWithoutMemoryFailsOrSortsAndNeverEndsTheProcess) {
  enum Outcome { kSorted, kRefused, kWrong, kPastTheLastAllocation = 4 };
  for (int64_t n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    const int status = run_in_child([&] {
      int outcome = kWrong;
      bool failed = false;
      std::thread sorter([&] {
        std::vector<int32_t> keys(1000), companions(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<int32_t>((i * 7919) % keys.size());
        std::iota(companions.begin(), companions.end(), 0);
        int result = 0;
        {
          FailingAllocations failing(n);
          result = sort_int_keys(keys.data(), companions.data(), static_cast<int>(keys.size()));
          failed = failing.failed();
        }
        if (result == -1) outcome = kRefused;
        if (result == 1 && std::is_sorted(keys.begin(), keys.end())) outcome = kSorted;
      });
      sorter.join();
      return outcome + (failed ? 0 : kPastTheLastAllocation);
    });
    ASSERT_TRUE(status != -1 && WIFEXITED(status)) << "the process ended (wait status " << status << ")";
    const int code = WEXITSTATUS(status);
    ASSERT_NE(code % kPastTheLastAllocation, kWrong);
    if (code >= kPastTheLastAllocation) {
      EXPECT_EQ(code, kSorted + kPastTheLastAllocation);
      EXPECT_GT(n, 1) << "no allocation was made to fail";
      break;
    }
  }
}

}  // namespace
}  // namespace qv::test
