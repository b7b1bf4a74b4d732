// Sets the thread count of the kernel's large passes for one scope, so that
// a test can compare a pass on one thread with the same pass on several.
#pragma once

#include "platform/threads/work_threads.h"

namespace qv::test {

class WorkThreads {
 public:
  explicit WorkThreads(int count) { set_work_threads(count); }
  ~WorkThreads() { set_work_threads(0); }
  WorkThreads(const WorkThreads&) = delete;
  WorkThreads& operator=(const WorkThreads&) = delete;
};

}  // namespace qv::test
