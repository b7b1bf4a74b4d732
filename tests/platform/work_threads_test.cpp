// Exceptions of work spread over threads: each reaches the calling thread
// once every thread is over, instead of ending the program.
#include "platform/threads/work_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {
namespace {

// Chunk 0 runs on the calling thread, the others on threads of their own.
// Every chunk runs to its end (the slow ones too), and the exception of the
// lowest chunk that threw comes back.
TEST(RunChunks, TheLowestChunkThatThrewIsRethrownOnceEveryChunkIsOver) {
  struct Case {
    const char* name;
    std::vector<int> throwing;
    int rethrown;
  };
  const Case cases[] = {
      {"a chunk on a thread of its own", {2}, 2},
      {"the chunk on the calling thread", {0}, 0},
      {"several, the later one first", {1, 3}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    constexpr int kChunks = 4;
    std::vector<std::atomic<bool>> over(kChunks);
    try {
      run_chunks(400, kChunks, [&](int chunk, int64_t, int64_t) {
        // Lower chunks take longer, so a higher one throws first.
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * (kChunks - chunk)));
        over[chunk] = true;
        for (int t : c.throwing)
          if (t == chunk) throw std::runtime_error(std::to_string(chunk));
      });
      ADD_FAILURE() << "nothing was rethrown";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), std::to_string(c.rethrown));
    }
    for (int chunk = 0; chunk < kChunks; ++chunk) EXPECT_TRUE(over[chunk]) << chunk;
  }
  // Nothing of a failed run lingers.
  std::atomic<int64_t> covered{0};
  run_chunks(400, 4, [&](int, int64_t begin, int64_t end) { covered += end - begin; });
  EXPECT_EQ(covered.load(), 400);
}

TEST(RunSideBySide, AnExceptionOfEitherSideIsRethrownOnceBothAreOver) {
  for (bool threaded : {false, true}) {
    SCOPED_TRACE(threaded);
    std::atomic<bool> second_over{false};
    EXPECT_THROW(run_side_by_side(
                     threaded, [] { throw std::runtime_error("first"); },
                     [&] {
                       std::this_thread::sleep_for(std::chrono::milliseconds(20));
                       second_over = true;
                     }),
                 std::runtime_error);
    // On one thread the second side never starts after the first threw; on
    // two it was running already and is waited for.
    EXPECT_EQ(second_over.load(), threaded);

    bool first_over = false;
    EXPECT_THROW(run_side_by_side(
                     threaded, [&] { first_over = true; }, [] { throw std::bad_alloc(); }),
                 std::bad_alloc);
    EXPECT_TRUE(first_over);

    try {
      run_side_by_side(
          threaded, [] { throw std::runtime_error("first"); }, [] { throw std::runtime_error("second"); });
      ADD_FAILURE() << "nothing was rethrown";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "first");
    }
  }
}

}  // namespace
}  // namespace qv::test
