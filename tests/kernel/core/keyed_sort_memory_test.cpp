// A keyed sort when memory runs out: the thread's first sort fails with -1
// or sorts, whichever allocation on its way fails, and never ends the
// process (the registration of a thread's storage with the C library
// counts among the allocations that can fail).
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "kernel/core/keyed_sort.h"
#include "support/failing_allocations.h"
#include "support/first_use_sweep.h"

namespace qv::test {
namespace {

TEST(KeyedSortMemory, AThreadsFirstSortWithoutMemoryFailsOrSortsAndNeverEndsTheProcess) {
  sweep_first_use([](int64_t n, bool& failed) {
    std::vector<int32_t> keys(1000), companions(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<int32_t>((i * 7919) % keys.size());
    std::iota(companions.begin(), companions.end(), 0);
    int result = 0;
    {
      FailingAllocations failing(n);
      result = sort_int_keys(keys.data(), companions.data(), static_cast<int>(keys.size()));
      failed = failing.failed();
    }
    if (result == -1) return FirstUse::short_of_memory;
    return result == 1 && std::is_sorted(keys.begin(), keys.end()) ? FirstUse::whole : FirstUse::wrong;
  });
}

}  // namespace
}  // namespace qv::test
