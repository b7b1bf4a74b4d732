/*
 * Picks how many threads a pass may use and spreads work over them: run_side_by_side runs two jobs
 * at once, and run_chunks cuts a range into consecutive chunks. Each piece runs inside one
 * FirstException under its own number, so after every thread is joined the lowest-numbered piece's
 * exception is rethrown.
 */
#include "platform/threads/work_threads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

#include "platform/threads/first_exception.h"

namespace qv {
namespace {

constexpr int kMostThreads = 8;

std::atomic<int> g_threads{0};  // 0: as many as the machine has cores

}  // namespace

int work_threads() {
  const int chosen = g_threads.load(std::memory_order_relaxed);
  if (chosen > 0) return chosen;
  // With no count set, the core count is clamped to 2..8; a hardware_concurrency of 0 also gives
  // 2.
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, kMostThreads);
}

// A negative count is stored as 0, meaning back to the machine's cores.
void set_work_threads(int count) { g_threads.store(std::max(count, 0), std::memory_order_relaxed); }

void run_side_by_side(bool threaded, const std::function<void()>& first, const std::function<void()>& second) {
  FirstException failure;
  auto run_second = [&] { failure.run(1, second); };
  std::optional<std::thread> helper;
  if (threaded) {
    try {
      helper.emplace(run_second);
    } catch (const std::exception&) {
      // No thread to be had (system_error, bad_alloc): both on this one.
    }
  }
  const bool first_ran = failure.run(0, first);
  // Both may throw when a helper ran; piece 0's exception then wins.
  if (helper)
    helper->join();
  else if (first_ran)
    run_second();
  failure.rethrow();
}

int chunk_count(int64_t count, int64_t min_chunk) {
  if (count <= 0) return 0;
  // A min_chunk of 0 or less counts as 1. Example: count 1000, min_chunk 300 gives 3 chunks,
  // capped at work_threads(); count 100 gives 1.
  return static_cast<int>(std::clamp<int64_t>(count / std::max<int64_t>(min_chunk, 1), 1, work_threads()));
}

void run_chunks(int64_t count, int chunks, const std::function<void(int chunk, int64_t begin, int64_t end)>& work) {
  if (count <= 0 || chunks <= 0) return;
  // Example: count 10, chunks 3 gives bounds 0, 3, 6, 10.
  auto begin = [&](int c) { return count * c / chunks; };
  FirstException failure;
  auto run = [&](int c) { failure.run(c, [&] { work(c, begin(c), begin(c + 1)); }); };
  std::vector<std::thread> helpers;
  helpers.reserve(chunks);
  std::vector<int> here;  // chunks run on this thread
  here.reserve(chunks);
  here.push_back(0);
  for (int c = 1; c < chunks; ++c) {
    try {
      helpers.emplace_back(run, c);
    } catch (const std::exception&) {
      here.push_back(c);
    }
  }
  // These run only after every helper thread has started, so the chunks here overlap with theirs.
  for (int c : here) run(c);
  for (std::thread& helper : helpers) helper.join();
  failure.rethrow();
}

int run_in_chunks(int64_t count, int64_t min_chunk,
                  const std::function<void(int chunk, int64_t begin, int64_t end)>& work) {
  const int chunks = chunk_count(count, min_chunk);
  run_chunks(count, chunks, work);
  return chunks;
}

}  // namespace qv
