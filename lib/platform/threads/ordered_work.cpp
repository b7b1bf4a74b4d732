#include "platform/threads/ordered_work.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/threads/first_exception.h"

namespace qv {
namespace {

int64_t run_here(int64_t count, const std::function<void(int64_t)>& work, const std::function<bool(int64_t)>& done) {
  for (int64_t k = 0; k < count; ++k) {
    work(k);
    if (!done(k)) return k;
  }
  return count;
}

}  // namespace

int64_t run_ordered_work(int64_t count, int threads, const std::function<void(int64_t)>& work,
                         const std::function<bool(int64_t)>& done) {
  if (count <= 0) return 0;
  if (threads <= 1) return run_here(count, work, done);

  std::mutex mutex;
  std::condition_variable finished_one;
  std::vector<char> finished(static_cast<std::size_t>(count), 0);
  int64_t next = 0;
  bool stopped = false;
  FirstException failure;
  auto worker = [&] {
    for (;;) {
      int64_t k;
      {
        std::lock_guard lock(mutex);
        if (stopped || next >= count) return;
        k = next++;
      }
      const bool ran = failure.run(k, [&] { work(k); });
      {
        std::lock_guard lock(mutex);
        finished[static_cast<std::size_t>(k)] = 1;
        // No piece after one that threw is of use: start none.
        if (!ran) stopped = true;
      }
      finished_one.notify_all();
    }
  };
  std::vector<std::thread> pool;
  const int64_t pool_size = std::min<int64_t>(threads, count);
  pool.reserve(static_cast<std::size_t>(pool_size));
  for (int64_t i = 0; i < pool_size; ++i) {
    try {
      pool.emplace_back(worker);
    } catch (const std::exception&) {
      break;  // no more threads to be had: those started do the work
    }
  }
  if (pool.empty()) return run_here(count, work, done);

  // Each outcome in index order, until done refuses one or a piece threw
  // (its own work, or done on it): the exception of that piece is the one a
  // loop would have thrown.
  int64_t accepted = 0;
  bool threw = false;
  for (int64_t k = 0; k < count; ++k) {
    {
      std::unique_lock lock(mutex);
      finished_one.wait(lock, [&] { return finished[static_cast<std::size_t>(k)] != 0; });
    }
    bool go_on = false;
    threw = failure.is_from(k) || !failure.run(k, [&] { go_on = done(k); });
    if (!go_on) break;
    ++accepted;
  }
  {
    std::lock_guard lock(mutex);
    stopped = true;
  }
  for (std::thread& thread : pool) thread.join();
  if (threw) failure.rethrow();
  return accepted;
}

}  // namespace qv
