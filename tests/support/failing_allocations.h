// Memory that runs out on the work threads, for a test: a test binary that
// links failing_allocations.cpp has its own global operator new, which
// hands out plain malloc memory and, while a FailingAllocations lives, makes
// every allocation by a throwing operator new on any thread but the one that
// made it fail with std::bad_alloc. The nothrow forms never fail: code that
// checks for null keeps working, so what fails is what would throw.
#pragma once

namespace qv::test {

class FailingAllocations {
 public:
  FailingAllocations();
  ~FailingAllocations();
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;

  // True when an allocation failed since this began.
  bool failed() const;
};

}  // namespace qv::test
