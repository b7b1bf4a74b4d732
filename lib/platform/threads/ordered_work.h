// Independent pieces of work run on a bounded set of threads, their
// outcomes taken up on the calling thread in index order, so that a caller
// sees the same sequence of steps as a loop over the indices would give.
#pragma once

#include <cstdint>
#include <functional>

namespace qv {

// Runs work(k) for k = 0 .. count - 1 on up to `threads` threads (at least
// one), which take the indices in increasing order, and calls done(k) on the
// calling thread for each k in increasing order once work(k) has finished.
// Each work(k) must touch only what belongs to k; done(k) sees all that
// work(k) wrote. When done(k) returns false no further work is started, the
// running pieces are waited for, and done is not called again. With one
// thread the work runs on the calling thread, one piece before each done.
// Returns the number of done calls that returned true.
// An exception of work(k) or done(k) ends the run as a refusal at k would
// and is rethrown on the calling thread once the threads are joined: the
// exception that a loop over the indices would have thrown.
int64_t run_ordered_work(int64_t count, int threads, const std::function<void(int64_t)>& work,
                         const std::function<bool(int64_t)>& done);

}  // namespace qv
