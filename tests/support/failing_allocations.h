// Memory that runs out, for a test: a test binary that links
// failing_allocations.cpp has its own global operator new, which hands out
// plain malloc memory and, while a FailingAllocations lives, makes
// allocations by a throwing operator new fail with std::bad_alloc: every one
// on any thread but the one that made it (memory short on the work
// threads), or a single one (memory short for a moment, anywhere). The
// nothrow forms never fail: code that checks for null keeps working, so what
// fails is what would throw. Two allocations of the C library that the code
// checks count among the nth too, failing with ENOMEM: a stream on a
// descriptor (fdopen) and a text converter (iconv_open). The same stand-in
// for iconv_open also plays a system that has no text converters at all. So
// does the registration of a thread_local object's destructor, which a
// thread makes on its first use of the object: as the nth it ends the
// process, as the C library does when that allocation fails.
#pragma once

#include <cstdint>

namespace qv::test {

class FailingAllocations {
 public:
  // Every allocation on the other threads fails.
  FailingAllocations();
  // Only the `nth` allocation from now on (1: the next one), on any thread.
  explicit FailingAllocations(int64_t nth);
  ~FailingAllocations();
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;

  // True when an allocation failed since this began.
  bool failed() const;
};

// While one lives, no text converter can be opened: iconv_open fails with
// EINVAL, as on a system without the converters (a C library installed
// without its code tables).
class MissingConverters {
 public:
  MissingConverters();
  ~MissingConverters();
  MissingConverters(const MissingConverters&) = delete;
  MissingConverters& operator=(const MissingConverters&) = delete;
};

}  // namespace qv::test
