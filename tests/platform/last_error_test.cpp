// The last error of a library call: each thread keeps its own, and keeping
// it when memory is short tells the caller so instead of ending the program.
#include "platform/last_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

#include "support/failing_allocations.h"
#include "support/first_use_sweep.h"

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
// turn: the error reads "out of memory" with ENOMEM, or is kept whole;
// either way the next one is kept.
TEST(LastError, AThreadsFirstErrorWithoutMemoryReadsAsMemoryRunningOut) {
  // The text fits in a short string: keeping it takes no memory of its own.
  const std::string kText = "refused";
  sweep_first_use([&](int64_t n, bool& failed) {
    Seen first;
    {
      FailingAllocations failing(n);
      set_last_error(kText, EINVAL);
      first = {std::string(last_error()), last_error_number()};
      failed = failing.failed();
    }
    set_last_error("then", EIO);
    const Seen then = last_seen();
    if (then.text != "then" || then.number != EIO) return FirstUse::wrong;
    if (first.text == kText && first.number == EINVAL) return FirstUse::whole;
    if (first.text == "out of memory" && first.number == ENOMEM) return FirstUse::short_of_memory;
    return FirstUse::wrong;
  });
}

}  // namespace
}  // namespace qv::test
