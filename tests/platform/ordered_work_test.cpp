// Work on several threads whose outcomes are taken up in index order.
#include "platform/threads/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qv::test {
namespace {

TEST(OrderedWork, OutcomesArriveInIndexOrderWhateverOrderTheWorkEnds) {
  for (int threads : {1, 4}) {
    const int64_t count = 40;
    std::vector<int64_t> squares(count, -1), seen;
    const int64_t accepted = run_ordered_work(
        count, threads,
        [&](int64_t k) {
          // Early indices take longest, so later ones finish first.
          std::this_thread::sleep_for(std::chrono::microseconds(200 * (count - k) % 1300));
          squares[k] = k * k;
        },
        [&](int64_t k) {
          EXPECT_EQ(squares[k], k * k);  // the work of k is visible here
          seen.push_back(k);
          return true;
        });
    EXPECT_EQ(accepted, count);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(count)) << threads;
    for (int64_t k = 0; k < count; ++k) EXPECT_EQ(seen[k], k);
  }
}

TEST(OrderedWork, ARefusedOutcomeStopsTheRest) {
  for (int threads : {1, 3}) {
    std::atomic<int64_t> started{0};
    std::vector<int64_t> seen;
    const int64_t accepted = run_ordered_work(
        100000, threads,
        [&](int64_t) {
          ++started;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        [&](int64_t k) {
          seen.push_back(k);
          return k < 5;
        });
    EXPECT_EQ(accepted, 5);
    EXPECT_EQ(seen.size(), 6u);
    // The pool stops taking work once the refusal is seen: of the 100000
    // pieces only those the threads had taken by then ever start. The bound
    // leaves the calling thread a third of a second to act on the refusal,
    // so that a loaded machine does not fail the test; a pool that ignored
    // the refusal would run for half a minute.
    EXPECT_LT(started.load(), 1000) << threads;
  }
  EXPECT_EQ(run_ordered_work(0, 4, [](int64_t) {}, [](int64_t) { return true; }), 0);
}

// A piece that throws ends the run on the calling thread with the exception
// a loop would have thrown: that of the lowest index that threw, after done
// for every index before it. Index 9 throws at once and index 7, which a
// thread took before 9, a little later: the caller still gets 7's.
TEST(OrderedWork, AnExceptionOfAPieceReachesTheCallerAndStopsTheRest) {
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    std::atomic<int64_t> started{0};
    std::vector<int64_t> seen;
    auto run = [&] {
      return run_ordered_work(
          100000, threads,
          [&](int64_t k) {
            ++started;
            if (k == 7) {
              std::this_thread::sleep_for(std::chrono::milliseconds(20));
              throw std::bad_alloc();
            }
            if (k == 9) throw std::runtime_error("piece 9");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          },
          [&](int64_t k) {
            seen.push_back(k);
            return true;
          });
    };
    EXPECT_THROW(run(), std::bad_alloc);
    EXPECT_EQ(seen, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_LT(started.load(), 1000);
  }
}

// A loop over the indices stops at a refusal and never reaches a later
// piece: the exception that piece threw on a thread of the pool is no
// caller's. Index 3 is refused once index 5 has thrown.
TEST(OrderedWork, ARefusalBeforeAPieceThatThrewEndsTheRunWithoutItsException) {
  for (int threads : {2, 4}) {
    SCOPED_TRACE(threads);
    std::atomic<bool> thrown{false};
    int64_t accepted = -1;
    EXPECT_NO_THROW(accepted = run_ordered_work(
                        8, threads,
                        [&](int64_t k) {
                          if (k != 5) return;
                          thrown = true;
                          throw std::runtime_error("piece 5");
                        },
                        [&](int64_t k) {
                          if (k < 3) return true;
                          while (!thrown) std::this_thread::yield();
                          // Time for the pool to keep the exception.
                          std::this_thread::sleep_for(std::chrono::milliseconds(20));
                          return false;
                        }));
    EXPECT_EQ(accepted, 3);
  }
}

TEST(OrderedWork, AnExceptionOfDoneReachesTheCallerAndStopsThePool) {
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    std::atomic<int64_t> started{0};
    EXPECT_THROW(run_ordered_work(
                     100000, threads,
                     [&](int64_t) {
                       ++started;
                       std::this_thread::sleep_for(std::chrono::milliseconds(1));
                     },
                     [&](int64_t k) {
                       if (k == 5) throw std::runtime_error("done 5");
                       return true;
                     }),
                 std::runtime_error);
    EXPECT_LT(started.load(), 1000);
    // Nothing of the failed run lingers: the next runs whole.
    std::atomic<int64_t> worked{0};
    EXPECT_EQ(run_ordered_work(50, threads, [&](int64_t) { ++worked; }, [](int64_t) { return true; }), 50);
    EXPECT_EQ(worked.load(), 50);
  }
}

}  // namespace
}  // namespace qv::test
