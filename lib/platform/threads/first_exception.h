// The exception that work spread over several threads owes its caller: that
// of the lowest-numbered piece that threw, as a loop over the pieces would
// have thrown it. The pieces keep it here; the calling thread rethrows it
// once every thread it started is joined, so no exception ends the program
// on a thread of its own.
#pragma once

#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>

namespace qv {

class FirstException {
 public:
  // Runs work(); what it throws is kept unless a lower-numbered piece's
  // exception is. False when it threw.
  template <typename Work>
  bool run(int64_t piece, Work&& work) noexcept {
    try {
      work();
      return true;
    } catch (...) {
      keep(piece, std::current_exception());
      return false;
    }
  }

  // True when the exception kept is that of `piece`.
  bool is_from(int64_t piece) const {
    std::lock_guard lock(mutex_);
    return error_ && piece_ == piece;
  }

  // Rethrows the exception kept, if any.
  void rethrow() const {
    std::lock_guard lock(mutex_);
    if (error_) std::rethrow_exception(error_);
  }

 private:
  void keep(int64_t piece, std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    if (error_ && piece_ <= piece) return;
    piece_ = piece;
    error_ = std::move(error);
  }

  mutable std::mutex mutex_;
  int64_t piece_ = std::numeric_limits<int64_t>::max();
  std::exception_ptr error_;
};

}  // namespace qv
