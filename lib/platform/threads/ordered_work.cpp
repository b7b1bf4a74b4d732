#include "platform/threads/ordered_work.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace qv {

int64_t run_ordered_work(int64_t count, int threads, const std::function<void(int64_t)>& work,
                         const std::function<bool(int64_t)>& done) {
  if (count <= 0) return 0;
  if (threads <= 1) {
    for (int64_t k = 0; k < count; ++k) {
      work(k);
      if (!done(k)) return k;
    }
    return count;
  }

  std::mutex mutex;
  std::condition_variable finished_one;
  std::vector<char> finished(static_cast<std::size_t>(count), 0);
  int64_t next = 0;
  bool stopped = false;
  auto worker = [&] {
    for (;;) {
      int64_t k;
      {
        std::lock_guard lock(mutex);
        if (stopped || next >= count) return;
        k = next++;
      }
      work(k);
      {
        std::lock_guard lock(mutex);
        finished[static_cast<std::size_t>(k)] = 1;
      }
      finished_one.notify_all();
    }
  };
  std::vector<std::thread> pool;
  const int64_t pool_size = std::min<int64_t>(threads, count);
  for (int64_t i = 0; i < pool_size; ++i) pool.emplace_back(worker);

  int64_t accepted = 0;
  for (int64_t k = 0; k < count; ++k) {
    {
      std::unique_lock lock(mutex);
      finished_one.wait(lock, [&] { return finished[static_cast<std::size_t>(k)] != 0; });
    }
    if (!done(k)) {
      std::lock_guard lock(mutex);
      stopped = true;
      break;
    }
    ++accepted;
  }
  for (std::thread& thread : pool) thread.join();
  return accepted;
}

}  // namespace qv
